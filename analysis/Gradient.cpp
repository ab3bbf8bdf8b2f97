// Gradient of a float map: direction and magnitude per pixel.
#include <cmath>
#include <cstddef>

#include "analysis/ImageAnalysis.h"
#include "analysis/ParallelRows.h"

namespace {

struct FloatMap {
  const float* data;
  int w;
  double operator()(int x, int y) const { return data[static_cast<size_t>(y) * w + x]; }
};

// A flat spot has no direction: the magnitude is 0 only where gx and gy are both 0 (squares
// of float differences cannot underflow in double), so the quotients are 0 / 0, a quiet NaN,
// which the direction readers test for. No branch, so the interior loop can vectorise.
inline void Store(double gx, double gy, float* dx, float* dy, float* mag) {
  const double m = std::sqrt(gx * gx + gy * gy);
  *mag = static_cast<float>(m);
  *dx = static_cast<float>(gx / m);
  *dy = static_cast<float>(gy / m);
}

void StoreBorderPixel(int x, int y, const FloatMap& m, int h, float* dx, float* dy, float* mag) {
  double gx, gy;
  PixelGradientOf(x, y, m.w, h, m, gx, gy);
  const size_t i = static_cast<size_t>(y) * m.w + x;
  Store(gx, gy, dx + i, dy + i, mag + i);
}

// The interior pixels 1 .. w-2 of one row: Sobel in the same operation order as
// PixelGradientOf, so both give the same bits; branch-free so the compiler may vectorise it.
void SobelRow(const float* __restrict below, const float* __restrict row,
              const float* __restrict above, int w, float* __restrict dx, float* __restrict dy,
              float* __restrict mag) {
  for (int x = 1; x < w - 1; ++x) {
    const double gx = (double{below[x + 1]} + 2 * double{row[x + 1]} + double{above[x + 1]}) -
                      (double{below[x - 1]} + 2 * double{row[x - 1]} + double{above[x - 1]});
    const double gy = (double{above[x - 1]} + 2 * double{above[x]} + double{above[x + 1]}) -
                      (double{below[x - 1]} + 2 * double{below[x]} + double{below[x + 1]});
    Store(gx, gy, dx + x, dy + x, mag + x);
  }
}

}  // namespace

void PixelGradient(int x, int y, const float* map, int w, int h, float& gx, float& gy) {
  double dx, dy;
  PixelGradientOf(x, y, w, h, FloatMap{map, w}, dx, dy);
  gx = static_cast<float>(dx);
  gy = static_cast<float>(dy);
}

void ComputeGradient(float* directionX, float* directionY, float* magnitude, const float* map,
                     int w, int h) {
  if (w <= 0 || h <= 0) return;
  const FloatMap m{map, w};
  const size_t stride = static_cast<size_t>(w);
  ParallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      if (y == 0 || y == h - 1) {
        for (int x = 0; x < w; ++x) StoreBorderPixel(x, y, m, h, directionX, directionY, magnitude);
        continue;
      }
      StoreBorderPixel(0, y, m, h, directionX, directionY, magnitude);
      if (w > 1) StoreBorderPixel(w - 1, y, m, h, directionX, directionY, magnitude);
      const size_t row = y * stride;
      SobelRow(map + row - stride, map + row, map + row + stride, w, directionX + row,
               directionY + row, magnitude + row);
    }
  });
}
