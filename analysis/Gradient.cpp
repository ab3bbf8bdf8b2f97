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
struct StoreAll {
  float* dx;
  float* dy;
  float* mag;
  void operator()(size_t i, double gx, double gy) const {
    const double m = std::sqrt(gx * gx + gy * gy);
    mag[i] = static_cast<float>(m);
    dx[i] = static_cast<float>(gx / m);
    dy[i] = static_cast<float>(gy / m);
  }
};

struct StoreMagnitude {
  float* mag;
  void operator()(size_t i, double gx, double gy) const { mag[i] = static_cast<float>(std::sqrt(gx * gx + gy * gy)); }
};

// Every pixel's gradient, handed to store(index, gx, gy): the border pixels by
// PixelGradientOf, the interior by Sobel in the same operation order, so both give the
// same bits; the interior loop is branch-free so the compiler may vectorise it.
template <class Store>
void EachGradient(const float* map, int w, int h, const Store& store) {
  if (w <= 0 || h <= 0) return;
  const FloatMap m{map, w};
  const size_t stride = static_cast<size_t>(w);
  const auto border = [&](int x, int y) {
    double gx, gy;
    PixelGradientOf(x, y, w, h, m, gx, gy);
    store(static_cast<size_t>(y) * stride + x, gx, gy);
  };
  ParallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      if (y == 0 || y == h - 1) {
        for (int x = 0; x < w; ++x) border(x, y);
        continue;
      }
      border(0, y);
      if (w > 1) border(w - 1, y);
      const size_t row = y * stride;
      const float* __restrict below = map + row - stride;
      const float* __restrict middle = map + row;
      const float* __restrict above = map + row + stride;
      for (int x = 1; x < w - 1; ++x) {
        const double gx = (double{below[x + 1]} + 2 * double{middle[x + 1]} + double{above[x + 1]}) -
                          (double{below[x - 1]} + 2 * double{middle[x - 1]} + double{above[x - 1]});
        const double gy = (double{above[x - 1]} + 2 * double{above[x]} + double{above[x + 1]}) -
                          (double{below[x - 1]} + 2 * double{below[x]} + double{below[x + 1]});
        store(row + x, gx, gy);
      }
    }
  });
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
  EachGradient(map, w, h, StoreAll{directionX, directionY, magnitude});
}

void ComputeGradientMagnitude(float* magnitude, const float* map, int w, int h) {
  EachGradient(map, w, h, StoreMagnitude{magnitude});
}
