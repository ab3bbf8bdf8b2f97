#include "paintly/StrokeTrace.h"

#include <cmath>

#include "analysis/ImageAnalysis.h"
#include "paint/Random.h"

void ReferenceGradient(int x, int y, const float* reference, int w, int h, float& gx, float& gy) {
  const auto luminance = [reference, w](int px, int py) {
    const float* c = reference + (static_cast<size_t>(py) * w + px) * 3;
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
  };
  double dx = 0, dy = 0;
  PixelGradientOf(x, y, w, h, luminance, dx, dy);
  gx = static_cast<float>(dx);
  gy = static_cast<float>(dy);
}

int TraceStroke(int col, int row, float radius, const PaintlyImages& im, const PaintlyParams& p,
                StrokePoint points[kMaxStrokePoints]) {
  const float z = RandomUnit();
  return TracePath(col, row, radius, im, p, z, points);
}

int TracePath(int col, int row, float radius, const PaintlyImages& im, const PaintlyParams& p, float z,
              StrokePoint points[kMaxStrokePoints]) {
  // The reference holds 0..255, so truncating it to int is always defined.
  const float* start = im.reference + im.Index(col, row);
  const int rs[3] = {static_cast<int>(start[0]), static_cast<int>(start[1]), static_cast<int>(start[2])};
  const uint8_t* canvas = im.painting + im.Index(col, row);
  const int cs[3] = {canvas[0], canvas[1], canvas[2]};

  points[0] = {static_cast<float>(col), static_cast<float>(row), z};
  int count = 1;
  float x = static_cast<float>(col), y = static_cast<float>(row);
  float lx = 0.0f, ly = 0.0f;
  if (p.maxStrokeLength < 1) return count;

  const float right = static_cast<float>(im.w - 1), top = static_cast<float>(im.h - 1);
  while (count < kMaxStrokePoints) {
    // (x, y) always lies inside the picture here, so the rounding cannot overflow.
    const int px = static_cast<int>(x + 0.5f), py = static_cast<int>(y + 0.5f);
    const float* ref = im.reference + im.Index(px, py);
    int canvasDiff = 0, strokeDiff = 0;
    for (int c = 0; c < 3; ++c) {
      const int rc = static_cast<int>(ref[c]);
      canvasDiff += (rc - cs[c]) * (rc - cs[c]);
      strokeDiff += (rc - rs[c]) * (rc - rs[c]);
    }
    if (count > p.minStrokeLength && canvasDiff < strokeDiff) break;

    float gx, gy;
    ReferenceGradient(px, py, im.reference, im.w, im.h, gx, gy);
    if (gx == 0.0f && gy == 0.0f) break;
    const float g = std::sqrt(gx * gx + gy * gy);
    float dx = -gy / g, dy = gx / g;
    if (dx * lx + dy * ly < 0.0f) {
      dx = -dx;
      dy = -dy;
    }
    dx = p.curvature * dx + (1.0f - p.curvature) * lx;
    dy = p.curvature * dy + (1.0f - p.curvature) * ly;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Zero, or from a bad curvature not a number or too large to measure (the points
    // would then pile up on the start).
    if (!(len > 0.0f) || !std::isfinite(len)) break;
    dx /= len;
    dy /= len;
    lx = dx;
    ly = dy;
    x += radius * dx;
    y += radius * dy;
    if (!(x >= 0.0f && x <= right && y >= 0.0f && y <= top)) break;  // NaN stops too
    points[count++] = {x, y, z};
    if (count > p.maxStrokeLength) break;
  }
  return count;
}
