// When a time-lapse takes its frames: how many, where, and always one of the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "export/FramePlan.h"

namespace {

// The stroke counts at which frames are taken over a run of `strokes` strokes, the
// final one included.
std::vector<long> FramesOver(FramePlan& plan, long strokes) {
  std::vector<long> at;
  for (long i = 0; i < strokes; ++i)
    if (plan.AfterStroke()) at.push_back(plan.strokes());
  if (plan.Finish()) at.push_back(plan.strokes());
  EXPECT_EQ(static_cast<long>(at.size()), plan.frames());
  return at;
}

std::vector<long> Gaps(const std::vector<long>& at) {
  std::vector<long> gaps;
  for (size_t i = 0; i < at.size(); ++i) gaps.push_back(at[i] - (i ? at[i - 1] : 0));
  return gaps;
}

TEST(FramePlan, KnownTotalSpreadsAboutAHundredFramesEvenly) {
  for (long total : {1L, 50L, 99L, 100L, 101L, 150L, 1000L, 12345L, 200000L}) {
    FramePlan plan(total);
    const std::vector<long> at = FramesOver(plan, total);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(static_cast<long>(at.size()), std::min(total, 100L)) << total;
    EXPECT_EQ(at.back(), total);
    const std::vector<long> gaps = Gaps(at);
    const auto [lo, hi] = std::minmax_element(gaps.begin(), gaps.end());
    EXPECT_LE(*hi - *lo, 1) << total << ": frames not evenly spread";
  }
}

TEST(FramePlan, EveryNStrokesWhenAskedAndAlwaysTheLast) {
  const struct {
    long every, strokes, expectedTotal;
    std::vector<long> at;
  } cases[] = {
      {1, 4, 0, {1, 2, 3, 4}},
      {10, 30, 0, {10, 20, 30}},
      {10, 35, 0, {10, 20, 30, 35}},
      {7, 3, 0, {3}},
      {5, 12, 1000, {5, 10, 12}},  // asked for wins over the expected total
  };
  for (const auto& c : cases) {
    FramePlan plan(c.expectedTotal, c.every);
    EXPECT_EQ(FramesOver(plan, c.strokes), c.at) << "every " << c.every << " over " << c.strokes;
  }
}

TEST(FramePlan, UnknownTotalKeepsFramesFewWithGapsThatOnlyGrow) {
  for (long total : {5L, 100L, 5000L, 1000000L}) {
    FramePlan plan;
    const std::vector<long> at = FramesOver(plan, total);
    EXPECT_EQ(at.back(), total);
    // The gap doubles every 10 frames: about 10 * log2(total / 10 + 1) frames.
    const double expected = 10 * std::log2(total / 10.0 + 1);
    EXPECT_LE(std::abs(static_cast<double>(at.size()) - expected), 10) << total << ": " << at.size() << " frames";
    std::vector<long> gaps = Gaps(at);
    gaps.pop_back();  // the final frame comes whenever the run ends
    EXPECT_TRUE(std::is_sorted(gaps.begin(), gaps.end())) << total;
  }
}

TEST(FramePlan, ARevisedTotalSpreadsTheFramesLeftOverTheStrokesLeft) {
  // Told 100 strokes at first, 1000 once 50 are done (as when a later layer begins).
  FramePlan plan(100);
  std::vector<long> at;
  for (long i = 0; i < 1000; ++i) {
    if (i == 50) plan.SetExpectedTotal(1000);
    if (plan.AfterStroke()) at.push_back(plan.strokes());
  }
  if (plan.Finish()) at.push_back(plan.strokes());
  EXPECT_EQ(at.size(), 100u);
  EXPECT_EQ(at.back(), 1000);
  EXPECT_EQ(at[49], 50);  // one a stroke until the revision
  const std::vector<long> later = Gaps(at);
  EXPECT_TRUE(std::all_of(later.begin() + 51, later.end(), [](long g) { return g == 19 || g == 20; }));
}

TEST(FramePlan, ATotalThatWasWrongStillEndsOnTheLastStroke) {
  const struct {
    long expected, strokes, minFrames, maxFrames;
  } cases[] = {
      {10000, 550, 6, 6},  // far fewer strokes: frames at 100, 200, ..., 500 and the end
      {100, 300, 100, 300},  // more: the run goes on at the expected gap (1)
      {1000, 1500, 150, 150},  // past the total at its gap of 10
  };
  for (const auto& c : cases) {
    FramePlan plan(c.expected);
    const std::vector<long> at = FramesOver(plan, c.strokes);
    EXPECT_EQ(at.back(), c.strokes);
    EXPECT_GE(static_cast<long>(at.size()), c.minFrames) << c.expected << " / " << c.strokes;
    EXPECT_LE(static_cast<long>(at.size()), c.maxFrames) << c.expected << " / " << c.strokes;
  }
}

TEST(FramePlan, ARunWithoutStrokesStillGetsItsFinalFrameOnce) {
  for (FramePlan plan : {FramePlan(), FramePlan(100), FramePlan(0, 5)}) {
    EXPECT_TRUE(plan.Finish());
    EXPECT_FALSE(plan.Finish());
    EXPECT_EQ(plan.frames(), 1);
  }
}

TEST(FramePlan, AnotherTargetCount) {
  FramePlan plan(100, 0, 10);
  EXPECT_EQ(FramesOver(plan, 100), (std::vector<long>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  FramePlan nonsense(100, -3, 0);  // no every, a target below one counts as one
  EXPECT_EQ(FramesOver(nonsense, 100), (std::vector<long>{100}));
}

}  // namespace
