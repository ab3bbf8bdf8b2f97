#include "canvas/SurfaceFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "canvas/PrimitiveSetup.h"
#include "relief/HeightField.h"
#include "relief/StrokeTexture.h"

namespace {
// Half a pixel's diagonal: a pixel whose centre is further than this from the rim is wholly
// inside or outside.
constexpr double kHalfDiagonal = 0.7071067811865476;

// asin on [-1, 1] within 2e-8 (Abramowitz and Stegun 4.4.46), far cheaper than the library's.
double Asin(double x) {
  const double a = std::fabs(x);
  const double p = 1.5707963050 + a * (-0.2145988016 + a * (0.0889789874 + a * (-0.0501743046 + a * (0.0308918810 + a * (-0.0170881256 + a * (0.0066700901 + a * -0.0012624911))))));
  const double v = 1.5707963267948966 - std::sqrt(1.0 - a) * p;
  return x < 0 ? -v : v;
}

// The integral of sqrt(r^2 - x^2).
double HalfChordIntegral(double x, double r) {
  const double t = std::min(std::max(x / r, -1.0), 1.0);
  return 0.5 * (x * std::sqrt(std::max(0.0, r * r - x * x)) + r * r * Asin(t));
}

// Area of the circle of radius r at the origin inside [x0, x1] x [y0, y1].
double CircleBoxArea(double x0, double x1, double y0, double y1, double r) {
  x0 = std::max(x0, -r);
  x1 = std::min(x1, r);
  if (!(x0 < x1) || !(y0 < y1)) return 0;
  // Where the chord's ends cross y0 or y1 the integrand changes form.
  double cuts[6];
  int n = 0;
  cuts[n++] = x0;
  for (double y : {y0, y1})
    if (std::fabs(y) < r) {
      const double b = std::sqrt(r * r - y * y);
      for (double c : {-b, b})
        if (c > x0 && c < x1) cuts[n++] = c;
    }
  cuts[n++] = x1;
  for (int i = 1; i < n; ++i)  // a handful: insertion
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  double area = 0;
  for (int i = 0; i + 1 < n; ++i) {
    const double a = cuts[i], b = cuts[i + 1];
    if (!(b > a)) continue;
    const double m = 0.5 * (a + b), s = std::sqrt(std::max(0.0, r * r - m * m));
    if (std::min(y1, s) <= std::max(y0, -s)) continue;
    const double chord = HalfChordIntegral(b, r) - HalfChordIntegral(a, r);
    const double top = y1 <= s ? y1 * (b - a) : chord;
    const double bottom = y0 >= -s ? y0 * (b - a) : -chord;
    area += top - bottom;
  }
  return std::min(1.0, std::max(0.0, area));
}

// floor and ceil to int without a library call (the build targets plain SSE2); values far
// outside any picture are held at +-2^30 first, so the conversion cannot overflow.
inline double Held(double v) { return v < -1073741824.0 ? -1073741824.0 : v > 1073741824.0 ? 1073741824.0 : v; }
inline int FloorInt(double v) {
  v = Held(v);
  const int i = static_cast<int>(v);
  return i - (v < i);
}
inline int CeilInt(double v) {
  v = Held(v);
  const int i = static_cast<int>(v);
  return i + (v > i);
}

uint32_t Bits(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// A pixel's coverage by a circle of one radius, by its centre's distance from the circle's
// centre and the slope of that offset (folded into 0..1 by symmetry), interpolated in a
// table of exact areas: within 2e-4 of the exact area, a tenth of a colour level.
class AreaTable {
 public:
  static constexpr int kD = 64, kT = 32;
  explicit AreaTable(double r) : r_(r), lo_(r - kHalfDiagonal), step_(2 * kHalfDiagonal / kD) {
    for (int i = 0; i <= kD; ++i)
      for (int j = 0; j <= kT; ++j) {
        const double d = lo_ + i * step_, angle = std::atan(static_cast<double>(j) / kT);
        const double x = d * std::cos(angle), y = d * std::sin(angle);
        table_[i][j] = static_cast<float>(CircleBoxArea(x - 0.5, x + 0.5, y - 0.5, y + 0.5, r));
      }
  }
  double radius() const { return r_; }
  // (dx, dy): the pixel centre from the circle's centre, d2 its squared length, in the ring.
  float Cover(double dx, double dy, double d2) const {
    double ax = std::fabs(dx), ay = std::fabs(dy);
    if (ay > ax) std::swap(ax, ay);
    const double u = std::min(std::max((std::sqrt(d2) - lo_) / step_, 0.0), static_cast<double>(kD));
    const double v = ax > 0 ? ay / ax * kT : 0.0;
    const int i = std::min(kD - 1, static_cast<int>(u)), j = std::min(kT - 1, static_cast<int>(v));
    const float fu = static_cast<float>(u - i), fv = static_cast<float>(v - j);
    const float a = table_[i][j] + (table_[i][j + 1] - table_[i][j]) * fv;
    const float b = table_[i + 1][j] + (table_[i + 1][j + 1] - table_[i + 1][j]) * fv;
    return a + (b - a) * fu;
  }

 private:
  double r_, lo_, step_;
  float table_[kD + 1][kT + 1];
};

// The tables of the last few radii a thread filled (Paintly's layers use a few radii).
const AreaTable* TableFor(double r) {
  constexpr int kKept = 4;
  thread_local std::unique_ptr<AreaTable> kept[kKept];
  thread_local int next = 0;
  for (const std::unique_ptr<AreaTable>& t : kept)
    if (t && t->radius() == r) return t.get();
  kept[next].reset(new AreaTable(r));
  const AreaTable* made = kept[next].get();
  next = (next + 1) % kKept;
  return made;
}

struct Scratch {
  std::vector<float> cover, nearest2;
  std::vector<uint32_t> nearest;
  std::vector<float> along, tx, ty;
  std::vector<int> rowLo, rowHi;
};
}  // namespace

double CirclePixelArea(double cx, double cy, double r, int x, int y) {
  return CircleBoxArea(x - cx, x + 1 - cx, y - cy, y + 1 - cy, r);
}

FilledBox FillSurfaceDiscs(const RasterTarget& t, uint16_t* heights, const SurfaceDiscs& d) {
  FilledBox filled;
  const double r = d.radius;
  if (d.count == 0 || !(r > 0.0) || !std::isfinite(r) || !t.rgb) return filled;
  const bool soft = d.look.softEdges;
  const double reach = r + (soft ? kHalfDiagonal : 0.5) + 1;

  thread_local Scratch scratch;
  Scratch& sc = scratch;
  const uint32_t n = d.count;
  sc.along.resize(n);
  sc.tx.resize(n);
  sc.ty.resize(n);
  // The spine: the distance along it at each centre, and its direction there.
  double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  float s = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const float x = d.centres[2 * k], y = d.centres[2 * k + 1];
    if (k > 0) s += std::hypot(x - d.centres[2 * k - 2], y - d.centres[2 * k - 1]);
    sc.along[k] = s;
    const uint32_t a = k > 0 ? k - 1 : 0, b = k + 1 < n ? k + 1 : n - 1;
    float dx = d.centres[2 * b] - d.centres[2 * a], dy = d.centres[2 * b + 1] - d.centres[2 * a + 1];
    const float len = std::hypot(dx, dy);
    if (len > 1e-6f) {
      dx /= len;
      dy /= len;
    } else {  // a lone dab: a direction of its own
      const float angle = (MixSeed(Bits(x), Bits(y)) >> 8) * (6.2831853f / 16777216.0f);
      dx = std::cos(angle);
      dy = std::sin(angle);
    }
    sc.tx[k] = dx;
    sc.ty[k] = dy;
    xmin = std::min(xmin, static_cast<double>(WindowOffset(x)));
    xmax = std::max(xmax, static_cast<double>(WindowOffset(x)));
    ymin = std::min(ymin, static_cast<double>(WindowOffset(y)));
    ymax = std::max(ymax, static_cast<double>(WindowOffset(y)));
  }
  const int bx0 = static_cast<int>(std::max(0.0, std::floor(xmin - reach)));
  const int bx1 = static_cast<int>(std::min(static_cast<double>(t.width), std::ceil(xmax + reach)));
  const int by0 = static_cast<int>(std::max(static_cast<double>(std::max(t.rowBegin, 0)), std::floor(ymin - reach)));
  const int by1 = static_cast<int>(std::min(static_cast<double>(std::min(t.rowEnd, t.height)), std::ceil(ymax + reach)));
  if (bx0 >= bx1 || by0 >= by1) return filled;
  const int bw = bx1 - bx0, bh = by1 - by0;
  const size_t area = static_cast<size_t>(bw) * bh;
  if (sc.cover.size() < area) {
    sc.cover.resize(area);
    sc.nearest2.resize(area);
    sc.nearest.resize(area);
  }
  // Each row's span of pixels some disc reaches: a long stroke's box is mostly empty.
  sc.rowLo.assign(bh, bx1);
  sc.rowHi.assign(bh, bx0);
  const double inner = r > kHalfDiagonal ? (r - kHalfDiagonal) * (r - kHalfDiagonal) : -1.0;
  const double outer = soft ? (r + kHalfDiagonal) * (r + kHalfDiagonal) : r * r;
  const auto rowsOf = [&](double cy, int& y0, int& y1) {
    y0 = std::max(by0, FloorInt(cy - r - 1));
    y1 = std::min(by1, CeilInt(cy + r + 1));
  };
  // The pixels of row y whose centres lie within the outer reach of (cx, cy) (the test in
  // the fill below decides a centre rounding puts on the line).
  const auto spanOf = [&](double cx, double dy, int& x0, int& x1) {
    const double half = std::sqrt(outer - dy * dy);
    x0 = std::max(bx0, FloorInt(cx - half - 0.5) + 1);
    x1 = std::min(bx1, CeilInt(cx + half - 0.5));
  };
  for (uint32_t k = 0; k < n; ++k) {
    const double cx = WindowOffset(d.centres[2 * k]), cy = WindowOffset(d.centres[2 * k + 1]);
    int y0, y1;
    rowsOf(cy, y0, y1);
    for (int y = y0; y < y1; ++y) {
      const double dy = y + 0.5 - cy;
      if (!(dy * dy < outer)) continue;
      int x0, x1;
      spanOf(cx, dy, x0, x1);
      sc.rowLo[y - by0] = std::min(sc.rowLo[y - by0], x0);
      sc.rowHi[y - by0] = std::max(sc.rowHi[y - by0], x1);
    }
  }
  for (int y = 0; y < bh; ++y)
    if (sc.rowLo[y] < sc.rowHi[y]) {
      const size_t i = static_cast<size_t>(y) * bw + (sc.rowLo[y] - bx0), m = sc.rowHi[y] - sc.rowLo[y];
      std::fill(sc.cover.begin() + i, sc.cover.begin() + i + m, 0.0f);
      std::fill(sc.nearest2.begin() + i, sc.nearest2.begin() + i + m, std::numeric_limits<float>::infinity());
    }

  // Small circles are few pixels: their areas are worked out exactly.
  const AreaTable* table = soft && r > 2 * kHalfDiagonal ? TableFor(r) : nullptr;
  for (uint32_t k = 0; k < n; ++k) {
    const double cx = WindowOffset(d.centres[2 * k]), cy = WindowOffset(d.centres[2 * k + 1]);
    int y0, y1;
    rowsOf(cy, y0, y1);
    for (int y = y0; y < y1; ++y) {
      const double dy = y + 0.5 - cy;
      if (!(dy * dy < outer)) continue;
      int x0, x1;
      spanOf(cx, dy, x0, x1);
      float* cover = sc.cover.data() + static_cast<size_t>(y - by0) * bw - bx0;
      float* nearest2 = sc.nearest2.data() + static_cast<size_t>(y - by0) * bw - bx0;
      uint32_t* nearest = sc.nearest.data() + static_cast<size_t>(y - by0) * bw - bx0;
      // Pixels wholly inside (by their centre's distance): full cover, and the nearest disc
      // noted without a branch, so the loop runs several pixels at a time.
      int i0 = x1, i1 = x1;
      if (dy * dy < inner) {
        const double h = std::sqrt(inner - dy * dy);
        i0 = std::min(x1, std::max(x0, CeilInt(cx - h - 0.5)));
        i1 = std::max(i0, std::min(x1, FloorInt(cx + h - 0.5) + 1));
        // Rounding may put an end a pixel out: the ends are checked one by one below.
        while (i0 < i1) {
          const double e = i0 + 0.5 - cx;
          if (e * e + dy * dy <= inner) break;
          ++i0;
        }
        while (i1 > i0) {
          const double e = i1 - 0.5 - cx;
          if (e * e + dy * dy <= inner) break;
          --i1;
        }
      }
      const uint32_t* depthRow = d.depthTest && t.depth ? t.depth + static_cast<size_t>(y) * t.width : nullptr;
      const float fdy2 = static_cast<float>(dy * dy), fcx = static_cast<float>(cx);
      for (int x = i0; x < i1; ++x) {
        const float dx = x + 0.5f - fcx, d2 = dx * dx + fdy2;
        const bool nearer = d2 < nearest2[x];
        nearest2[x] = nearer ? d2 : nearest2[x];
        nearest[x] = nearer ? k : nearest[x];
        cover[x] = 1.0f;
      }
      const auto edge = [&](int x) {
        const double dx = x + 0.5 - cx, d2 = dx * dx + dy * dy;
        if (!(d2 < outer)) return;
        float c = 1.0f;
        // A pixel another disc covers wholly needs no area from this one, nor one the
        // stroke cannot reach for the depth test.
        if (soft && !(d2 <= inner) && cover[x] < 1.0f && !(depthRow && !(d.depth < depthRow[x])))
          c = table ? table->Cover(dx, dy, d2) : static_cast<float>(CirclePixelArea(cx, cy, r, x, y));
        if (!(c > 0.0f)) return;
        cover[x] = std::max(cover[x], c);
        if (static_cast<float>(d2) < nearest2[x]) {
          nearest2[x] = static_cast<float>(d2);
          nearest[x] = k;
        }
      };
      for (int x = x0; x < i0; ++x) edge(x);
      for (int x = i1; x < x1; ++x) edge(x);
    }
  }

  const bool relief = d.look.relief > 0.0f && heights;
  const bool textured = relief || d.look.bristles > 0.0f;
  StrokeTexture texture;
  if (textured)
    texture.Make(MixSeed(Bits(d.z), MixSeed(Bits(d.centres[0]), Bits(d.centres[1]))), d.radius, sc.along[n - 1],
                 d.look.bristles);
  const float relief255 = std::min(1.0f, d.look.relief) * 255.0f;
  const int level = std::min(255, std::max(0, d.look.level));
  const float alpha = d.rgba[3] / 255.0f;
  int fx0 = bx1, fx1 = bx0, fy0 = by1, fy1 = by0;
  for (int y = by0; y < by1; ++y)
    for (int x = sc.rowLo[y - by0]; x < sc.rowHi[y - by0]; ++x) {
      const size_t i = static_cast<size_t>(y - by0) * bw + (x - bx0);
      float a = sc.cover[i];
      if (!(a > 0.0f)) continue;
      const size_t p = static_cast<size_t>(y) * t.width + x;
      // Most of a stroke lies under nearer ones: test depth before any texture work.
      const bool tested = d.depthTest && t.depth;
      if (tested && !(d.depth < t.depth[p])) continue;
      float along = 0, across = 0;
      if (textured) {
        const uint32_t k = sc.nearest[i];
        const float px = x + 0.5f - WindowOffset(d.centres[2 * k]), py = y + 0.5f - WindowOffset(d.centres[2 * k + 1]);
        along = sc.along[k] + px * sc.tx[k] + py * sc.ty[k];
        across = (py * sc.tx[k] - px * sc.ty[k]) / d.radius;
        const float opacity = texture.Opacity(along, across);
        a *= soft ? opacity : (opacity >= 0.5f ? 1.0f : 0.0f);
        if (!(a > 0.0f)) continue;
      }
      const bool keeps = a >= 0.5f;
      if (tested && keeps) t.depth[p] = d.depth;
      uint8_t* px = t.rgb + 3 * p;
      const float w = a * alpha;
      if (w >= 1.0f) {
        px[0] = d.rgba[0];
        px[1] = d.rgba[1];
        px[2] = d.rgba[2];
      } else {
        for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(px[c] * (1.0f - w) + d.rgba[c] * w + 0.5f);
      }
      if (relief && keeps) {
        const int thick = static_cast<int>(relief255 * texture.Thickness(along, across) + 0.5f);
        heights[p] = PackHeight(level, std::max(1, std::min(255, thick)));
      }
      fx0 = std::min(fx0, x);
      fx1 = std::max(fx1, x + 1);
      fy0 = std::min(fy0, y);
      fy1 = std::max(fy1, y + 1);
    }
  if (fx0 < fx1) filled = {fx0, fy0, fx1, fy1};
  return filled;
}
