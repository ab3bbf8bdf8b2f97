#include "canvas/Raster.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
constexpr uint32_t kFarDepth = 0xffffff;

// a * b / 255, rounded, the way 8-bit blending computes it.
inline uint32_t MulNorm(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// Row index range [first, last) of pixel centres j + 0.5 in [lo, hi), within [0, limit).
inline void CentreRange(double lo, double hi, int begin, int end, int& first, int& last) {
  double f = std::ceil(lo - 0.5), l = std::ceil(hi - 0.5);
  f = std::max(f, static_cast<double>(begin));
  l = std::min(l, static_cast<double>(end));
  if (!(f < l)) {
    first = last = begin;
    return;
  }
  first = static_cast<int>(f);
  last = static_cast<int>(l);
}

struct Span {
  double left, right;  // centres c with left <= c < right
};

template <bool kOpaque, bool kDepth, bool kConstDepth>
void FillSpan(const RasterTarget& t, const RasterPrimitive& p, int row, int x0, int x1, uint32_t constDepth) {
  uint8_t* px = t.rgb + (static_cast<size_t>(row) * t.width + x0) * 3;
  uint32_t* dp = kDepth ? t.depth + static_cast<size_t>(row) * t.width + x0 : nullptr;
  const uint32_t r = p.rgba[0], g = p.rgba[1], b = p.rgba[2], a = p.rgba[3], ia = 255 - a;
  const uint32_t sr = MulNorm(r, a), sg = MulNorm(g, a), sb = MulNorm(b, a);
  const double yc = row + 0.5;
  for (int x = x0; x < x1; ++x, px += 3) {
    if (kDepth) {
      uint32_t d = constDepth;
      if (!kConstDepth) d = QuantizeDepth(p.depth.d0 + p.depth.dx * (x + 0.5) + p.depth.dy * yc);
      if (!(d < *dp)) {
        ++dp;
        continue;
      }
      *dp++ = d;
    }
    if (kOpaque) {
      px[0] = static_cast<uint8_t>(r);
      px[1] = static_cast<uint8_t>(g);
      px[2] = static_cast<uint8_t>(b);
    } else {
      px[0] = static_cast<uint8_t>(std::min<uint32_t>(255, sr + MulNorm(px[0], ia)));
      px[1] = static_cast<uint8_t>(std::min<uint32_t>(255, sg + MulNorm(px[1], ia)));
      px[2] = static_cast<uint8_t>(std::min<uint32_t>(255, sb + MulNorm(px[2], ia)));
    }
  }
}

using SpanFiller = void (*)(const RasterTarget&, const RasterPrimitive&, int, int, int, uint32_t);

SpanFiller ChooseFiller(const RasterPrimitive& p, bool depth) {
  const bool opaque = p.rgba[3] == 255;
  const bool constant = p.depth.Constant();
  if (!depth) return opaque ? FillSpan<true, false, true> : FillSpan<false, false, true>;
  if (constant) return opaque ? FillSpan<true, true, true> : FillSpan<false, true, true>;
  return opaque ? FillSpan<true, true, false> : FillSpan<false, true, false>;
}
}  // namespace

uint32_t QuantizeDepth(double d) {
  if (!(d > 0.0)) return 0;
  if (d >= 1.0) return kFarDepth;
  return static_cast<uint32_t>(d * kFarDepth + 0.5);
}

void FillPolygon(const RasterTarget& t, const RasterPrimitive& p) {
  const int n = p.count;
  if (n < 3 || !t.rgb) return;
  const double* v = p.xy;
  double area2 = 0, xmin = v[0], xmax = v[0], ymin = v[1], ymax = v[1];
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    area2 += v[2 * i] * v[2 * j + 1] - v[2 * j] * v[2 * i + 1];
    xmin = std::min(xmin, v[2 * i]);
    xmax = std::max(xmax, v[2 * i]);
    ymin = std::min(ymin, v[2 * i + 1]);
    ymax = std::max(ymax, v[2 * i + 1]);
  }
  if (!(area2 != 0.0) || !std::isfinite(area2)) return;  // no area, or not a number
  int rowFirst, rowLast;
  CentreRange(ymin, ymax, t.rowBegin, t.rowEnd, rowFirst, rowLast);
  if (rowFirst >= rowLast) return;

  // Spans for the band's rows; small polygons use the stack.
  constexpr int kLocalRows = 256;
  Span local[kLocalRows];
  const int rows = rowLast - rowFirst;
  Span* spans = local;
  std::unique_ptr<Span[]> heap;
  if (rows > kLocalRows) {
    heap.reset(new Span[rows]);
    spans = heap.get();
  }
  // The bounding box keeps a row that lost an edge to rounding finite.
  for (int r = 0; r < rows; ++r) spans[r] = {xmin, xmax};

  // Walking counter-clockwise (y up), an edge going up bounds the right side and one
  // going down the left; clockwise, the other way round.
  const bool ccw = area2 > 0;
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    const double x0 = v[2 * i], y0 = v[2 * i + 1], x1 = v[2 * j], y1 = v[2 * j + 1];
    if (y0 == y1) continue;
    const bool up = y1 > y0;
    const bool rightSide = up == ccw;
    int first, last;
    CentreRange(std::min(y0, y1), std::max(y0, y1), rowFirst, rowLast, first, last);
    const double dx = x1 - x0, dy = y1 - y0, slope = dx / dy;
    for (int row = first; row < last; ++row) {
      const double t = (row + 0.5) - y0;
      double x = x0 + t * slope;
      // Near a pixel centre the rounding of the slope could move the crossing across it:
      // there the exact quotient decides (a crossing exactly on a centre stays exact).
      const double f = x - std::floor(x);
      if (std::fabs(f - 0.5) < 1e-7) x = x0 + t * dx / dy;
      Span& s = spans[row - rowFirst];
      if (rightSide)
        s.right = std::min(s.right, x);
      else
        s.left = std::max(s.left, x);
    }
  }

  const bool depth = p.depthTest && t.depth;
  const SpanFiller fill = ChooseFiller(p, depth);
  const uint32_t constDepth = QuantizeDepth(p.depth.d0);
  for (int r = 0; r < rows; ++r) {
    int x0, x1;
    CentreRange(spans[r].left, spans[r].right, 0, t.width, x0, x1);
    if (x0 < x1) fill(t, p, rowFirst + r, x0, x1, constDepth);
  }
}
