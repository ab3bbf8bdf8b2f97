/*
 * Converts points, lines and discs from picture coordinates to the snapped window corners and
 * depth planes used for filling. SureWinding works on the unsnapped rim and tells whether its
 * turning direction is certain to survive the snapping.
 */
#include "canvas/PrimitiveSetup.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "canvas/LineShape.h"

void PointPolygon(float x, float y, float size, double out[8]) {
  // Its edges fall at .375 / .875 for whole coordinates: never on a pixel centre.
  const float h = size * 0.5f;
  const double xy[8] = {WindowCoordinate(x - h), WindowCoordinate(y - h), WindowCoordinate(x + h),
                        WindowCoordinate(y - h), WindowCoordinate(x + h), WindowCoordinate(y + h),
                        WindowCoordinate(x - h), WindowCoordinate(y + h)};
  for (int i = 0; i < 8; ++i) out[i] = xy[i];
}

void LinePolygon(float x1, float y1, float x2, float y2, float width, double out[8]) {
  // The ends are only offset here; snapping waits until the corners are known, so the line's shape
  // is worked out from exact ends.
  LineParallelogram(WindowOffset(x1), WindowOffset(y1), WindowOffset(x2), WindowOffset(y2), width, out);
  for (int i = 0; i < 8; ++i) out[i] = SnapCoordinate(out[i]);
}

DepthPlane LineDepth(float x1, float y1, float z1, float x2, float y2, float z2) {
  const bool xMajor = XMajorLine(x1, y1, x2, y2);
  DepthPlane depth{WindowDepth(z1), 0, 0};
  const double d1 = WindowDepth(z1), d2 = WindowDepth(z2);
  const double a = xMajor ? WindowCoordinate(x1) : WindowCoordinate(y1);
  const double b = xMajor ? WindowCoordinate(x2) : WindowCoordinate(y2);
  // Depth varies along the major axis only. Depths 100 at x 10 and 300 at x 20 give slope 20 and
  // d0 -100, so x 15 gets 200. When both ends snap to one coordinate the division is impossible
  // and the first end's depth holds throughout.
  if (d1 != d2 && a != b) {
    const double slope = (d2 - d1) / (b - a);
    depth.d0 = d1 - slope * a;
    (xMajor ? depth.dx : depth.dy) = slope;
  }
  return depth;
}

void DiscVertices(float cx, float cy, const float* rim, uint32_t count, bool modest, double* out) {
  uint32_t i = 0;
#if defined(__SSE2__)
  // WindowCoordinate two vertices at a time.
  if (modest) {
    const __m128 centre = _mm_setr_ps(cx, cy, cx, cy), offset = _mm_set1_ps(0.375f);
    const __m128d scale = _mm_set1_pd(256.0), unscale = _mm_set1_pd(1.0 / 256.0);
    // A double this large has no fraction bits, so adding and subtracting it rounds to a whole
    // number. A sum of 10.3 becomes 10.675, scales to 2732.8, rounds to 2733 and ends as
    // 10.67578125. It fails for huge values, hence the modest flag.
    const __m128d round = _mm_set1_pd(6755399441055744.0);
    for (; i + 2 <= count; i += 2, out += 4) {
      const __m128 v = _mm_add_ps(_mm_add_ps(centre, _mm_loadu_ps(rim + 2 * i)), offset);
      const __m128d lo = _mm_mul_pd(_mm_cvtps_pd(v), scale);
      const __m128d hi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), scale);
      _mm_storeu_pd(out, _mm_mul_pd(_mm_sub_pd(_mm_add_pd(lo, round), round), unscale));
      _mm_storeu_pd(out + 2, _mm_mul_pd(_mm_sub_pd(_mm_add_pd(hi, round), round), unscale));
    }
  }
#else
  (void)modest;
#endif
  // Takes the odd last vertex, or all of them when the fast path did not run.
  for (; i < count; ++i) {
    *out++ = WindowCoordinate(cx + rim[2 * i]);
    *out++ = WindowCoordinate(cy + rim[2 * i + 1]);
  }
}

int8_t SureWinding(const float* rimXY, int n, bool closed) {
  double area2 = 0, perimeter = 0;
  const int count = closed ? n : n + 1;
  const auto vertex = [&](int i, double& x, double& y) {
    // An open rim is closed through the disc's centre, which is the origin because rim points are
    // offsets from it.
    if (!closed && i == n) {
      x = y = 0;
    } else {
      x = rimXY[2 * i];
      y = rimXY[2 * i + 1];
    }
  };
  for (int i = 0; i < count; ++i) {
    double x0, y0, x1, y1;
    vertex(i, x0, y0);
    vertex(i + 1 == count ? 0 : i + 1, x1, y1);
    area2 += x0 * y1 - x1 * y0;
    perimeter += std::hypot(x1 - x0, y1 - y0);
  }
  // Each vertex moves by up to 2^-6; the change in area is bounded by the perimeter times
  // the move, with room to spare.
  constexpr double kMove = 1.0 / 64;
  // A unit square has area2 2 against a bound of 0.5 and is sure; one of side 0.2 has 0.08 against
  // 0.1 and gives 0. Written as a negation so that NaN also gives 0.
  if (!(std::fabs(area2) > 8 * perimeter * kMove + 1e-9)) return 0;
  return area2 > 0 ? 1 : -1;
}
