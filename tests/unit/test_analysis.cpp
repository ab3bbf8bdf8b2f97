// Image analysis: luminance, blur, gradient border rules, directions and edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "analysis/ImageAnalysis.h"
#include "analysis/ParallelRows.h"
#include "document/PaintDocument.h"

namespace {

// Checks the image analysis passes in the order the data takes: RGB bytes to luminance, luminance
// to a 3 x 3 blur, the blurred map to a gradient, and its magnitude to a black and white edge
// image. Small pictures have expected values worked out by hand; larger ones are compared with a
// second route to the same result, such as the per-pixel rule, another thread count or a freshly
// loaded document. Row 0 is the bottom row. A gradient's dx and dy form a unit direction, and both
// are NaN where the magnitude is 0.
struct Gradient {
  std::vector<float> dx, dy, mag;
};

// `map` must hold w * h values, row after row. The three result maps are allocated here at full
// size because ComputeGradient writes through bare pointers.
Gradient GradientOf(const std::vector<float>& map, int w, int h) {
  const size_t n = static_cast<size_t>(w) * h;
  Gradient g{std::vector<float>(n), std::vector<float>(n), std::vector<float>(n)};
  ComputeGradient(g.dx.data(), g.dy.data(), g.mag.data(), map.data(), w, h);
  return g;
}

// A picture of random bytes: edges everywhere, at every strength.
RgbImage NoisePicture(int w, int h, unsigned seed) {
  // The C++ standard fixes the sequence mt19937 gives for a seed, so the picture is the same on
  // each platform. Taking the remainder keeps that; the output of the standard distributions may
  // differ between libraries.
  std::mt19937 random(seed);
  RgbImage picture(w, h);
  for (uint8_t& v : picture.pixels) v = static_cast<uint8_t>(random() % 256);
  return picture;
}
}  // namespace

TEST(Analysis, LuminanceWeightsEachChannel) {
  const std::vector<uint8_t> rgb = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255,
                                    0,   0,   0,   10,  20, 30, 30, 20, 10};
  std::vector<uint8_t> lum(7);
  ComputeLuminance(rgb.data(), 7, 1, lum.data());
  // The values fit weights of 0.299, 0.587 and 0.114 with the fraction cut off, not rounded: pure
  // green gives 149.685 and becomes 149, and (30, 20, 10) gives 21.85 and becomes 21.
  EXPECT_EQ(lum, (std::vector<uint8_t>{255, 76, 149, 29, 0, 18, 21}));
}

TEST(Analysis, BlurWeighsTheInteriorAndCopiesTheBorder) {
  const int w = 5, h = 4;
  std::vector<uint8_t> lum(w * h, 0);
  lum[0] = 200;            // (0, 0)
  lum[1 * w + 2] = 16;     // (2, 1)
  lum[3 * w + 4] = 7;      // (4, 3)
  // The -1 is a value no blur can give, so a pixel left unwritten shows up.
  std::vector<float> out(w * h, -1);
  BlurLuminance(out.data(), lum.data(), w, h);
  // The weights are 1 2 1, 2 4 2, 1 2 1 over 16. At (1, 1) the corner adds 200 / 16 = 12.5 and the
  // 16 beside it adds 2, together 14.5; at (3, 2) the 16 adds 1 and the 7 adds 0.4375. Sixteenths
  // are exact in a float, so the maps can be compared with ==.
  const std::vector<float> expected = {
      200, 0, 0, 0, 0,       // bottom row copied
      0, 14.5f, 4, 2, 0,     // (1, 1) takes 200 from the corner
      0, 1, 2, 1.4375f, 0,   // (3, 2) takes 7 from the top corner
      0, 0, 0, 0, 7,         // top row copied
  };
  EXPECT_EQ(out, expected);
}

TEST(Analysis, BlurOfPicturesWithoutInteriorIsTheLuminance) {
  struct Size { int w, h; };
  // Each size has a side of at most 2, so no pixel has neighbours on all four sides and the border
  // rule covers the whole picture.
  for (Size s : {Size{1, 4}, Size{2, 4}, Size{4, 2}, Size{4, 1}, Size{2, 2}, Size{1, 1}}) {
    std::vector<uint8_t> lum(s.w * s.h);
    for (size_t i = 0; i < lum.size(); ++i) lum[i] = static_cast<uint8_t>(37 * i + 5);
    std::vector<float> out(lum.size());
    BlurLuminance(out.data(), lum.data(), s.w, s.h);
    EXPECT_EQ(out, std::vector<float>(lum.begin(), lum.end())) << s.w << " x " << s.h;
  }
}

TEST(Analysis, StepEdgeGivesSobelAcrossIt) {
  const int w = 10, h = 6;
  std::vector<float> map(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) map[y * w + x] = x <= 4 ? 0 : 16;
  const Gradient g = GradientOf(map, w, h);
  for (int y = 1; y < h - 1; ++y) {
    for (int x : {4, 5}) {
      const int i = y * w + x;
      // The Sobel sum is not divided by its weights: the column to the right gives 16 * (1 + 2 +
      // 1) = 64, the one to the left 0. ComputeGradient stores the direction scaled to length 1,
      // while PixelGradient below returns the raw 64.
      EXPECT_EQ(g.mag[i], 64);
      EXPECT_EQ(g.dx[i], 1);
      EXPECT_EQ(g.dy[i], 0);
      float gx, gy;
      PixelGradient(x, y, map.data(), w, h, gx, gy);
      EXPECT_EQ(gx, 64);
      EXPECT_EQ(gy, 0);
    }
    for (int x : {3, 6}) {
      EXPECT_EQ(g.mag[y * w + x], 0);
      // At x = 3 and x = 6 the columns on both sides are equal, so there is no direction. NaN
      // never equals itself, hence isnan instead of EXPECT_EQ.
      EXPECT_TRUE(std::isnan(g.dx[y * w + x]));
    }
  }
}

TEST(Analysis, BorderPixelsTakePlainDifferences) {
  const int w = 5, h = 4;
  // The x * y term makes a difference depend on the row or column it is taken in, so reading the
  // wrong one is noticed. At (4, 0) the expected gy comes from column 3 and is 22 - 9 = 13; column
  // 4 would give 14. At (2, 3) gx comes from row 2 and is 7; row 3 would give 8.
  auto m = [](int x, int y) { return double(x * x + 10 * y * y + x * y); };
  std::vector<float> map(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) map[y * w + x] = static_cast<float>(m(x, y));
  struct Case { int x, y; double gx, gy; };
  const Case cases[] = {
      {0, 0, m(1, 0) - m(0, 0), m(0, 1) - m(0, 0)},
      {0, 1, m(1, 1) - m(0, 1), m(0, 2) - m(0, 1)},
      {0, 3, 0, 0},  // top-left corner
      {4, 0, m(4, 0) - m(3, 0), m(3, 1) - m(3, 0)},
      {4, 2, m(4, 2) - m(3, 2), m(3, 3) - m(3, 2)},  // last column: the column before it
      {4, 3, 0, 0},  // top-right corner
      {2, 0, m(3, 0) - m(2, 0), m(2, 1) - m(2, 0)},
      {2, 3, m(3, 2) - m(2, 2), m(2, 3) - m(2, 2)},  // last row: gx along the row below
      {2, 2, (m(3, 1) + 2 * m(3, 2) + m(3, 3)) - (m(1, 1) + 2 * m(1, 2) + m(1, 3)),
       (m(1, 3) + 2 * m(2, 3) + m(3, 3)) - (m(1, 1) + 2 * m(2, 1) + m(3, 1))},
  };
  for (const Case& c : cases) {
    float gx, gy;
    PixelGradient(c.x, c.y, map.data(), w, h, gx, gy);
    EXPECT_EQ(gx, c.gx) << c.x << ", " << c.y;
    EXPECT_EQ(gy, c.gy) << c.x << ", " << c.y;
  }
  const Gradient g = GradientOf(map, w, h);
  // Both top corners have gradient 0 by rule, although the map is not flat there, so they carry
  // NaN directions like a flat pixel.
  for (int x : {0, w - 1}) {
    EXPECT_EQ(g.mag[(h - 1) * w + x], 0);
    EXPECT_TRUE(std::isnan(g.dx[(h - 1) * w + x]) && std::isnan(g.dy[(h - 1) * w + x]));
  }
}

// The interior loop is a fast path of its own; it must agree with the per-pixel rules.
TEST(Analysis, ComputeGradientMatchesPixelGradientEverywhere) {
  // The noise is in sixteenths from 0 to 255, the steps and range a blurred luminance has, and its
  // sums are exact in a float. The patch of 99 covers columns 21 to 36 and rows 11 to 22, which
  // brings in pixels with gradient 0.
  const int w = 37, h = 23;
  std::mt19937 rng(7);
  std::vector<float> map(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      map[y * w + x] = x > 20 && y > 10 ? 99 : static_cast<float>(rng() % 4081) / 16;  // a flat patch
  const Gradient g = GradientOf(map, w, h);
  int flat = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      float gx, gy;
      PixelGradient(x, y, map.data(), w, h, gx, gy);
      // Length and division are done in double and rounded to float once at the end. Dividing by
      // the already rounded magnitude could differ in the last bit and fail the exact comparison.
      const double m = std::sqrt(double(gx) * gx + double(gy) * gy);
      ASSERT_EQ(g.mag[i], static_cast<float>(m)) << x << ", " << y;
      if (m == 0) {
        ++flat;
        ASSERT_TRUE(std::isnan(g.dx[i]) && std::isnan(g.dy[i])) << x << ", " << y;
      } else {
        ASSERT_EQ(g.dx[i], static_cast<float>(gx / m)) << x << ", " << y;
        ASSERT_EQ(g.dy[i], static_cast<float>(gy / m)) << x << ", " << y;
      }
    }
  // Makes sure the branch for gradient 0 was really taken: one column and one row inside the
  // patch's edge, 15 x 11 = 165 pixels see nothing but 99.
  EXPECT_GT(flat, 50);
}

TEST(Analysis, FlatPictureHasNoDirectionsAndNoEdges) {
  const int w = 6, h = 5;
  std::vector<uint8_t> rgb(w * h * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = 90;
    rgb[i + 1] = 60;
    rgb[i + 2] = 30;
  }
  std::vector<uint8_t> lum(w * h);
  ComputeLuminance(rgb.data(), w, h, lum.data());
  // 0.299 * 90 + 0.587 * 60 + 0.114 * 30 = 65.55, cut to 65.
  EXPECT_EQ(lum, std::vector<uint8_t>(w * h, 65));
  std::vector<float> blurred(w * h);
  BlurLuminance(blurred.data(), lum.data(), w, h);
  EXPECT_EQ(blurred, std::vector<float>(w * h, 65));
  const Gradient g = GradientOf(blurred, w, h);
  for (int i = 0; i < w * h; ++i) {
    EXPECT_EQ(g.mag[i], 0);
    EXPECT_TRUE(std::isnan(g.dx[i]) && std::isnan(g.dy[i]));
  }
  // Threshold 0 is the edge case: the comparison is strict, so a magnitude of 0 is still no edge.
  // The filling of 42 shows that black is written, not just left in place.
  for (float threshold : {0.0f, 10.0f}) {
    std::vector<uint8_t> edges(w * h * 3, 42);
    ThresholdEdges(g.mag.data(), threshold, edges.data(), w, h);
    EXPECT_EQ(edges, std::vector<uint8_t>(w * h * 3, 0));
  }
}

TEST(Analysis, EdgesNeedAMagnitudeAboveTheThreshold) {
  const std::vector<float> mag = {0, 4.99f, 5, 5.01f, 300};
  std::vector<uint8_t> edges(15, 42);
  ThresholdEdges(mag.data(), 5, edges.data(), 5, 1);
  // A magnitude of exactly 5 stays black; 5.01 and 300 turn all three bytes of their pixel to 255.
  EXPECT_EQ(edges, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255}));
}

TEST(Analysis, ThinPicturesNeverReadOutsideTheMap) {
  for (int w = 1; w <= 3; ++w)
    for (int h = 1; h <= 3; ++h)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // PixelGradientOf reads the map through a callable, so each coordinate it asks for can
          // be checked before any memory is involved. The check is an EXPECT because ASSERT
          // returns without a value and cannot stand in a lambda that returns one.
          auto m = [&](int mx, int my) {
            EXPECT_TRUE(mx >= 0 && mx < w && my >= 0 && my < h)
                << "map " << w << " x " << h << ", pixel " << x << ", " << y << " reads " << mx << ", " << my;
            return 1.0 * mx + 3.0 * my;
          };
          double gx, gy;
          PixelGradientOf(x, y, w, h, m, gx, gy);
        }
}

TEST(Analysis, OneRowOrOneColumnUsesTheAxisThatExists) {
  const std::vector<float> line = {0, 10, 30, 60, 100};
  // One row: differences along it, no gradient across; both ends are top corners.
  Gradient row = GradientOf(line, 5, 1);
  // The row is bottom and top row at once. The top row's rule takes gx from the row below, which
  // does not exist here, so the row's own values count: 30 - 10 = 20, 60 - 30 = 30, 100 - 60 = 40.
  EXPECT_EQ(row.mag, (std::vector<float>{0, 20, 30, 40, 0}));
  EXPECT_EQ(row.dx[2], 1);
  EXPECT_EQ(row.dy[2], 0);
  EXPECT_TRUE(std::isnan(row.dx[0]) && std::isnan(row.dx[4]));
  // One column: differences upwards; the top pixel is a corner.
  Gradient column = GradientOf(line, 1, 5);
  // The bottom pixel has a gradient here, 10 - 0 = 10, whereas the left end of the single row has
  // none: corners lose theirs at the top, not at the bottom.
  EXPECT_EQ(column.mag, (std::vector<float>{10, 20, 30, 40, 0}));
  EXPECT_EQ(column.dx[1], 0);
  EXPECT_EQ(column.dy[1], 1);
  EXPECT_TRUE(std::isnan(column.dy[4]));
  // One pixel.
  Gradient dot = GradientOf({5}, 1, 1);
  EXPECT_EQ(dot.mag[0], 0);
  EXPECT_TRUE(std::isnan(dot.dx[0]) && std::isnan(dot.dy[0]));
}

TEST(Analysis, EveryThreadCountGivesTheSameMaps) {
  // Tall enough that the passes are cut into several blocks of rows.
  const int w = 97, h = 333;
  const size_t n = static_cast<size_t>(w) * h;
  std::mt19937 random(5);
  std::vector<uint8_t> rgb(n * 3);
  for (uint8_t& v : rgb) v = static_cast<uint8_t>(random() % 256);
  struct Maps {
    std::vector<uint8_t> luminance, edges;
    std::vector<float> blurred;
    Gradient gradient;
  };
  const auto mapsWith = [&](int threads) {
    // The thread count is a global setting, so it must be set before the passes run and holds for
    // all four of them.
    SetParallelThreads(threads);
    Maps m{std::vector<uint8_t>(n), std::vector<uint8_t>(n * 3), std::vector<float>(n), {}};
    ComputeLuminance(rgb.data(), w, h, m.luminance.data());
    BlurLuminance(m.blurred.data(), m.luminance.data(), w, h);
    m.gradient = GradientOf(m.blurred, w, h);
    ThresholdEdges(m.gradient.mag.data(), 20.0f, m.edges.data(), w, h);
    return m;
  };
  const Maps one = mapsWith(1);
  for (int threads : {2, 3, 5}) {
    const Maps many = mapsWith(threads);
    EXPECT_EQ(many.luminance, one.luminance) << threads;
    EXPECT_EQ(many.blurred, one.blurred) << threads;
    // The directions are compared as bytes because the top corners hold NaN in both maps, and ==
    // on the vectors would fail even for identical results. The magnitudes have no NaN and can use
    // ==.
    EXPECT_EQ(0, std::memcmp(many.gradient.dx.data(), one.gradient.dx.data(), n * sizeof(float))) << threads;
    EXPECT_EQ(0, std::memcmp(many.gradient.dy.data(), one.gradient.dy.data(), n * sizeof(float))) << threads;
    EXPECT_EQ(many.gradient.mag, one.gradient.mag) << threads;
    EXPECT_EQ(many.edges, one.edges) << threads;
  }
  // Keeps the 5 threads of the last round from carrying over into tests that run later in the same
  // process.
  SetParallelThreads(0);
}

TEST(Analysis, EdgesWithoutTheBrushMapsAreTheSame) {
  // The batch tool's Paintly runs skip the brushes' maps; the edge image must not change.
  const int w = 61, h = 47;
  const RgbImage picture = NoisePicture(w, h, 9);
  PaintDocument full, edgesOnly;
  ASSERT_TRUE(full.SetSourceImage(picture, 150.0f));
  ASSERT_TRUE(edgesOnly.SetSourceImage(picture, 150.0f, false));
  EXPECT_EQ(edgesOnly.edgeImage, full.edgeImage);
  // With these two checks the edge image is known to hold both edges and black, so the equality
  // above does not come from two blank images.
  EXPECT_NE(std::count(full.edgeImage.begin(), full.edgeImage.end(), 255), 0);
  EXPECT_NE(std::count(full.edgeImage.begin(), full.edgeImage.end(), 0), 0);
  EXPECT_TRUE(edgesOnly.gradientX.empty() && edgesOnly.gradientY.empty() && edgesOnly.luminance.empty());
  EXPECT_EQ(edgesOnly.sourceImage, full.sourceImage);

  // The magnitude alone has the bits the full gradient gives.
  std::vector<float> blurred(full.luminance.size()), magnitude(full.luminance.size());
  std::vector<float> gx(magnitude.size()), gy(magnitude.size()), fullMagnitude(magnitude.size());
  BlurLuminance(blurred.data(), full.luminance.data(), w, h);
  ComputeGradientMagnitude(magnitude.data(), blurred.data(), w, h);
  ComputeGradient(gx.data(), gy.data(), fullMagnitude.data(), blurred.data(), w, h);
  EXPECT_EQ(0, std::memcmp(magnitude.data(), fullMagnitude.data(), magnitude.size() * sizeof(float)));
}

// "Do it" makes the gradient anew from the source: any threshold gives what a load at
// that threshold gives, also after an edge image from a file replaced the computed one.
TEST(Analysis, RecomputedEdgesMatchALoadAtThatThreshold) {
  const RgbImage picture = NoisePicture(53, 41, 4);
  PaintDocument doc;
  ASSERT_TRUE(doc.SetSourceImage(picture, 150.0f));
  RgbImage white = picture;
  std::fill(white.pixels.begin(), white.pixels.end(), 255);
  // An all-white edge image is wrong for the thresholds below, so a recompute that kept any of it
  // would differ from the fresh load.
  ASSERT_TRUE(doc.SetEdgeImage(white));
  for (float threshold : {40.0f, 150.0f, 400.0f}) {
    PaintDocument fresh;
    ASSERT_TRUE(fresh.SetSourceImage(picture, threshold));
    // The same document goes through all three thresholds, so each recompute also has to be free
    // of what the one before left.
    doc.RecomputeEdges(threshold);
    EXPECT_EQ(doc.edgeImage, fresh.edgeImage) << "threshold " << threshold;
  }
}
