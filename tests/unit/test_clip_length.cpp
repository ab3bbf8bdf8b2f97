#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "paint/ClipLength.h"

namespace {

// A black w x h edge image (RGB layout, row 0 at the bottom) with white pixels added.
struct EdgeImage {
  int w, h;
  std::vector<uint8_t> px;
  EdgeImage(int width, int height) : w(width), h(height), px(static_cast<size_t>(width) * height * 3, 0) {}
  EdgeImage& White(int x, int y) {
    for (int c = 0; c < 3; ++c) px[(static_cast<size_t>(y) * w + x) * 3 + c] = 255;
    return *this;
  }
  float Clip(int sx, int sy, float dx, float dy, float maximum) const {
    return ClipLength(sx, sy, dx, dy, maximum, px.data(), w, h);
  }
};

TEST(ClipLength, StopsOnThePixelWhereTheEdgeImageChanges) {
  EdgeImage img(30, 9);
  img.White(13, 4);
  EXPECT_FLOAT_EQ(img.Clip(10, 4, 1, 0, 10), 3.0f);   // reaches one pixel into the edge
  EXPECT_FLOAT_EQ(img.Clip(10, 4, -1, 0, 10), 10.0f);  // nothing to the left: the maximum
  EXPECT_FLOAT_EQ(img.Clip(10, 4, 1, 0, 2.9f), 2.0f);  // edge beyond E: ends at E
}

TEST(ClipLength, StartingOnWhiteStopsAtTheFirstBlackPixel) {
  EdgeImage img(12, 3);
  for (int x = 0; x < 6; ++x) img.White(x, 1);
  EXPECT_FLOAT_EQ(img.Clip(2, 1, 1, 0, 10), 4.0f);
}

TEST(ClipLength, OnlyTheFirstByteIsCompared) {
  EdgeImage img(10, 3);
  img.px[(1 * 10 + 5) * 3 + 1] = 255;  // green differs, red does not
  img.px[(1 * 10 + 7) * 3 + 0] = 1;
  EXPECT_FLOAT_EQ(img.Clip(2, 1, 1, 0, 20), 5.0f);
}

TEST(ClipLength, TheFirstPixelOutsideThePictureEndsTheWalk) {
  EdgeImage img(20, 10);
  EXPECT_FLOAT_EQ(img.Clip(19, 5, 1, 0, 5), 1.0f);
  EXPECT_FLOAT_EQ(img.Clip(0, 5, -1, 0, 5), 1.0f);
  EXPECT_FLOAT_EQ(img.Clip(3, 9, 0, 1, 5), 1.0f);
  EXPECT_FLOAT_EQ(img.Clip(3, 2, 0, -1, 5), 3.0f);  // (3, -1) is the first pixel outside
}

TEST(ClipLength, ZeroWhenTheEndPixelIsTheStart) {
  EdgeImage img(10, 10);
  EXPECT_EQ(img.Clip(5, 5, 1, 0, 0.5f), 0.0f);  // "Size" 1: 0.5 truncates to no step
  EXPECT_EQ(img.Clip(5, 5, 0.7f, 0.7f, 1.0f), 0.0f);
  EXPECT_EQ(img.Clip(5, 5, 0, 0, 8.0f), 0.0f);
}

TEST(ClipLength, ZeroForAStartOutsideThePicture) {
  EdgeImage img(10, 8);
  for (auto [x, y] : {std::pair{-1, 3}, {10, 3}, {4, -1}, {4, 8}, {-100000, -100000}})
    EXPECT_EQ(img.Clip(x, y, 1, 0, 5), 0.0f) << x << "," << y;
}

TEST(ClipLength, UnclippedDiagonalEndsAtTheEndPixel) {
  EdgeImage img(40, 40);
  const float d = static_cast<float>(std::sqrt(0.5));
  // E = (10 + 7, 10 + 7): a y-major walk (|ex| = |ey|) along the diagonal.
  EXPECT_FLOAT_EQ(img.Clip(10, 10, d, d, 10), static_cast<float>(std::sqrt(98.0)));
  EXPECT_FLOAT_EQ(img.Clip(10, 10, -d, -d, 10), static_cast<float>(std::sqrt(98.0)));
  EXPECT_FLOAT_EQ(img.Clip(20, 20, d, -d, 10), static_cast<float>(std::sqrt(98.0)));
}

TEST(ClipLength, ResultNeverExceedsTheMaximum) {
  EdgeImage img(40, 40);
  // A direction longer than 1 reaches E = (+10, 0) for a maximum of 5.
  EXPECT_FLOAT_EQ(img.Clip(10, 10, 2.0f, 0.0f, 5.0f), 5.0f);
  // E = (+9, +4) lies sqrt(97) away, within the maximum: returned as walked.
  EXPECT_FLOAT_EQ(img.Clip(10, 10, 0.9138f, 0.4061f, 10.0f), std::sqrt(97.0f));
}

// The Bresenham walk decides which pixels are tested: an edge pixel just off the
// ideal line must be missed, one on the walked path must stop the stroke.
TEST(ClipLength, FollowsTheBresenhamPathOfXAndYMajorWalks) {
  struct Case {
    float dx, dy, maximum;
    int edgeX, edgeY;  // relative to the start (10, 10)
    float expected;
  };
  // x-major, E = (+8, +4): d starts at 8 - 8 = 0, so y steps on the first step: path
  // (1,1) (2,1) (3,2) (4,2) (5,3) (6,3) (7,4) (8,4).
  // y-major, E = (+3, +9): d = 6 - 9 = -3: path (0,1) (1,2) (1,3) (1,4) (2,5) (2,6) ...
  const Case cases[] = {
      {0.8944272f, 0.4472136f, 8.95f, 1, 1, std::sqrt(2.0f)},
      {0.8944272f, 0.4472136f, 8.95f, 1, 0, std::sqrt(80.0f)},  // off the path: E reached
      {0.8944272f, 0.4472136f, 8.95f, 5, 3, std::sqrt(34.0f)},
      {0.8944272f, 0.4472136f, 8.95f, 5, 2, std::sqrt(80.0f)},
      {0.3162278f, 0.9486833f, 9.5f, 0, 1, 1.0f},
      {0.3162278f, 0.9486833f, 9.5f, 1, 1, std::sqrt(90.0f)},
      {0.3162278f, 0.9486833f, 9.5f, 1, 3, std::sqrt(10.0f)},
      {-0.3162278f, -0.9486833f, 9.5f, -1, -2, std::sqrt(5.0f)},
  };
  for (const Case& c : cases) {
    EdgeImage img(40, 40);
    img.White(10 + c.edgeX, 10 + c.edgeY);
    EXPECT_FLOAT_EQ(img.Clip(10, 10, c.dx, c.dy, c.maximum), c.expected)
        << "direction " << c.dx << "," << c.dy << " edge at +" << c.edgeX << ",+" << c.edgeY;
  }
}

TEST(ClipLength, OnePixelPicture) {
  EdgeImage img(1, 1);
  EXPECT_FLOAT_EQ(img.Clip(0, 0, 1, 0, 10), 1.0f);
  EXPECT_FLOAT_EQ(img.Clip(0, 0, 0, -1, 10), 1.0f);
  EXPECT_EQ(img.Clip(0, 0, 1, 0, 0.5f), 0.0f);
  EXPECT_EQ(img.Clip(1, 0, 1, 0, 10), 0.0f);
}

TEST(ClipLength, NonsenseInputsGiveZeroOrStayBounded) {
  EdgeImage img(16, 16);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(img.Clip(5, 5, nan, nan, 10), 0.0f);
  EXPECT_EQ(img.Clip(5, 5, 1, 0, nan), 0.0f);
  EXPECT_EQ(img.Clip(5, 5, 1, 0, -10), 0.0f);
  EXPECT_EQ(ClipLength(5, 5, 1, 0, 10, nullptr, 16, 16), 0.0f);
  // An endless reach walks to the border and stops there.
  EXPECT_FLOAT_EQ(img.Clip(5, 5, 1, 0, inf), 11.0f);
  EXPECT_FLOAT_EQ(img.Clip(5, 5, 1, 0, 1e30f), 11.0f);
}

}  // namespace
