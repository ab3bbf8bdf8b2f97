/*
 * Walks pixel by pixel along the longer axis and turns the stopping pixel into a length. Each
 * round moves first and tests afterwards, so the pixel that ends the walk, even one just outside
 * the picture, counts in the length.
 */
#include "paint/ClipLength.h"

#include <cmath>
#include <cstdlib>

namespace {
// dx * maximum truncated toward zero, in 64 bits so the Bresenham sums cannot overflow;
// a huge or infinite reach is clamped, the walk leaves the picture long before.
long long Reach(float d, float maximum) {
  const float v = d * maximum;
  // NaN would pass both limit tests below and reach the integer cast, which is undefined for it.
  if (!(v == v)) return 0;
  constexpr float kLimit = 1e15f;
  if (v > kLimit) return static_cast<long long>(kLimit);
  if (v < -kLimit) return -static_cast<long long>(kLimit);
  return static_cast<long long>(v);
}
}  // namespace

float ClipLength(int sx, int sy, float dx, float dy, float maximum, const uint8_t* image, int width, int height) {
  if (!image || !(maximum > 0.0f)) return 0.0f;
  if (sx < 0 || sx >= width || sy < 0 || sy >= height) return 0.0f;
  const long long ex = Reach(dx, maximum), ey = Reach(dy, maximum);
  if (ex == 0 && ey == 0) return 0.0f;

  auto firstByte = [&](long long x, long long y) { return image[3 * (y * width + x)]; };
  const uint8_t start = firstByte(sx, sy);
  const long long endX = sx + ex, endY = sy + ey;
  const int stepX = ex >= 0 ? 1 : -1, stepY = ey >= 0 ? 1 : -1;
  const long long ax = 2 * std::llabs(ex), ay = 2 * std::llabs(ey);
  long long x = sx, y = sy;
  const bool xMajor = ax > ay;
  // A reach of (4, 2) gives ax = 8, ay = 4 and d = 0, and the walk visits offsets (1,1), (2,1),
  // (3,2), (4,2).
  long long d = xMajor ? ay - ax / 2 : ax - ay / 2;
  for (;;) {
    if (xMajor) {
      if (d >= 0) {
        y += stepY;
        d -= ax;
      }
      x += stepX;
      d += ay;
    } else {
      if (d >= 0) {
        x += stepX;
        d -= ay;
      }
      y += stepY;
      d += ax;
    }
    // Bounds first: the next test reads the image at (x, y).
    if (x < 0 || x >= width || y < 0 || y >= height) break;
    if (firstByte(x, y) != start) break;
    if (xMajor ? x == endX : y == endY) break;
  }
  const double r = std::sqrt(static_cast<double>((x - sx) * (x - sx) + (y - sy) * (y - sy)));
  // A direction longer than 1 overshoots: dx = 2 with maximum 5 may walk 10 pixels, yet 5 is
  // returned.
  return r <= maximum ? static_cast<float>(r) : maximum;
}
