#include "canvas/Raster.h"

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr uint32_t kFarDepth = 0xffffff;

// a * b / 255, rounded, the way 8-bit blending computes it.
inline uint32_t MulNorm(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

// v rounded up, for |v| < 2^31, without a library call: truncation goes toward zero,
// which is the floor above 0 and the ceiling below it.
inline int Ceil(double v) {
  const int i = static_cast<int>(v);
  return i + (i < v);
}

// Index range [first, last) of pixel centres i + 0.5 in [lo, hi), within [begin, end).
inline void CentreRange(double lo, double hi, int begin, int end, int& first, int& last) {
  lo -= 0.5;
  hi -= 0.5;
  first = !(lo > begin) ? begin : lo >= end ? end : Ceil(lo);
  last = !(hi < end) ? end : hi <= begin ? begin : Ceil(hi);
  if (first >= last) first = last = begin;
}

struct Span {
  double left, right;  // centres c with left <= c < right
};

// The colour and depth work of one primitive, set up once.
template <bool kOpaque, bool kDepth, bool kConstDepth>
struct SpanFill {
  const RasterTarget& t;
  const RasterPrimitive& p;
  uint32_t r, g, b, ia, sr, sg, sb, constDepth;

  SpanFill(const RasterTarget& target, const RasterPrimitive& prim) : t(target), p(prim) {
    r = p.rgba[0];
    g = p.rgba[1];
    b = p.rgba[2];
    const uint32_t a = p.rgba[3];
    ia = 255 - a;
    sr = MulNorm(r, a);
    sg = MulNorm(g, a);
    sb = MulNorm(b, a);
    constDepth = QuantizeDepth(p.depth.d0);
  }

  // The colour work, copied into locals so the byte stores (which may alias anything) do
  // not force reloads.
  struct Colour {
    uint32_t r, g, b, ia, sr, sg, sb;
    // One fragment that passed the depth test, or needs none.
    inline void Paint(uint8_t* px) const {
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
  };

  void operator()(int row, int x0, int x1) const {
    const Colour colour{r, g, b, ia, sr, sg, sb};
    const uint32_t constDepth = this->constDepth;
    uint8_t* px = t.rgb + (static_cast<size_t>(row) * t.width + x0) * 3;
    uint32_t* dp = kDepth ? t.depth + static_cast<size_t>(row) * t.width + x0 : nullptr;
    const double yc = row + 0.5;
    const DepthPlane depth = p.depth;
    int x = x0;
#if defined(__SSE2__)
    if (kDepth && kConstDepth) {
      // Four depths at a time: where a stroke's disc overlaps the one before it, whole
      // groups fail (or pass) together, so most groups need no per-pixel decision.
      // Depths are below 2^24, so the signed compare is exact.
      const __m128i d4 = _mm_set1_epi32(static_cast<int>(constDepth));
      for (; x + 4 <= x1; x += 4, px += 12, dp += 4) {
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
        const int pass = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(old, d4)));
        if (pass == 0) continue;
        if (pass == 15) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), d4);
          for (int k = 0; k < 4; ++k) colour.Paint(px + 3 * k);
          continue;
        }
        for (int k = 0; k < 4; ++k)
          if (pass & (1 << k)) {
            dp[k] = constDepth;
            colour.Paint(px + 3 * k);
          }
      }
    }
#endif
    for (; x < x1; ++x, px += 3) {
      if (kDepth) {
        uint32_t d = constDepth;
        if (!kConstDepth) d = QuantizeDepth(depth.d0 + depth.dx * (x + 0.5) + depth.dy * yc);
        if (!(d < *dp)) {
          ++dp;
          continue;
        }
        *dp++ = d;
      }
      colour.Paint(px);
    }
  }
};

// Rows of a polygon the stack holds spans for.
constexpr int kLocalRows = 256;
// Polygons up to this many rows have their rows fetched ahead (a small disc's few lines).
constexpr int kPrefetchRows = 16;
// Vertices a small polygon may have (a disc has at most 25).
constexpr int kMaxSmallVertices = 64;

// Whether a polygon is small enough for ScanSmall: within 2^20 pixels of the origin and
// less than kLocalRows high, every quantity there is an integer below 2^53, exact in a
// double, and no quotient lies close enough to a whole number to round onto it.
inline bool SmallPolygon(const RasterPrimitive& p) {
  constexpr double kLimit = 1 << 20;
  return p.count <= kMaxSmallVertices && p.xmin > -kLimit && p.xmax < kLimit && p.ymin > -kLimit &&
         p.ymax < kLimit && p.ymax - p.ymin < kLocalRows;
}

// ceil(v) for |v| < 2^21 where v is a whole number or at least 2^-24 from one (a quotient
// of whole numbers below 2^24): 2^21 - v is then rounded without crossing a whole
// number, and truncating that positive value is its floor. Shorter than Ceil's compare.
inline int CeilNear(double v) {
  constexpr double kBias = 1 << 21;
  return (1 << 21) - static_cast<int>(kBias - v);
}

// The same coverage as the general scan below, in exact arithmetic on 1/256 units: an
// edge's bound on row r is ceil((X(Yc) - 128) / 256) for the row centre Yc = 256 r + 128,
// the first pixel whose centre is not left of the crossing. Vertices become whole numbers
// of 1/256 pixels, so the rows an edge reaches cost integer steps, and each bound is a
// quotient of whole numbers, so a centre exactly on an edge is decided exactly.
template <class Fill>
void ScanSmall(const RasterTarget& t, const RasterPrimitive& p, int rowFirst, int rowLast, const Fill& fill) {
  const int rows = rowLast - rowFirst;
  int left[kLocalRows], right[kLocalRows];
  // Rows start from the bounding box, as in the general scan, so both cover the same
  // pixels even for a polygon that snapping left not quite convex.
  const int boxLeft = CeilNear(p.xmin - 0.5), boxRight = CeilNear(p.xmax - 0.5);
  // The fill waits on memory: ask for the rows' colour and depth now, so they arrive
  // while the edges are worked out.
  if (rows <= kPrefetchRows) {
    const int x = std::min(std::max(boxLeft, 0), t.width - 1);
    for (int r = rowFirst; r < rowLast; ++r) {
      const size_t i = static_cast<size_t>(r) * t.width + x;
      __builtin_prefetch(t.rgb + 3 * i, 1);
      if (t.depth) __builtin_prefetch(t.depth + i, 1);
    }
  }
  for (int r = 0; r < rows; ++r) {
    left[r] = boxLeft;
    right[r] = boxRight;
  }
  const double* v = p.xy;
  const int n = p.count;
  // Within 2^20 pixels every vertex is below 2^28 units; snapped, each is whole.
  int vx[kMaxSmallVertices], vy[kMaxSmallVertices];
  for (int i = 0; i < n; ++i) {
    vx[i] = static_cast<int>(v[2 * i] * 256);
    vy[i] = static_cast<int>(v[2 * i + 1] * 256);
  }
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    const int y0 = vy[i], y1 = vy[j];
    if (y0 == y1) continue;
    const bool up = y1 > y0;
    const int xa = up ? vx[i] : vx[j], ya = up ? y0 : y1;
    const int xb = up ? vx[j] : vx[i], yb = up ? y1 : y0;
    // Rows whose centre is in [ya, yb): ceil((y - 128) / 256), as a floor by shifting.
    const int first = std::max(rowFirst, (ya + 127) >> 8), last = std::min(rowLast, (yb + 127) >> 8);
    if (first >= last) continue;
    const double dx = static_cast<double>(xb) - xa, dy = static_cast<double>(yb) - ya;
    const double den = 256 * dy, step = 256 * dx;
    double num = (static_cast<double>(xa) - 128) * dy + ((256.0 * first + 128) - ya) * dx;
    if (up == p.counterClockwise) {
      for (int r = first - rowFirst; r < last - rowFirst; ++r, num += step)
        right[r] = std::min(right[r], CeilNear(num / den));
    } else {
      for (int r = first - rowFirst; r < last - rowFirst; ++r, num += step)
        left[r] = std::max(left[r], CeilNear(num / den));
    }
  }
  for (int r = 0; r < rows; ++r) {
    const int x0 = std::min(std::max(left[r], 0), t.width), x1 = std::min(std::max(right[r], 0), t.width);
    if (x0 < x1) fill(rowFirst + r, x0, x1);
  }
}

template <class Fill>
void Scan(const RasterTarget& t, const RasterPrimitive& p, const Fill& fill) {
  if (SmallPolygon(p)) {
    // CentreRange's rows, the bounds being snapped and near the origin.
    const int rowFirst = std::max(t.rowBegin, CeilNear(p.ymin - 0.5));
    const int rowLast = std::min(t.rowEnd, CeilNear(p.ymax - 0.5));
    if (rowFirst < rowLast) ScanSmall(t, p, rowFirst, rowLast, fill);
    return;
  }
  int rowFirst, rowLast;
  CentreRange(p.ymin, p.ymax, t.rowBegin, t.rowEnd, rowFirst, rowLast);
  if (rowFirst >= rowLast) return;
  const int rows = rowLast - rowFirst;

  // Spans for the band's rows; up to kLocalRows of them on the stack.
  Span local[kLocalRows];
  Span* spans = local;
  std::unique_ptr<Span[]> heap;
  if (rows > kLocalRows) {
    heap.reset(new Span[rows]);
    spans = heap.get();
  }
  // The bounding box keeps a row that lost an edge to rounding finite.
  for (int r = 0; r < rows; ++r) spans[r] = {p.xmin, p.xmax};

  // Walking counter-clockwise (y up), an edge going up bounds the right side and one
  // going down the left; clockwise, the other way round.
  const double* v = p.xy;
  const int n = p.count;
  for (int i = 0; i < n; ++i) {
    const int j = i + 1 == n ? 0 : i + 1;
    const double x0 = v[2 * i], y0 = v[2 * i + 1], x1 = v[2 * j], y1 = v[2 * j + 1];
    if (y0 == y1) continue;
    const bool up = y1 > y0;
    int first, last;
    CentreRange(up ? y0 : y1, up ? y1 : y0, rowFirst, rowLast, first, last);
    if (first >= last) continue;
    const bool rightSide = up == p.counterClockwise;
    const double dx = x1 - x0, dy = y1 - y0, slope = dx / dy;
    for (int row = first; row < last; ++row) {
      const double t0 = (row + 0.5) - y0;
      double x = x0 + t0 * slope;
      // Near a pixel centre the rounding of the slope could move the crossing across it:
      // there the exact quotient decides (a crossing exactly on a centre stays exact).
      const double f = x - std::floor(x);
      if (std::fabs(f - 0.5) < 1e-7) x = x0 + t0 * dx / dy;
      Span& s = spans[row - rowFirst];
      if (rightSide)
        s.right = std::min(s.right, x);
      else
        s.left = std::max(s.left, x);
    }
  }
  for (int r = 0; r < rows; ++r) {
    int x0, x1;
    CentreRange(spans[r].left, spans[r].right, 0, t.width, x0, x1);
    if (x0 < x1) fill(rowFirst + r, x0, x1);
  }
}

template <bool kOpaque, bool kDepth, bool kConstDepth>
void ScanWith(const RasterTarget& t, const RasterPrimitive& p) {
  Scan(t, p, SpanFill<kOpaque, kDepth, kConstDepth>(t, p));
}

// The height of a polygon just filled, where its colour landed: every covered pixel, or
// with the depth test those now holding the polygon's depth.
struct SpanHeight {
  const RasterTarget& t;
  const RasterPrimitive& p;
  uint16_t value;
  void operator()(int row, int x0, int x1) const {
    const size_t at = static_cast<size_t>(row) * t.width;
    const bool tested = p.depthTest && t.depth;
    const double yc = row + 0.5;
    for (int x = x0; x < x1; ++x) {
      if (tested && t.depth[at + x] != QuantizeDepth(p.depth.d0 + p.depth.dx * (x + 0.5) + p.depth.dy * yc)) continue;
      t.heights[at + x] = value;
    }
  }
};
}  // namespace

void FillPolygonHeight(const RasterTarget& t, const RasterPrimitive& p, uint16_t value) {
  if (!t.heights || p.count < 3) return;
  Scan(t, p, SpanHeight{t, p, value});
}

uint32_t QuantizeDepth(double d) {
  if (!(d > 0.0)) return 0;
  if (d >= 1.0) return kFarDepth;
  return static_cast<uint32_t>(d * kFarDepth + 0.5);
}

bool PreparePolygon(RasterPrimitive& p) {
  const int n = p.count;
  if (n < 3) return false;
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
  if (!(area2 != 0.0) || !std::isfinite(area2) || !std::isfinite(xmin + xmax + ymin + ymax)) return false;
  p.xmin = xmin;
  p.xmax = xmax;
  p.ymin = ymin;
  p.ymax = ymax;
  p.counterClockwise = area2 > 0;
  return true;
}

void FillPolygon(const RasterTarget& t, const RasterPrimitive& p) {
  if (!t.rgb || p.count < 3) return;
  const bool opaque = p.rgba[3] == 255;
  if (!(p.depthTest && t.depth)) {
    if (opaque)
      ScanWith<true, false, true>(t, p);
    else
      ScanWith<false, false, true>(t, p);
  } else if (p.depth.Constant()) {
    if (opaque)
      ScanWith<true, true, true>(t, p);
    else
      ScanWith<false, true, true>(t, p);
  } else if (opaque) {
    ScanWith<true, true, false>(t, p);
  } else {
    ScanWith<false, true, false>(t, p);
  }
}
