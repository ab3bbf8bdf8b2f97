#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/StrokeRender.h"
#include "tests/common/RecordingSurface.h"

namespace {

const uint8_t kColour[4] = {200, 30, 60, 178};

std::vector<StrokePoint> Points(int n) {
  std::vector<StrokePoint> p;
  for (int i = 0; i < n; ++i) p.push_back({10.0f + 8.0f * i, 20.0f + 3.0f * (i % 2), 0.25f});
  return p;
}

TEST(StrokeRender, BSplineDiscCounts) {
  const struct {
    int points;
    float radius;
    size_t discs;
  } cases[] = {{4, 8, 8}, {5, 8, 16}, {4, 1, 1}, {6, 4, 12}, {3, 8, 0}, {4, 3, 3}};
  for (const auto& c : cases) {
    RecordingSurface s;
    const std::vector<StrokePoint> p = Points(c.points);
    EXPECT_EQ(DrawBSplineStroke(s, c.points, p.data(), c.radius, kColour), static_cast<int>(c.discs));
    EXPECT_EQ(s.discs.size(), c.discs) << c.points << " points, radius " << c.radius;
  }
}

TEST(StrokeRender, BSplineStartsAtTheWeightedMeanOfTheFirstPoints) {
  RecordingSurface s;
  const std::vector<StrokePoint> p = Points(4);
  DrawBSplineStroke(s, 4, p.data(), 8, kColour);
  ASSERT_EQ(s.discs.size(), 8u);
  EXPECT_NEAR(s.discs[0].x, (p[0].x + 4 * p[1].x + p[2].x) / 6, 1e-4);
  EXPECT_NEAR(s.discs[0].y, (p[0].y + 4 * p[1].y + p[2].y) / 6, 1e-4);
  EXPECT_EQ(s.discs[0].z, 0.25f);
  EXPECT_EQ(s.discs[0].color, (RecordingSurface::Color{200, 30, 60, 178}));
  EXPECT_EQ(s.discs[0].rimCount(), 25);  // radius 8: all 24 rim vertices and the closing one
  // Row 4 of the table (t = 1/8) for the second disc.
  const float t = 0.125f;
  const float b0 = (1 - t) * (1 - t) * (1 - t) / 6, b3 = t * t * t / 6;
  const float b1 = (3 * t * t * t - 6 * t * t + 4) / 6, b2 = (-3 * t * t * t + 3 * t * t + 3 * t + 1) / 6;
  EXPECT_NEAR(s.discs[1].x, b0 * p[0].x + b1 * p[1].x + b2 * p[2].x + b3 * p[3].x, 1e-4);
}

TEST(StrokeRender, BasisRowsSumToOne) {
  for (const auto& row : bsplineBasis().row) EXPECT_NEAR(row[0] + row[1] + row[2] + row[3], 1.0f, 1e-6);
}

TEST(StrokeRender, CircleStrokeAndDab) {
  RecordingSurface s;
  const StrokePoint one[1] = {{3, 4, 0.5f}};
  EXPECT_EQ(DrawCircleStroke(s, 1, one, 1.0f, kColour), 1);
  ASSERT_EQ(s.discs.size(), 1u);
  EXPECT_EQ(s.discs[0].x, 3.0f);
  EXPECT_EQ(s.discs[0].y, 4.0f);
  EXPECT_EQ(s.discs[0].rimCount(), 5);  // radius 1: a diamond, closed
  DrawDab(s, 7, 8, 0.1f, 4.0f, kColour);
  EXPECT_EQ(s.discs[1].rimCount(), 13);
}

// A small scene for whole strokes and grid passes: a luminance ramp along x.
struct Scene {
  int w, h;
  std::vector<uint8_t> source, painting, edges;
  std::vector<float> reference;
  Scene(int w_, int h_) : w(w_), h(h_) {
    const size_t n = static_cast<size_t>(w) * h * 3;
    source.resize(n);
    painting.assign(n, 255);
    edges.assign(n, 0);
    reference.resize(n);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
          const size_t i = (static_cast<size_t>(y) * w + x) * 3 + c;
          source[i] = static_cast<uint8_t>(std::min(255, 30 + 10 * x + 40 * c));
          reference[i] = source[i];
        }
  }
  PaintlyImages Images() const {
    return {source.data(), painting.data(), reference.data(), edges.data(), w, h};
  }
};

PaintlyParams WithStroke(int type) {
  PaintlyParams p;
  p.strokeType = static_cast<StrokeKind>(type);
  p.threshold = 0;
  return p;
}

TEST(PlaceStroke, ShapesByStrokeType) {
  Scene sc(20, 12);
  const struct {
    int type, minLength, maxLength;
    size_t discs, lines;
  } cases[] = {
      {0, 0, 0, 1, 0},    // curve with both lengths 0: a single dab
      {1, 0, 0, 1, 0},
      {2, 4, 16, 1, 0},   // circle: always one dab
      {0, 0, 2, 3, 0},    // three control points, a disc on each
      {1, 0, 2, 3, 0},    // B-spline with fewer than four points: discs at the points
      {1, 0, 3, 1, 0},    // four points at radius 1: one segment of one disc
      {3, 4, 16, 0, 1},
      {4, 4, 16, 0, 1},
  };
  for (const auto& c : cases) {
    PaintlyEngine engine;
    PaintlyParams p = WithStroke(c.type);
    p.minStrokeLength = c.minLength;
    p.maxStrokeLength = c.maxLength;
    engine.SetParams(p);
    RecordingSurface s;
    engine.PlaceStroke(s, sc.Images(), 1.0f, 5, 2);
    EXPECT_EQ(s.discs.size(), c.discs) << "type " << c.type;
    EXPECT_EQ(s.lines.size(), c.lines) << "type " << c.type;
  }
}

TEST(PlaceStroke, LineBrushLiesAcrossTheGradient) {
  Scene sc(20, 12);
  PaintlyEngine engine;
  engine.SetParams(WithStroke(4));
  RecordingSurface s;
  engine.PlaceStroke(s, sc.Images(), 10.0f, 5, 6);
  ASSERT_EQ(s.lines.size(), 1u);
  const RecordingSurface::LineRec& l = s.lines[0];
  // Gradient along x, so the line runs along y: 0.8 R long, 2 R wide, centred.
  EXPECT_NEAR(l.x1, 5.0f, 1e-5);
  EXPECT_NEAR(l.x2, 5.0f, 1e-5);
  EXPECT_NEAR(std::fabs(l.y2 - l.y1), 8.0f, 1e-4);
  EXPECT_NEAR((l.y1 + l.y2) / 2, 6.0f, 1e-5);
  EXPECT_EQ(l.width, 20.0f);
  EXPECT_EQ(l.z1, l.z2);
  EXPECT_EQ(l.color, (RecordingSurface::Color{80, 120, 160, 255}));
}

TEST(PlaceStroke, ClipLineStopsAtTheEdgeImage) {
  Scene sc(20, 30);
  // An edge row at y = 9: the stroke through (5, 6) runs along y and must stop there
  // (one pixel into the edge), while downwards it runs its full 4 R or to the border.
  for (int x = 0; x < sc.w; ++x)
    for (int c = 0; c < 3; ++c) sc.edges[(static_cast<size_t>(9) * sc.w + x) * 3 + c] = 255;
  PaintlyEngine engine;
  engine.SetParams(WithStroke(3));
  RecordingSurface s;
  engine.PlaceStroke(s, sc.Images(), 2.0f, 5, 6);
  ASSERT_EQ(s.lines.size(), 1u);
  const RecordingSurface::LineRec& l = s.lines[0];
  EXPECT_EQ(l.x1, 5.0f);
  EXPECT_EQ(l.x2, 5.0f);
  EXPECT_EQ(std::max(l.y1, l.y2), 9.0f);
  // 4 R = 8 down reaches past row 0: stops at -1 and stays there, so the line keeps row 0.
  EXPECT_EQ(std::min(l.y1, l.y2), -1.0f);
  EXPECT_EQ(l.width, 4.0f);
}

// A flat reference has no gradient to lie across: the line strokes run along x, as
// "Line Angle" 0 gives the brushes, instead of leaving the cell unpainted.
TEST(PlaceStroke, FlatReferenceLinesRunAlongX) {
  Scene sc(10, 10);
  std::fill(sc.reference.begin(), sc.reference.end(), 90.0f);
  const struct {
    int type;
    float x1, x2;
  } cases[] = {
      {3, 10.0f, -1.0f},  // clipped where it leaves the picture, one pixel past each border
      {4, 4.0f - 0.8f, 4.0f + 0.8f},  // 0.8 R long, centred, not rounded
  };
  for (const auto& c : cases) {
    PaintlyEngine engine;
    engine.SetParams(WithStroke(c.type));
    RecordingSurface s;
    PaintlyLayerStats st;
    engine.PlaceStroke(s, sc.Images(), 2.0f, 4, 4, &st);
    ASSERT_EQ(s.lines.size(), 1u) << "type " << c.type;
    const RecordingSurface::LineRec& l = s.lines[0];
    EXPECT_EQ(l.x1, c.x1) << "type " << c.type;
    EXPECT_EQ(l.x2, c.x2) << "type " << c.type;
    EXPECT_EQ(l.y1, 4.0f) << "type " << c.type;
    EXPECT_EQ(l.y2, 4.0f) << "type " << c.type;
    EXPECT_EQ(l.width, 4.0f);
    EXPECT_EQ(st.lines, 1);
  }
}

TEST(PlaceStroke, UndefinedStrokeTypeIsReportedAndDrawsNothing) {
  Scene sc(10, 10);
  PaintlyEngine engine;
  PaintlyParams p = WithStroke(5);
  p.jitterMode = 2;
  p.jitterV = 1.0f;
  engine.SetParams(p);
  RecordingSurface s;
  SeedRandom(8);
  const int expected = NextRandom();
  SeedRandom(8);
  testing::internal::CaptureStdout();
  engine.PlaceStroke(s, sc.Images(), 2.0f, 4, 4);
  engine.SetParams(WithStroke(-1));
  engine.PlaceStroke(s, sc.Images(), 2.0f, 4, 4);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ooops, undefined stroke\nOoops, undefined stroke\n");
  EXPECT_TRUE(s.discs.empty());
  EXPECT_EQ(NextRandom(), expected);
}

TEST(PlaceStroke, RadiusThatIsNotAPositiveNumberDrawsNothing) {
  Scene sc(10, 10);
  for (int type = 0; type <= 4; ++type)
    for (float radius : {0.0f, -2.0f, NAN, INFINITY}) {
      PaintlyEngine engine;
      engine.SetParams(WithStroke(type));
      RecordingSurface s;
      engine.PlaceStroke(s, sc.Images(), radius, 4, 4);
      EXPECT_TRUE(s.discs.empty() && s.lines.empty()) << "type " << type << " radius " << radius;
    }
}

TEST(PaintLayer, OneStrokePerQualifyingCell) {
  const struct {
    int w, h;
    float radius, gridSize;
    long strokes;
  } cases[] = {
      {20, 12, 4, 1, 5 * 3},   // cells at 0, 4, 8, 12, 16 by 0, 4, 8
      {3, 3, 8, 1, 1},         // smaller than a cell: one cell
      {1, 12, 4, 1, 0},        // one pixel wide: no cell, no stroke
      {12, 1, 4, 1, 0},
      {6, 5, 2, 0, 5 * 4},     // Grid Size 0: one-pixel cells, last column and row left out
      {6, 5, 2, NAN, 5 * 4},
  };
  for (const auto& c : cases) {
    Scene sc(c.w, c.h);
    PaintlyEngine engine;
    PaintlyParams p = WithStroke(2);
    p.gridSize = c.gridSize;
    engine.SetParams(p);
    RecordingSurface s;
    PaintlyLayerStats st;
    engine.PaintLayer(s, sc.Images(), c.radius, &st);
    EXPECT_EQ(st.strokes, c.strokes) << c.w << "x" << c.h << " grid " << c.gridSize;
    EXPECT_EQ(static_cast<long>(s.discs.size()), c.strokes);
  }
}

TEST(PaintLayer, ThresholdComparesTwiceTheMeanError) {
  Scene sc(9, 9);
  // The canvas equals the reference except one pixel of the first 4 x 4 cell, 32 off in
  // red: mean error 2, so 2 x mean = 4.
  for (size_t i = 0; i < sc.painting.size(); ++i) sc.painting[i] = sc.source[i];
  sc.painting[0] = static_cast<uint8_t>(sc.painting[0] + 32);
  for (float threshold : {3.9f, 4.0f}) {
    PaintlyEngine engine;
    PaintlyParams p = WithStroke(2);
    p.threshold = threshold;
    engine.SetParams(p);
    std::vector<std::pair<int, int>> starts;
    engine.strokeObserver = [&](int col, int row, float) { starts.emplace_back(col, row); };
    RecordingSurface s;
    engine.PaintLayer(s, sc.Images(), 4.0f, nullptr);
    if (threshold < 4.0f) {
      ASSERT_EQ(starts.size(), 1u);
      EXPECT_EQ(starts[0], std::make_pair(0, 1));  // the first pixel that matches exactly
    } else {
      EXPECT_TRUE(starts.empty());  // cells that match exactly never get a stroke
    }
  }
}

TEST(PaintLayer, NotANumberThresholdPaintsNothing) {
  Scene sc(9, 9);
  PaintlyEngine engine;
  PaintlyParams p = WithStroke(0);
  p.threshold = NAN;
  engine.SetParams(p);
  RecordingSurface s;
  engine.PaintLayer(s, sc.Images(), 2.0f);
  EXPECT_TRUE(s.discs.empty());
}

}  // namespace
