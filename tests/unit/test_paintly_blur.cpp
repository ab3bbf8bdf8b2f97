/*
 * Checks BlurReference, which turns interleaved RGB bytes into blurred floats, and BlurKernel,
 * which gives one side of its Gaussian. The kernel tests pin the length and weights; the picture
 * tests compare the blur with a slow double-precision sum or with properties worked out by hand,
 * such as a flat picture staying flat. The last test changes the shared thread count, which Blur
 * does not take as an argument, and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "analysis/ParallelRows.h"
#include "paintly/ReferenceBlur.h"

namespace {

// The output starts at -1, which no weighted mean of bytes can give, so an element the blur failed
// to write shows up in the comparisons.
std::vector<float> Blur(const std::vector<uint8_t>& rgb, int w, int h, float sigma) {
  std::vector<float> out(rgb.size(), -1.0f);
  BlurReference(rgb.data(), out.data(), w, h, sigma);
  return out;
}

// An asymmetric picture: every channel different, every pixel different.
std::vector<uint8_t> Pattern(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x * 31 + y * 3);
      // Goes negative from row 12 on, and the cast wraps modulo 256: 200 - 12 * 17 = -4 becomes
      // 252.
      p[1] = static_cast<uint8_t>(200 - y * 17);
      p[2] = static_cast<uint8_t>((x * y * 11) & 0xff);
    }
  return rgb;
}

// The blur written out the slow way: clamped coordinates instead of padding, double sums.
std::vector<float> SlowBlur(const std::vector<uint8_t>& rgb, int w, int h, float sigma) {
  const std::vector<float> g = BlurKernel(sigma);
  // The kernel holds the centre and one side, so sigma 4 with 9 weights gives half 8 and 17
  // samples per pixel.
  const int half = static_cast<int>(g.size()) - 1;
  // The centre counts once and every other weight twice. Dividing by this sum in both passes keeps
  // the brightness unchanged.
  double sum = g[0];
  for (int i = 1; i <= half; ++i) sum += 2.0 * g[i];
  // Holds the vertical pass in double, so nothing is rounded to float before the horizontal pass
  // reads it.
  std::vector<double> tmp(rgb.size());
  std::vector<float> out(rgb.size());
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int k = -half; k <= half; ++k) {
          // Clamping repeats the border row: y = 0 with k = -2 reads row 0. In a picture of one
          // row every sample reads that row.
          const int sy = std::clamp(y + k, 0, h - 1);
          s += g[std::abs(k)] * rgb[(static_cast<size_t>(sy) * w + x) * 3 + c];
        }
        tmp[(static_cast<size_t>(y) * w + x) * 3 + c] = s / sum;
      }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double s = 0;
        for (int k = -half; k <= half; ++k) {
          const int sx = std::clamp(x + k, 0, w - 1);
          s += g[std::abs(k)] * tmp[(static_cast<size_t>(y) * w + sx) * 3 + c];
        }
        out[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<float>(s / sum);
      }
  }
  return out;
}

// The last weight sits at the largest i with exp(-i * i / (2 * sigma * sigma)) >= 0.1. For sigma
// 1, i = 2 gives 0.135 and i = 3 gives 0.011, so three weights remain. Between 0.46 and 0.47 the
// weight at i = 1 crosses 0.1 (0.094 and 0.104).
TEST(ReferenceBlur, KernelSizesGrowWithSigma) {
  const struct {
    float sigma;
    size_t n;
  } cases[] = {{1, 3}, {4, 9}, {8, 18}, {16, 35}, {0.46f, 1}, {0.47f, 2}};
  for (const auto& c : cases) EXPECT_EQ(BlurKernel(c.sigma).size(), c.n) << "sigma " << c.sigma;
}

TEST(ReferenceBlur, KernelIsGaussianAndStopsBelowOneTenth) {
  const std::vector<float> g = BlurKernel(4);
  EXPECT_EQ(g[0], 1.0f);
  for (size_t i = 0; i < g.size(); ++i) {
    EXPECT_NEAR(g[i], std::exp(-double(i * i) / 32.0), 1e-6);
    EXPECT_GE(g[i], 0.1f);
  }
  // The first weight left out must be below the limit, so the kernel is not cut early either: for
  // sigma 4, i = 8 gives 0.135 and i = 9 gives 0.080.
  EXPECT_LT(std::exp(-double(g.size() * g.size()) / 32.0), 0.1);
}

TEST(ReferenceBlur, WideKernelsAreNotCut) {
  // Radius 32 with "Blur" 1: past the old 100-entry table (half-width 49).
  EXPECT_EQ(BlurKernel(32).size(), 69u);
  // Absurd sigmas are held at the limit instead of running on.
  EXPECT_EQ(BlurKernel(1e30f).size(), static_cast<size_t>(kMaxBlurHalfWidth) + 1);
  // With an infinite sigma the Gaussian is 1 at every distance and never drops below 0.1, so only
  // the limit can end the kernel.
  EXPECT_EQ(BlurKernel(INFINITY).size(), static_cast<size_t>(kMaxBlurHalfWidth) + 1);
}

TEST(ReferenceBlur, NoBlurGivesTheSource) {
  const int w = 7, h = 5;
  const std::vector<uint8_t> src = Pattern(w, h);
  // At 0.3 the neighbour's weight is about 0.004, so only the centre is left. Zero, negative and
  // not-a-number sigmas must give the same exact copy.
  for (float sigma : {0.0f, 0.3f, -1.0f, NAN}) {
    const std::vector<float> out = Blur(src, w, h, sigma);
    for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(out[i], src[i]) << "sigma " << sigma << " at " << i;
  }
}

TEST(ReferenceBlur, MatchesTheDirectSumWithRepeatedBorders) {
  // Sizes around the vector block width, kernels wider than the picture included.
  const struct {
    int w, h;
    float sigma;
  } cases[] = {{7, 5, 1.0f}, {6, 5, 2.0f}, {9, 4, 4.0f}, {1, 1, 4.0f}, {3, 17, 16.0f}, {40, 2, 2.5f}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> src = Pattern(c.w, c.h);
    const std::vector<float> fast = Blur(src, c.w, c.h, c.sigma);
    const std::vector<float> slow = SlowBlur(src, c.w, c.h, c.sigma);
    // The tolerance leaves room for float rounding in the fast blur; the slow one adds up in
    // double.
    for (size_t i = 0; i < src.size(); ++i)
      ASSERT_NEAR(fast[i], slow[i], 2e-3) << c.w << "x" << c.h << " sigma " << c.sigma << " at " << i;
  }
}

TEST(ReferenceBlur, FlatStaysFlat) {
  const int w = 13, h = 9;
  std::vector<uint8_t> src(static_cast<size_t>(w) * h * 3);
  // Each channel has its own level, so a blur that mixed channels would fail here although the
  // picture is flat.
  for (size_t i = 0; i < src.size(); i += 3) {
    src[i] = 200;
    src[i + 1] = 17;
    src[i + 2] = 90;
  }
  const std::vector<float> out = Blur(src, w, h, 8);
  for (size_t i = 0; i < src.size(); ++i) ASSERT_NEAR(out[i], src[i], 1e-3) << i;
}

TEST(ReferenceBlur, StepBlursSymmetrically) {
  // Black in columns 0..9, 200 in columns 10..19: with the borders repeated the blurred
  // row is point-symmetric about the step, and each half stays within its own side.
  const int w = 20, h = 3;
  std::vector<uint8_t> src(static_cast<size_t>(w) * h * 3, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 10; x < w; ++x)
      for (int c = 0; c < 3; ++c) src[(static_cast<size_t>(y) * w + x) * 3 + c] = 200;
  // Sigma 2 reaches 4 columns. Column 9 gets 1.949 of the total weight 4.898 from the bright side,
  // about 79.6, and column 10 gets about 120.4; together they make 200.
  const std::vector<float> out = Blur(src, w, h, 2);
  for (int y = 0; y < h; ++y)
    for (int k = 0; k < 10; ++k) {
      const float left = out[(static_cast<size_t>(y) * w + 9 - k) * 3];
      const float right = out[(static_cast<size_t>(y) * w + 10 + k) * 3];
      EXPECT_NEAR(left + right, 200.0f, 1e-3) << "k " << k;
      EXPECT_LT(left, 100.0f);
    }
  EXPECT_NEAR(out[0], 0.0f, 1e-6);  // beyond the kernel's reach of the step
}

TEST(ReferenceBlur, HugeSigmaFinishes) {
  const int w = 5, h = 4;
  const std::vector<uint8_t> src = Pattern(w, h);
  const std::vector<float> out = Blur(src, w, h, INFINITY);
  // The range check also fails for not-a-number and for the -1 that Blur fills in beforehand.
  for (float v : out) EXPECT_TRUE(v >= 0.0f && v <= 255.0f);
}

}  // namespace

TEST(ReferenceBlur, EveryThreadCountGivesTheSameBits) {
  // Tall enough to be cut into blocks of rows; each block starts its own ring of rows.
  const int w = 31, h = 301;
  const std::vector<uint8_t> src = Pattern(w, h);
  for (float sigma : {1.0f, 4.0f}) {
    SetParallelThreads(1);
    const std::vector<float> one = Blur(src, w, h, sigma);
    for (int threads : {2, 3, 4}) {
      SetParallelThreads(threads);
      // Compares bytes, so even a difference in the last bit fails, where a tolerance would hide a
      // sum that depends on how the rows are split.
      EXPECT_EQ(0, std::memcmp(Blur(src, w, h, sigma).data(), one.data(), one.size() * sizeof(float)))
          << threads << " threads, sigma " << sigma;
    }
  }
  // The setting outlives the test, and without this line the last loop value, 4, would carry over
  // into later tests of the same process.
  SetParallelThreads(0);
}
