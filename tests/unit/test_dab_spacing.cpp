// Freehand strokes: the dabs that fill the gap between two pointer positions are evenly
// spaced, never farther apart than the brush allows, end on the pointer and never repeat
// a pixel; with smoothing off every position is one dab.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "brushes/BrushSettings.h"
#include "brushes/DabSpacing.h"

namespace {
TEST(DabSpacing, AQuarterOfTheDabAtLeastOnePixel) {
  EXPECT_DOUBLE_EQ(DabSpacingFor(40), 10);
  EXPECT_DOUBLE_EQ(DabSpacingFor(10), 2.5);
  EXPECT_DOUBLE_EQ(DabSpacingFor(4), 1);
  EXPECT_DOUBLE_EQ(DabSpacingFor(1), 1);
}

TEST(DabSpacing, AStraightGapIsFilledEvenly) {
  // 20 pixels with a spacing of 2: a dab every second pixel, the last on the pointer.
  const std::vector<DabPoint> dabs = DabsBetween({0, 5}, {20, 5}, 8);
  ASSERT_EQ(dabs.size(), 10u);
  for (size_t i = 0; i < dabs.size(); ++i) {
    EXPECT_EQ(dabs[i].x, 2 * static_cast<int>(i + 1));
    EXPECT_EQ(dabs[i].y, 5);
  }
}

TEST(DabSpacing, NoGapIsWiderThanTheSpacingInAnyDirection) {
  struct Case {
    DabPoint from, to;
    double size;
  } const cases[] = {
      {{0, 0}, {100, 0}, 1},    {{0, 0}, {0, -73}, 1},    {{3, 4}, {-50, 61}, 1},  {{0, 0}, {37, 100}, 2},
      {{10, 10}, {11, 11}, 1},  {{0, 0}, {300, 7}, 10},   {{-5, 8}, {40, -90}, 28}, {{0, 0}, {1, 0}, 40},
      {{0, 0}, {1000, 999}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.from.x << "," << c.from.y << ") to (" << c.to.x << "," << c.to.y
                                    << ") size " << c.size);
    const std::vector<DabPoint> dabs = DabsBetween(c.from, c.to, c.size);
    ASSERT_FALSE(dabs.empty());
    EXPECT_TRUE(dabs.back() == c.to);
    const double spacing = DabSpacingFor(c.size);
    DabPoint previous = c.from;
    for (const DabPoint& d : dabs) {
      EXPECT_FALSE(d == previous) << "a pixel dabbed twice in a row";
      // Rounding to pixels moves each dab by at most half a pixel along each axis.
      EXPECT_LE(std::hypot(d.x - previous.x, d.y - previous.y), spacing + std::sqrt(2.0) + 1e-9);
      if (spacing == 1) {
        EXPECT_LE(std::abs(d.x - previous.x), 1) << "a one-pixel brush leaves no hole";
        EXPECT_LE(std::abs(d.y - previous.y), 1);
      }
      previous = d;
    }
    // No more dabs than the spacing asks for.
    const double length = std::hypot(c.to.x - c.from.x, c.to.y - c.from.y);
    EXPECT_LE(dabs.size(), static_cast<size_t>(std::ceil(length / spacing)));
  }
}

TEST(DabSpacing, NoMoveNoDab) { EXPECT_TRUE(DabsBetween({7, 9}, {7, 9}, 10).empty()); }

TEST(DabSpacing, LineBrushesAreSpacedByTheirWidth) {
  BrushSettings settings;
  settings.size = 28;
  settings.lineWidth = 3;
  EXPECT_EQ(DabFootprint(settings), 28);
  settings.lineBrushSelected = 1;
  EXPECT_EQ(DabFootprint(settings), 3);
}

TEST(StrokeDabs, SmoothStrokesFillGapsAndTheOldWayDabsOncePerEvent) {
  StrokeDabs smooth;
  EXPECT_EQ(smooth.Begin({0, 0}).size(), 1u);
  EXPECT_EQ(smooth.MoveTo({12, 0}, true, 4).size(), 12u);
  EXPECT_EQ(smooth.MoveTo({12, 0}, true, 4).size(), 0u);  // the pointer stood still
  EXPECT_TRUE(smooth.MoveTo({12, 3}, true, 4).back() == (DabPoint{12, 3}));
  smooth.End();
  EXPECT_FALSE(smooth.Open());
  // A stroke whose press was lost starts with its first move: one dab there.
  const std::vector<DabPoint> first = smooth.MoveTo({50, 50}, true, 4);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0] == (DabPoint{50, 50}));

  StrokeDabs eventwise;
  eventwise.Begin({0, 0});
  const std::vector<DabPoint> one = eventwise.MoveTo({30, 0}, false, 4);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0] == (DabPoint{30, 0}));
  EXPECT_EQ(eventwise.MoveTo({30, 0}, false, 4).size(), 1u);  // every event, moved or not
}
}  // namespace
