#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "paint/Random.h"
#include "paintly/StrokeTrace.h"

namespace {

// A reference whose luminance rises along x only (so strokes run along y), with red
// rising and green falling along y so that colours change along a stroke while the
// luminance does not. The canvas is white unless a test paints it.
struct Scene {
  int w, h;
  std::vector<float> reference;
  std::vector<uint8_t> painting;
  std::vector<uint8_t> source;

  Scene(int w_, int h_) : w(w_), h(h_), reference(static_cast<size_t>(w_) * h_ * 3),
                          painting(reference.size(), 255), source(reference.size(), 0) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) Set(x, y, 20.0f + 10.0f * y, 100.0f + 15.0f * x - 10.0f * y * 0.299f / 0.587f, 0);
  }
  void Set(int x, int y, float r, float g, float b) {
    float* c = &reference[(static_cast<size_t>(y) * w + x) * 3];
    c[0] = r, c[1] = g, c[2] = b;
  }
  void Flatten() { std::fill(reference.begin(), reference.end(), 128.0f); }
  PaintlyImages Images() const {
    PaintlyImages im;
    im.source = source.data();
    im.painting = painting.data();
    im.reference = reference.data();
    im.w = w;
    im.h = h;
    return im;
  }
};

PaintlyParams Curved(int minLength, int maxLength, float curvature = 1.0f) {
  PaintlyParams p;
  p.minStrokeLength = minLength;
  p.maxStrokeLength = maxLength;
  p.curvature = curvature;
  return p;
}

TEST(ReferenceGradient, UsesTheLuminanceOfTheReference) {
  Scene s(9, 16);
  float gx, gy;
  ReferenceGradient(4, 5, s.reference.data(), s.w, s.h, gx, gy);
  EXPECT_NEAR(gx, 8 * 0.587 * 15, 1e-3);  // Sobel: 8 times the slope per column
  EXPECT_NEAR(gy, 0.0f, 1e-3);
  ReferenceGradient(0, 5, s.reference.data(), s.w, s.h, gx, gy);  // border: plain difference
  EXPECT_NEAR(gx, 0.587 * 15, 1e-3);
  ReferenceGradient(8, 15, s.reference.data(), s.w, s.h, gx, gy);  // top corner: none
  EXPECT_EQ(gx, 0.0f);
  EXPECT_EQ(gy, 0.0f);
}

TEST(TraceStroke, StepsOneRadiusAcrossTheGradient) {
  Scene s(9, 16);
  StrokePoint pts[kMaxStrokePoints];
  SeedRandom(3);
  const float z = RandomUnit();
  SeedRandom(3);
  const int n = TraceStroke(4, 2, 2.0f, s.Images(), Curved(0, 3), pts);
  ASSERT_EQ(n, 4);  // MaxStrokeL 3: the start and three steps
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(pts[i].x, 4.0f, 1e-4) << i;
    EXPECT_NEAR(pts[i].y, 2.0f + 2.0f * i, 1e-4) << i;
    EXPECT_EQ(pts[i].z, z);
  }
}

TEST(TraceStroke, LengthLimits) {
  Scene s(9, 16);
  StrokePoint pts[kMaxStrokePoints];
  const struct {
    int minLength, maxLength;
    float curvature;
    int count;
  } cases[] = {
      {4, 16, 0.0f, 1},   // curvature 0: the first filtered direction is zero
      {0, 1, 1.0f, 2},    // MaxStrokeL 1: at most two points
      {1, 1, 1.0f, 2},
      {0, 0, 1.0f, 1},
      {30, 30, 1.0f, 14}, // runs to the top row (13 steps from row 2), then leaves the picture
  };
  for (const auto& c : cases)
    EXPECT_EQ(TraceStroke(4, 2, 1.0f, s.Images(), Curved(c.minLength, c.maxLength, c.curvature), pts), c.count)
        << c.minLength << " " << c.maxLength << " " << c.curvature;
}

TEST(TraceStroke, AStepOutsideThePictureEndsTheStroke) {
  Scene s(9, 16);
  StrokePoint pts[kMaxStrokePoints];
  // From row 12 with radius 3: row 15 is the last row, row 18 would be outside.
  const int n = TraceStroke(4, 12, 3.0f, s.Images(), Curved(0, 16), pts);
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(pts[1].y, 15.0f, 1e-4);
}

TEST(TraceStroke, FlatReferenceGivesOnePoint) {
  Scene s(9, 16);
  s.Flatten();
  StrokePoint pts[kMaxStrokePoints];
  EXPECT_EQ(TraceStroke(4, 4, 1.0f, s.Images(), Curved(0, 16), pts), 1);
  EXPECT_EQ(pts[0].x, 4.0f);
  EXPECT_EQ(pts[0].y, 4.0f);
}

TEST(TraceStroke, StopsWhereTheCanvasAlreadyMatchesBetterPastTheMinimum) {
  Scene s(9, 16);
  // The canvas at the start pixel holds the reference colour five rows up: from three
  // rows up the canvas is closer to the reference than the stroke colour is.
  const float* ahead = &s.reference[(static_cast<size_t>(7) * s.w + 4) * 3];
  uint8_t* start = &s.painting[(static_cast<size_t>(2) * s.w + 4) * 3];
  for (int c = 0; c < 3; ++c) start[c] = static_cast<uint8_t>(ahead[c]);
  StrokePoint pts[kMaxStrokePoints];
  EXPECT_EQ(TraceStroke(4, 2, 1.0f, s.Images(), Curved(0, 16), pts), 4);
  EXPECT_EQ(TraceStroke(4, 2, 1.0f, s.Images(), Curved(5, 16), pts), 6);
}

// The stop needs the canvas strictly closer than the stroke colour: where the canvas at
// the start already holds the reference's colour there, the two are equally close at
// every point, and the stroke runs to its maximum length.
TEST(TraceStroke, ACanvasAsCloseAsTheStrokeColourDoesNotStopIt) {
  Scene s(9, 16);
  const float* reference = &s.reference[(static_cast<size_t>(2) * s.w + 4) * 3];
  uint8_t* start = &s.painting[(static_cast<size_t>(2) * s.w + 4) * 3];
  for (int c = 0; c < 3; ++c) start[c] = static_cast<uint8_t>(reference[c]);
  const struct {
    int minLength, maxLength, count;
  } cases[] = {{0, 8, 9}, {3, 8, 9}, {0, 12, 13}};
  StrokePoint pts[kMaxStrokePoints];
  for (const auto& c : cases)
    EXPECT_EQ(TraceStroke(4, 2, 1.0f, s.Images(), Curved(c.minLength, c.maxLength), pts), c.count)
        << "MinStrokeL " << c.minLength << ", MaxStrokeL " << c.maxLength;
}

TEST(TraceStroke, KeepsHeadingTheSameWay) {
  // A luminance ridge: rising along x left of column 6, falling right of it. Across the
  // gradient flips sign there, but the stroke must not turn back.
  Scene s(13, 16);
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      const float v = 200.0f + 10.0f * (6 - std::abs(x - 6)) - 8.0f * y;
      s.Set(x, y, v, v, v);
    }
  StrokePoint pts[kMaxStrokePoints];
  const int n = TraceStroke(3, 3, 1.0f, s.Images(), Curved(0, 8), pts);
  ASSERT_GE(n, 3);
  for (int i = 1; i < n; ++i) {
    const float dx0 = pts[i].x - pts[i - 1].x, dy0 = pts[i].y - pts[i - 1].y;
    if (i >= 2) {
      const float dx1 = pts[i - 1].x - pts[i - 2].x, dy1 = pts[i - 1].y - pts[i - 2].y;
      EXPECT_GE(dx0 * dx1 + dy0 * dy1, 0.0f) << "turned back at point " << i;
    }
    EXPECT_NEAR(std::hypot(dx0, dy0), 1.0f, 1e-4);
  }
}

TEST(TraceStroke, BadParametersStillEnd) {
  Scene s(9, 16);
  StrokePoint pts[kMaxStrokePoints];
  EXPECT_EQ(TraceStroke(4, 2, 1.0f, s.Images(), Curved(0, 16, NAN), pts), 1);
  EXPECT_EQ(TraceStroke(4, 2, INFINITY, s.Images(), Curved(0, 16), pts), 1);
  EXPECT_EQ(TraceStroke(4, 2, NAN, s.Images(), Curved(0, 16), pts), 1);
  // A curvature so large that the filtered direction's length overflows: no step can be
  // measured, so the stroke ends rather than piling every point on its start.
  EXPECT_EQ(TraceStroke(4, 2, 1.0f, s.Images(), Curved(0, 16, 1e30f), pts), 1);
  EXPECT_EQ(TraceStroke(4, 2, 1.0f, s.Images(), Curved(0, 16, -1e30f), pts), 1);
  // More steps than the point array holds: stops at the array's size.
  Scene tall(9, 200);
  EXPECT_EQ(TraceStroke(4, 2, 1.0f, tall.Images(), Curved(0, 1000), pts), kMaxStrokePoints);
}

// The engine traces strokes several side by side, each lane taking the next start when
// its stroke ends: every start must still get exactly its own path.
TEST(TracePaths, EachStartGetsThePathTracedAlone) {
  Scene s(40, 30);
  std::mt19937 random(3);
  for (float& v : s.reference) v = static_cast<float>(random() % 256);
  for (uint8_t& v : s.painting) v = static_cast<uint8_t>(random() % 256);
  const PaintlyParams p = Curved(2, 20, 0.6f);
  std::vector<TraceStart> starts(37);
  std::vector<StrokePoint> points(starts.size() * kMaxStrokePoints);
  for (size_t i = 0; i < starts.size(); ++i) {
    starts[i].col = static_cast<int>(random() % s.w);
    starts[i].row = static_cast<int>(random() % s.h);
    starts[i].points = points.data() + i * kMaxStrokePoints;
  }
  TracePaths(static_cast<int>(starts.size()), starts.data(), 2.0f, s.Images(), p, 0.25f);
  int lengths = 0;
  for (const TraceStart& t : starts) {
    StrokePoint alone[kMaxStrokePoints];
    const int count = TracePath(t.col, t.row, 2.0f, s.Images(), p, 0.25f, alone);
    ASSERT_EQ(t.count, count) << "start " << t.col << ", " << t.row;
    for (int k = 0; k < count; ++k) {
      EXPECT_EQ(t.points[k].x, alone[k].x);
      EXPECT_EQ(t.points[k].y, alone[k].y);
      EXPECT_EQ(t.points[k].z, 0.25f);
    }
    lengths |= 1 << std::min(count, 20);
  }
  EXPECT_GT(__builtin_popcount(lengths), 3) << "the strokes should differ in length";
}

}  // namespace
