#include "canvas/SurfaceFill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <emmintrin.h>
#include <immintrin.h>
#include <limits>
#include <memory>
#include <vector>

#include "canvas/PrimitiveSetup.h"
#include "relief/HeightField.h"
#include "relief/StrokeTexture.h"
#include "relief/TwelveBytes.h"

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

// In double: no float overflows, and no library call as hypot would make.
inline double Distance(float x0, float y0, float x1, float y1) {
  const double dx = static_cast<double>(x0) - x1, dy = static_cast<double>(y0) - y1;
  return std::sqrt(dx * dx + dy * dy);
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
  // Cover at four points at once (dx, dy in float, as the fill has them), by the same
  // arithmetic.
  __m128 Cover4(__m128 dx, __m128 dy, __m128 d2) const {
    const __m128d minus = _mm_set1_pd(-0.0), zero = _mm_setzero_pd();
    __m128d u[2], v[2];
    for (int h = 0; h < 2; ++h) {
      const __m128d x = _mm_andnot_pd(minus, _mm_cvtps_pd(dx)), y = _mm_andnot_pd(minus, _mm_cvtps_pd(dy));
      const __m128d swap = _mm_cmpgt_pd(y, x);
      const __m128d ax = _mm_or_pd(_mm_and_pd(swap, y), _mm_andnot_pd(swap, x));
      const __m128d ay = _mm_or_pd(_mm_and_pd(swap, x), _mm_andnot_pd(swap, y));
      const __m128d t = _mm_div_pd(_mm_sub_pd(_mm_sqrt_pd(_mm_cvtps_pd(d2)), _mm_set1_pd(lo_)), _mm_set1_pd(step_));
      u[h] = _mm_min_pd(_mm_set1_pd(kD), _mm_max_pd(zero, t));
      v[h] = _mm_and_pd(_mm_cmpgt_pd(ax, zero), _mm_mul_pd(_mm_div_pd(ay, ax), _mm_set1_pd(kT)));
      dx = _mm_movehl_ps(dx, dx);
      dy = _mm_movehl_ps(dy, dy);
      d2 = _mm_movehl_ps(d2, d2);
    }
    // The cells: whole parts held below the tables' last row and column.
    const auto cell = [](const __m128d* w, int last) {
      const __m128i i = _mm_unpacklo_epi64(_mm_cvttpd_epi32(w[0]), _mm_cvttpd_epi32(w[1]));
      const __m128i over = _mm_cmpgt_epi32(i, _mm_set1_epi32(last));
      return _mm_or_si128(_mm_and_si128(over, _mm_set1_epi32(last)), _mm_andnot_si128(over, i));
    };
    const __m128i i4 = cell(u, kD - 1), j4 = cell(v, kT - 1);
    // The fractions, in double as one at a time has them.
    const auto fraction = [](const __m128d* w, __m128i i) {
      const __m128 low = _mm_cvtpd_ps(_mm_sub_pd(w[0], _mm_cvtepi32_pd(i)));
      const __m128 high = _mm_cvtpd_ps(_mm_sub_pd(w[1], _mm_cvtepi32_pd(_mm_srli_si128(i, 8))));
      return _mm_movelh_ps(low, high);
    };
    const __m128 fu = fraction(u, i4), fv = fraction(v, j4);
    alignas(16) int32_t i[4], j[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), i4);
    _mm_store_si128(reinterpret_cast<__m128i*>(j), j4);
    const float* c[4];
    for (int k = 0; k < 4; ++k) c[k] = &table_[i[k]][j[k]];
    constexpr int kRow = kT + 1;
    const __m128 t00 = _mm_setr_ps(c[0][0], c[1][0], c[2][0], c[3][0]);
    const __m128 t01 = _mm_setr_ps(c[0][1], c[1][1], c[2][1], c[3][1]);
    const __m128 t10 = _mm_setr_ps(c[0][kRow], c[1][kRow], c[2][kRow], c[3][kRow]);
    const __m128 t11 = _mm_setr_ps(c[0][kRow + 1], c[1][kRow + 1], c[2][kRow + 1], c[3][kRow + 1]);
    const __m128 a = _mm_add_ps(t00, _mm_mul_ps(_mm_sub_ps(t01, t00), fv));
    const __m128 b = _mm_add_ps(t10, _mm_mul_ps(_mm_sub_ps(t11, t10), fv));
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fu));
  }
  // Cover4 with the four in one register of doubles.
  __attribute__((target("avx2"))) __m128 Cover4Wide(__m128 dx, __m128 dy, __m128 d2) const {
    const __m256d minus = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
    const __m256d x = _mm256_andnot_pd(minus, _mm256_cvtps_pd(dx)), y = _mm256_andnot_pd(minus, _mm256_cvtps_pd(dy));
    const __m256d swap = _mm256_cmp_pd(y, x, _CMP_GT_OQ);
    const __m256d ax = _mm256_blendv_pd(x, y, swap), ay = _mm256_blendv_pd(y, x, swap);
    const __m256d t = _mm256_div_pd(_mm256_sub_pd(_mm256_sqrt_pd(_mm256_cvtps_pd(d2)), _mm256_set1_pd(lo_)), _mm256_set1_pd(step_));
    const __m256d u = _mm256_min_pd(_mm256_set1_pd(kD), _mm256_max_pd(zero, t));
    const __m256d v = _mm256_and_pd(_mm256_cmp_pd(ax, zero, _CMP_GT_OQ), _mm256_mul_pd(_mm256_div_pd(ay, ax), _mm256_set1_pd(kT)));
    const __m128i i = _mm_min_epi32(_mm256_cvttpd_epi32(u), _mm_set1_epi32(kD - 1));
    const __m128i j = _mm_min_epi32(_mm256_cvttpd_epi32(v), _mm_set1_epi32(kT - 1));
    const __m128 fu = _mm256_cvtpd_ps(_mm256_sub_pd(u, _mm256_cvtepi32_pd(i)));
    const __m128 fv = _mm256_cvtpd_ps(_mm256_sub_pd(v, _mm256_cvtepi32_pd(j)));
    constexpr int kRow = kT + 1;
    const __m128i cell = _mm_add_epi32(_mm_mullo_epi32(i, _mm_set1_epi32(kRow)), j);
    const float* base = &table_[0][0];
    const __m128 t00 = _mm_i32gather_ps(base, cell, 4), t01 = _mm_i32gather_ps(base + 1, cell, 4);
    const __m128 t10 = _mm_i32gather_ps(base + kRow, cell, 4), t11 = _mm_i32gather_ps(base + kRow + 1, cell, 4);
    const __m128 a = _mm_add_ps(t00, _mm_mul_ps(_mm_sub_ps(t01, t00), fv));
    const __m128 b = _mm_add_ps(t10, _mm_mul_ps(_mm_sub_ps(t11, t10), fv));
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), fu));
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

// A piece of the stroke: one disc, or a run of discs so close along a straight line that
// their union is the capsule round the line from (ax, ay) by (ex, ey) (window coordinates).
struct Piece {
  float ax, ay, ex, ey;
  float inv;     // 1 / |e|^2; 0 for a disc
  float ux, uy;  // the spine's direction here
  float s0;      // distance along the spine at (ax, ay)
  float scale;   // distance along the spine per pixel along (ux, uy)
};

// The columns [x0, x1) of one row that a piece may reach.
struct PieceSpan {
  int32_t piece, x0, x1;
};

struct Scratch {
  std::vector<float> nearest2;
  std::vector<int32_t> nearest;
  std::vector<float> along;
  std::vector<Piece> pieces;
  std::vector<int> pieceRows;        // the rows each piece may reach, as y0, y1
  std::vector<int> rowFirst, rowEnd;  // each row's PieceSpans
  std::vector<PieceSpan> spans;
  std::vector<int32_t> rowLo, rowHi;
};

// For rows y0 .. y1 - 1, the columns [x0, x1) of pixels whose centres may lie within the
// circle round (ax, ay) (window coordinates) whose radius squared is outer2, held to the
// box's columns, four rows at a time: added to each row's spans (from its rowEnd on) as
// piece `piece`'s, and its columns widened to take them. Widened a little past the float
// arithmetic's error: a pixel a span takes too many only measures its true distance, which
// is farther than the circle, so the spans need only hold every pixel inside.
void DiscRows(float ax, float ay, float outer2, int y0, int y1, int bx0, int bx1, int32_t piece, int by0,
              Scratch& sc) {
  const int rows = y1 - y0;
  const __m128 margin = _mm_set1_ps(0.05f + 1e-6f * std::fabs(ax));
  const __m128 lowest = _mm_set1_ps(bx0 - 1.0f), highest = _mm_set1_ps(bx1 + 1.0f), half = _mm_set1_ps(0.5f);
  const __m128 centreX = _mm_set1_ps(ax), outer = _mm_set1_ps(outer2), zero = _mm_setzero_ps();
  const __m128i left = _mm_set1_epi32(bx0), right = _mm_set1_epi32(bx1), lanes = _mm_setr_epi32(0, 1, 2, 3);
  const auto select = [](__m128i mask, __m128i a, __m128i b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); };
  for (int k = 0; k < rows; k += 4) {
    const __m128 yc = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(y0 + k), lanes)), half);
    const __m128 dy = _mm_sub_ps(yc, _mm_set1_ps(ay));
    const __m128 q = _mm_sub_ps(outer, _mm_mul_ps(dy, dy));
    const __m128 reach = _mm_cmpgt_ps(q, zero);
    const __m128 chord = _mm_add_ps(_mm_sqrt_ps(_mm_max_ps(q, zero)), margin);
    // Pixel centres i + 0.5 in [lo, hi]: i from ceil(lo - 0.5) to floor(hi - 0.5).
    const __m128 lo = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_sub_ps(centreX, chord), half), lowest), highest);
    const __m128 hi = _mm_min_ps(_mm_max_ps(_mm_sub_ps(_mm_add_ps(centreX, chord), half), lowest), highest);
    const __m128i lt = _mm_cvttps_epi32(lo), ht = _mm_cvttps_epi32(hi);  // towards zero
    __m128i x0 = _mm_sub_epi32(lt, _mm_castps_si128(_mm_cmpgt_ps(lo, _mm_cvtepi32_ps(lt))));
    __m128i x1 = _mm_add_epi32(_mm_add_epi32(ht, _mm_castps_si128(_mm_cmplt_ps(hi, _mm_cvtepi32_ps(ht)))), _mm_set1_epi32(1));
    // Rows out of reach: empty. Then held to the box.
    const __m128i in = _mm_castps_si128(reach);
    x1 = select(in, x1, x0);
    x0 = select(_mm_cmpgt_epi32(x0, left), x0, left);
    x1 = select(_mm_cmplt_epi32(x1, right), x1, right);
    // Rows with a span, of those asked for; the others leave their row's columns as they are.
    const __m128i reaches =
        _mm_and_si128(_mm_cmplt_epi32(x0, x1), _mm_cmplt_epi32(lanes, _mm_set1_epi32(rows - k)));
    const int at = y0 + k - by0;
    int32_t* rowLo = sc.rowLo.data() + at;
    int32_t* rowHi = sc.rowHi.data() + at;
    const __m128i lo4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowLo));
    const __m128i hi4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rowHi));
    const __m128i from = select(reaches, x0, right), to = select(reaches, x1, left);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rowLo), select(_mm_cmplt_epi32(from, lo4), from, lo4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(rowHi), select(_mm_cmpgt_epi32(to, hi4), to, hi4));
    alignas(16) int32_t a[4], b[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(a), x0);
    _mm_store_si128(reinterpret_cast<__m128i*>(b), x1);
    const unsigned taken = static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(reaches)));
    for (int j = 0; j < 4 && k + j < rows; ++j) {
      int& end = sc.rowEnd[at + j];
      sc.spans[end] = {piece, a[j], b[j]};
      end += taken >> j & 1;
    }
  }
}

// For each set of four pixels (a bit each), the bytes of their r g b r g b ... that are theirs.
struct PaintedBytes {
  alignas(16) uint8_t bytes[16][16] = {};
  PaintedBytes() {
    for (int m = 0; m < 16; ++m)
      for (int k = 0; k < 12; ++k) bytes[m][k] = m >> (k / 3) & 1 ? 255 : 0;
  }
  const uint8_t* operator[](unsigned m) const { return bytes[m]; }
};
const PaintedBytes kPaintedBytes;

// Eight lanes at a time where the processor has them (the same arithmetic, so the same
// bytes); VELMORANT_NARROW_LANES=1 keeps to four, to compare.
bool WideLanes() {
  static const bool wide = [] {
    const char* narrow = std::getenv("VELMORANT_NARROW_LANES");
    __builtin_cpu_init();
    return !(narrow && narrow[0] == '1') && __builtin_cpu_supports("avx2");
  }();
  return wide;
}

// The columns lo .. hi - 1 of a row of depths: false if none is deeper than `depth`, else
// the first such column and one past the last (depths are 24-bit, so a signed compare
// orders them). From the left to the first live group, then from the right to the last.
bool LiveColumns(const uint32_t* depthRow, int width, uint32_t depth, int lo, int hi, int& first, int& past) {
  constexpr int kLanes = 4;
  const __m128i lastLanes = _mm_sub_epi32(_mm_set1_epi32(hi - 1), _mm_setr_epi32(0, 1, 2, 3));
  const __m128i deep = _mm_set1_epi32(static_cast<int>(depth));
  const auto live = [&](int x) {
    if (x + kLanes > width) {
      unsigned m = 0;
      for (int i = 0; x + i < hi; ++i) m |= static_cast<unsigned>(depth < depthRow[x + i]) << i;
      return m;
    }
    const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depthRow + x));
    const __m128i in = _mm_cmpgt_epi32(lastLanes, _mm_set1_epi32(x - 1));
    return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(in, _mm_cmpgt_epi32(stored, deep)))));
  };
  int x = lo;
  unsigned m = 0;
  for (; x < hi && !(m = live(x)); x += kLanes) {
  }
  if (x >= hi) return false;
  first = x + __builtin_ctz(m);
  int e = lo + (hi - 1 - lo) / kLanes * kLanes;
  for (; e > x && !(m = live(e)); e -= kLanes) {
  }
  if (e == x) m = live(x);
  past = e + 32 - __builtin_clz(m);
  return true;
}

// LiveColumns' test of eight pixels from x.
__attribute__((target("avx2"))) inline unsigned LiveEight(const uint32_t* depthRow, int width, uint32_t depth,
                                                          int hi, int x) {
  if (x + 8 > width) {
    unsigned m = 0;
    for (int i = 0; x + i < hi; ++i) m |= static_cast<unsigned>(depth < depthRow[x + i]) << i;
    return m;
  }
  const __m256i lastLanes = _mm256_sub_epi32(_mm256_set1_epi32(hi - 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(depthRow + x));
  const __m256i in = _mm256_cmpgt_epi32(lastLanes, _mm256_set1_epi32(x - 1));
  const __m256i deeper = _mm256_cmpgt_epi32(stored, _mm256_set1_epi32(static_cast<int>(depth)));
  return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_and_si256(in, deeper))));
}

__attribute__((target("avx2"))) bool LiveColumnsWide(const uint32_t* depthRow, int width, uint32_t depth, int lo,
                                                     int hi, int& first, int& past) {
  constexpr int kLanes = 8;
  int x = lo;
  unsigned m = 0;
  for (; x < hi && !(m = LiveEight(depthRow, width, depth, hi, x)); x += kLanes) {
  }
  if (x >= hi) return false;
  first = x + __builtin_ctz(m);
  int e = lo + (hi - 1 - lo) / kLanes * kLanes;
  for (; e > x && !(m = LiveEight(depthRow, width, depth, hi, e)); e -= kLanes) {
  }
  if (e == x) m = LiveEight(depthRow, width, depth, hi, x);
  past = e + 32 - __builtin_clz(m);
  return true;
}

// One row's nearest pieces: the depths (null without the depth test), the columns that
// may show, and each pixel's squared distance and piece so far (indexed by column).
struct NearestRow {
  const uint32_t* depthRow;
  int width;
  uint32_t depth;
  int liveLo, liveHi;
  float* nearest2;
  int32_t* nearest;
};

// Piece `index`'s squared distances on row y over its span x0 .. x1 - 1, four pixels at a
// time, each taken where nearer. The lanes past a span's end measure true distances too,
// so they may land where they like.
inline void Nearest(const Piece& g, int index, int y, int x0, int x1, const NearestRow& r) {
  constexpr int kLanes = 4;
  const __m128 ex = _mm_set1_ps(g.ex), ey = _mm_set1_ps(g.ey), inv = _mm_set1_ps(g.inv);
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), step = _mm_set1_ps(static_cast<float>(kLanes));
  const __m128i piece = _mm_set1_epi32(index), depth = _mm_set1_epi32(static_cast<int>(r.depth));
  const bool discPiece = g.inv == 0.0f;
  const __m128 py = _mm_set1_ps(static_cast<float>(y + 0.5 - g.ay)), pyey = _mm_mul_ps(py, ey);
  __m128 px = _mm_add_ps(_mm_set1_ps(static_cast<float>(x0 + 0.5 - g.ax)), _mm_set_ps(3, 2, 1, 0));
  const __m128 py2 = _mm_mul_ps(py, py);
  for (int x = x0; x < x1; x += kLanes, px = _mm_add_ps(px, step)) {
    // Four pixels the stroke cannot reach are passed over.
    if (x + kLanes <= r.liveLo || x >= r.liveHi) continue;
    if (r.depthRow && x + kLanes <= r.width) {
      const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.depthRow + x));
      if (_mm_movemask_epi8(_mm_cmpgt_epi32(stored, depth)) == 0) continue;
    }
    __m128 d2;
    if (discPiece) {
      d2 = _mm_add_ps(_mm_mul_ps(px, px), py2);
    } else {
      __m128 u = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(px, ex), pyey), inv);
      u = _mm_min_ps(_mm_max_ps(u, zero), one);
      const __m128 qx = _mm_sub_ps(px, _mm_mul_ps(u, ex)), qy = _mm_sub_ps(py, _mm_mul_ps(u, ey));
      d2 = _mm_add_ps(_mm_mul_ps(qx, qx), _mm_mul_ps(qy, qy));
    }
    const __m128 old = _mm_loadu_ps(r.nearest2 + x);
    const __m128 nearer = _mm_cmplt_ps(d2, old);
    _mm_storeu_ps(r.nearest2 + x, _mm_or_ps(_mm_and_ps(nearer, d2), _mm_andnot_ps(nearer, old)));
    const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.nearest + x));
    const __m128i take = _mm_castps_si128(nearer);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(r.nearest + x),
                     _mm_or_si128(_mm_and_si128(take, piece), _mm_andnot_si128(take, was)));
  }
}

// Nearest eight lanes at a time: the second four are the first four's next step, each
// step two of Nearest's, and lanes past Nearest's last group are left as they are.
__attribute__((target("avx2"))) inline void NearestWide(const Piece& g, int index, int y, int x0, int x1,
                                                        const NearestRow& r) {
  constexpr int kLanes = 8;
  const __m256 ex = _mm256_set1_ps(g.ex), ey = _mm256_set1_ps(g.ey), inv = _mm256_set1_ps(g.inv);
  const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), four = _mm256_set1_ps(4.0f);
  const __m256i piece = _mm256_set1_epi32(index), depth = _mm256_set1_epi32(static_cast<int>(r.depth));
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const bool discPiece = g.inv == 0.0f;
  const __m256 py = _mm256_set1_ps(static_cast<float>(y + 0.5 - g.ay)), pyey = _mm256_mul_ps(py, ey);
  const __m128 first = _mm_add_ps(_mm_set1_ps(static_cast<float>(x0 + 0.5 - g.ax)), _mm_set_ps(3, 2, 1, 0));
  __m256 px = _mm256_set_m128(_mm_add_ps(first, _mm_set1_ps(4.0f)), first);
  const __m256 py2 = _mm256_mul_ps(py, py);
  const int end = x0 + (x1 - x0 + 3) / 4 * 4;
  for (int x = x0; x < x1; x += kLanes, px = _mm256_add_ps(_mm256_add_ps(px, four), four)) {
    if (x + kLanes <= r.liveLo || x >= r.liveHi) continue;
    if (r.depthRow && x + kLanes <= r.width) {
      const __m256i stored = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.depthRow + x));
      if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(stored, depth)) == 0) continue;
    }
    __m256 d2;
    if (discPiece) {
      d2 = _mm256_add_ps(_mm256_mul_ps(px, px), py2);
    } else {
      __m256 u = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(px, ex), pyey), inv);
      u = _mm256_min_ps(_mm256_max_ps(u, zero), one);
      const __m256 qx = _mm256_sub_ps(px, _mm256_mul_ps(u, ex)), qy = _mm256_sub_ps(py, _mm256_mul_ps(u, ey));
      d2 = _mm256_add_ps(_mm256_mul_ps(qx, qx), _mm256_mul_ps(qy, qy));
    }
    const __m256 old = _mm256_loadu_ps(r.nearest2 + x);
    const __m256 inGroups = _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_set1_epi32(end - x), lanes));
    const __m256 nearer = _mm256_and_ps(_mm256_cmp_ps(d2, old, _CMP_LT_OQ), inGroups);
    _mm256_storeu_ps(r.nearest2 + x, _mm256_blendv_ps(old, d2, nearer));
    const __m256i was = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.nearest + x));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.nearest + x),
                        _mm256_blendv_epi8(was, piece, _mm256_castps_si256(nearer)));
  }
}

// Every span of a row (in the pieces' order), less those whose groups of lanes hold no
// column that may show.
void NearestSpans(const Piece* pieces, const PieceSpan* spans, int count, int y, const NearestRow& r) {
  for (int e = 0; e < count; ++e) {
    const PieceSpan& s = spans[e];
    if (s.x0 >= r.liveHi || s.x0 + (s.x1 - s.x0 + 3) / 4 * 4 <= r.liveLo) continue;
    Nearest(pieces[s.piece], s.piece, y, s.x0, s.x1, r);
  }
}

__attribute__((target("avx2"))) void NearestSpansWide(const Piece* pieces, const PieceSpan* spans, int count, int y,
                                                      const NearestRow& r) {
  for (int e = 0; e < count; ++e) {
    const PieceSpan& s = spans[e];
    if (s.x0 >= r.liveHi || s.x0 + (s.x1 - s.x0 + 3) / 4 * 4 <= r.liveLo) continue;
    NearestWide(pieces[s.piece], s.piece, y, s.x0, s.x1, r);
  }
}

// A run of discs becomes one capsule when it stays within this of their union: Paintly's
// curves set discs about a pixel apart, so a curve is a few capsules instead of a disc a
// pixel; discs a radius apart keep the scalloped edge they make.
constexpr float kUnionTolerance = 0.05f;
constexpr uint32_t kMaxDiscsPerPiece = 64;

// The pieces of the discs' centres `c` (picture coordinates), with `along` the distance
// along the spine at each.
void MakePieces(const float* c, uint32_t n, float r, const std::vector<float>& along, std::vector<Piece>& pieces) {
  pieces.clear();
  // Discs this close along a line leave dents shallower than the tolerance between them.
  const float closest2 = 4.0f * (2.0f * r * kUnionTolerance - kUnionTolerance * kUnionTolerance);
  const auto gap2 = [c](uint32_t i, uint32_t j) {
    const float dx = c[2 * j] - c[2 * i], dy = c[2 * j + 1] - c[2 * i + 1];
    return dx * dx + dy * dy;
  };
  const auto straight = [c](uint32_t a, uint32_t e) {
    const float ex = c[2 * e] - c[2 * a], ey = c[2 * e + 1] - c[2 * a + 1], len2 = ex * ex + ey * ey;
    if (!(len2 > 1e-12f)) return false;
    for (uint32_t k = a + 1; k < e; ++k) {
      const float px = c[2 * k] - c[2 * a], py = c[2 * k + 1] - c[2 * a + 1];
      const float t = std::min(std::max((px * ex + py * ey) / len2, 0.0f), 1.0f);
      const float qx = px - t * ex, qy = py - t * ey;
      if (qx * qx + qy * qy > kUnionTolerance * kUnionTolerance) return false;
    }
    return true;
  };
  uint32_t a = 0;
  while (a < n) {
    uint32_t b = a;
    while (b + 1 < n && b + 1 - a <= kMaxDiscsPerPiece && gap2(b, b + 1) <= closest2 && straight(a, b + 1)) ++b;
    Piece g;
    g.ax = WindowOffset(c[2 * a]);
    g.ay = WindowOffset(c[2 * a + 1]);
    g.ex = WindowOffset(c[2 * b]) - g.ax;
    g.ey = WindowOffset(c[2 * b + 1]) - g.ay;
    g.s0 = along[a];
    const float len = static_cast<float>(Distance(g.ex, g.ey, 0.0f, 0.0f));
    if (b > a && len > 1e-6f) {
      g.inv = 1.0f / (len * len);
      g.ux = g.ex / len;
      g.uy = g.ey / len;
      g.scale = (along[b] - along[a]) / len;
    } else {
      // A disc: the spine's direction through its neighbours, or a lone dab's own.
      const uint32_t p = a > 0 ? a - 1 : 0, q = a + 1 < n ? a + 1 : n - 1;
      float dx = c[2 * q] - c[2 * p], dy = c[2 * q + 1] - c[2 * p + 1];
      const float dl = static_cast<float>(Distance(c[2 * q], c[2 * q + 1], c[2 * p], c[2 * p + 1]));
      if (dl > 1e-6f) {
        dx /= dl;
        dy /= dl;
      } else {
        const float angle = (MixSeed(Bits(c[2 * a]), Bits(c[2 * a + 1])) >> 8) * (6.2831853f / 16777216.0f);
        dx = std::cos(angle);
        dy = std::sin(angle);
      }
      g.ex = g.ey = g.inv = 0;
      g.ux = dx;
      g.uy = dy;
      g.scale = 1;
    }
    pieces.push_back(g);
    if (b + 1 >= n) break;
    // A capsule that stopped at a bend goes on from its last disc.
    a = b > a && gap2(b, b + 1) <= closest2 ? b : b + 1;
  }
}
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
  // The distance along the spine at each centre.
  sc.along.resize(n);
  double xmin = std::numeric_limits<double>::infinity(), xmax = -xmin, ymin = xmin, ymax = -xmin;
  float s = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const float x = d.centres[2 * k], y = d.centres[2 * k + 1];
    if (k > 0) s += static_cast<float>(Distance(x, y, d.centres[2 * k - 2], d.centres[2 * k - 1]));
    sc.along[k] = s;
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
  MakePieces(d.centres, n, static_cast<float>(r), sc.along, sc.pieces);

  const double inner = r > kHalfDiagonal ? (r - kHalfDiagonal) * (r - kHalfDiagonal) : -1.0;
  const double outer = soft ? (r + kHalfDiagonal) * (r + kHalfDiagonal) : r * r;
  const double outerR = std::sqrt(outer);
  // The pixels of row y whose centres may lie within the outer reach of capsule g: the
  // part of its line within reach of the row, widened by the reach (discs: DiscRows).
  const auto capsuleSpan = [&](const Piece& g, int y, int& x0, int& x1) {
    const double yc = y + 0.5;
    double t0 = 0, t1 = 1;
    if (g.ey != 0.0f) {
      t0 = (yc - outerR - g.ay) / g.ey;
      t1 = (yc + outerR - g.ay) / g.ey;
      if (t0 > t1) std::swap(t0, t1);
      t0 = std::max(t0, 0.0);
      t1 = std::min(t1, 1.0);
    } else if (!(std::fabs(g.ay - yc) < outerR)) {
      t1 = -1;
    }
    if (!(t0 <= t1)) {
      x0 = x1 = bx0;
      return;
    }
    const double xa = g.ax + t0 * g.ex, xb = g.ax + t1 * g.ex;
    double lo = std::min(xa, xb) - outerR, hi = std::max(xa, xb) + outerR;
    // Held to the box first, the ends are small numbers: no range checks on the way to int.
    lo = std::min(std::max(lo - 0.5, bx0 - 1.0), bx1 + 1.0);
    hi = std::min(std::max(hi - 0.5, bx0 - 1.0), bx1 + 1.0);
    const int l = static_cast<int>(lo), h = static_cast<int>(hi);  // towards zero
    x0 = std::max(bx0, l + (lo > l));
    x1 = std::min(bx1, h - (hi < h) + 1);
  };

  constexpr int kLanes = 4;
  const int bw = bx1 - bx0, bh = by1 - by0;
  // One row's nearest pieces at a time: its last group of lanes may run past its end, and
  // its clearing past that.
  const size_t stride = static_cast<size_t>(bw) + 2 * kLanes;
  if (sc.nearest2.size() < stride) {
    sc.nearest2.resize(stride);
    sc.nearest.resize(stride);
  }
  float* const nearest2 = sc.nearest2.data() - bx0;
  int32_t* const nearest = sc.nearest.data() - bx0;
  const __m128 far = _mm_set1_ps(std::numeric_limits<float>::infinity());

  // Each row's spans of the pieces that reach it, in the pieces' order, and the columns
  // they reach together: the rows are walked once, and a row under nearer paint
  // throughout is passed over before any piece is measured on it.
  const size_t pieceCount = sc.pieces.size();
  sc.pieceRows.resize(2 * pieceCount);
  sc.rowFirst.assign(bh + 1, 0);
  for (size_t gi = 0; gi < pieceCount; ++gi) {
    const Piece& g = sc.pieces[gi];
    const int y0 = std::max(by0, FloorInt(std::min(g.ay, g.ay + g.ey) - outerR - 1));
    const int y1 = std::min(by1, CeilInt(std::max(g.ay, g.ay + g.ey) + outerR + 1));
    sc.pieceRows[2 * gi] = y0;
    sc.pieceRows[2 * gi + 1] = y1;
    if (y0 < y1) {
      ++sc.rowFirst[y0 - by0];
      --sc.rowFirst[y1 - by0];
    }
  }
  sc.rowEnd.resize(bh);
  int reaching = 0, entries = 0;
  for (int k = 0; k < bh; ++k) {
    reaching += sc.rowFirst[k];
    sc.rowFirst[k] = sc.rowEnd[k] = entries;
    entries += reaching;
  }
  sc.spans.resize(entries + 1);  // a span that reaches no column is written, then left behind
  sc.rowLo.assign(bh + 3, bx1);  // four rows at a time
  sc.rowHi.assign(bh + 3, bx0);
  for (size_t gi = 0; gi < pieceCount; ++gi) {
    const Piece& g = sc.pieces[gi];
    const int y0 = sc.pieceRows[2 * gi], y1 = sc.pieceRows[2 * gi + 1];
    if (g.inv == 0.0f) {
      DiscRows(g.ax, g.ay, static_cast<float>(outer), y0, y1, bx0, bx1, static_cast<int32_t>(gi), by0, sc);
      continue;
    }
    for (int y = y0; y < y1; ++y) {
      int x0, x1;
      capsuleSpan(g, y, x0, x1);
      const int k = y - by0;
      const bool reaches = x0 < x1;
      sc.spans[sc.rowEnd[k]] = {static_cast<int32_t>(gi), x0, x1};
      sc.rowEnd[k] += reaches;
      // Without a branch: whether a span reaches anything is no pattern a predictor learns.
      const int none = reaches - 1;  // 0 or all ones
      sc.rowLo[k] = std::min(sc.rowLo[k], (x0 & ~none) | (bx1 & none));
      sc.rowHi[k] = std::max(sc.rowHi[k], (x1 & ~none) | (bx0 & none));
    }
  }

  // Small circles are few pixels: their areas are worked out exactly.
  const AreaTable* table = soft && r > 2 * kHalfDiagonal ? TableFor(r) : nullptr;
  const bool relief = d.look.relief > 0.0f && heights;
  const bool textured = relief || d.look.bristles > 0.0f;
  // Made when a row first shows: most strokes lie wholly under nearer ones.
  StrokeTexture texture;
  bool textureMade = false;
  float solid = 0.0f;
  const float relief255 = std::min(1.0f, d.look.relief) * 255.0f;
  const float inverseRadius = 1.0f / d.radius;
  const int level = std::min(255, std::max(0, d.look.level));
  const float alpha = d.rgba[3] / 255.0f;
  const float fouter = static_cast<float>(outer);
  const __m128 outer4 = _mm_set1_ps(fouter);
  // The four-at-a-time path: the largest float within `inner`, so a float compare agrees
  // with the double one; full alpha, where a covered pixel takes the colour as it is.
  float innerF = static_cast<float>(inner);
  if (static_cast<double>(innerF) > inner) innerF = std::nextafter(innerF, -std::numeric_limits<float>::infinity());
  const __m128 inner4 = _mm_set1_ps(innerF);
  __m128 solid4 = _mm_setzero_ps();
  const __m128 relief4 = _mm_set1_ps(relief255), half4 = _mm_set1_ps(0.5f);
  const __m128i lanes4 = _mm_setr_epi32(0, 1, 2, 3), laneBits4 = _mm_setr_epi32(1, 2, 4, 8);
  const __m128i laneBits8 = _mm_setr_epi16(1, 2, 4, 8, 0, 0, 0, 0);
  const auto colourAt = [&](int a, int b, int c, int e) {
    return _mm_setr_ps(d.rgba[a], d.rgba[b], d.rgba[c], d.rgba[e]);
  };
  const __m128 colour4[3] = {colourAt(0, 1, 2, 0), colourAt(1, 2, 0, 1), colourAt(2, 0, 1, 2)};
  const auto byte = [&](int c) { return static_cast<char>(d.rgba[c]); };
  const __m128i colourBytes = _mm_setr_epi8(byte(0), byte(1), byte(2), byte(0), byte(1), byte(2), byte(0), byte(1),
                                            byte(2), byte(0), byte(1), byte(2), 0, 0, 0, 0);
  const bool opaque = d.rgba[3] == 255;
  const bool tested = d.depthTest && t.depth;
  const __m128i depth = _mm_set1_epi32(static_cast<int>(d.depth));
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
  const bool wide = WideLanes();
  // Four heights as stored, in the low half: the thickness held to 1..255 (saturating to 16
  // bits first keeps the order) on the level.
  const auto Heights4 = [&](__m128 thickness) {
    const __m128i thick = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(relief4, thickness), half4));
    const __m128i held = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(thick, thick), _mm_set1_epi16(1)), _mm_set1_epi16(255));
    return _mm_or_si128(held, _mm_set1_epi16(static_cast<int16_t>(PackHeight(level, 0))));
  };
  int fx0 = bx1, fx1 = bx0, fy0 = by1, fy1 = by0;
  for (int y = by0; y < by1; ++y) {
    const int lo = sc.rowLo[y - by0], hi = sc.rowHi[y - by0];
    if (lo >= hi) continue;
    const size_t rowStart = static_cast<size_t>(y) * t.width;
    const uint32_t* depthRow = tested ? t.depth + rowStart : nullptr;
    // Nothing outside the columns from the first to the last pixel not under nearer paint
    // is painted.
    int liveLo = lo, liveHi = hi;
    if (depthRow && !(wide ? LiveColumnsWide : LiveColumns)(depthRow, t.width, d.depth, lo, hi, liveLo, liveHi))
      continue;

    // Each pixel's nearest piece and its squared distance, four pixels at a time. The
    // lanes past a span's end measure true distances too, so they may land where they like.
    for (int x = lo; x < hi + kLanes; x += kLanes) _mm_storeu_ps(nearest2 + x, far);
    const NearestRow row{tested ? t.depth + rowStart : nullptr, t.width, d.depth, liveLo, liveHi, nearest2, nearest};
    (wide ? NearestSpansWide : NearestSpans)(sc.pieces.data(), sc.spans.data() + sc.rowFirst[y - by0],
                                             sc.rowEnd[y - by0] - sc.rowFirst[y - by0], y, row);

    if (textured && !textureMade) {
      texture.Make(MixSeed(Bits(d.z), MixSeed(Bits(d.centres[0]), Bits(d.centres[1]))), d.radius,
                   sc.along[n - 1], d.look.bristles);
      solid = texture.SolidWithin();
      solid4 = _mm_set1_ps(solid);
      textureMade = true;
    }
    // Four pixels at a time: those within reach and not under nearer paint are painted.
    for (int x0 = lo + (liveLo - lo) / kLanes * kLanes; x0 < liveHi; x0 += kLanes) {
      unsigned mask = 0;
      if (x0 + kLanes <= hi) {
        mask = static_cast<unsigned>(_mm_movemask_ps(_mm_cmplt_ps(_mm_loadu_ps(nearest2 + x0), outer4)));
        if (mask && depthRow) {
          const __m128i stored = _mm_loadu_si128(reinterpret_cast<const __m128i*>(depthRow + x0));
          mask &= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(stored, depth))));
        }
      } else {
        for (int i = 0; x0 + i < hi; ++i)
          if (nearest2[x0 + i] < fouter && !(depthRow && !(d.depth < depthRow[x0 + i]))) mask |= 1u << i;
      }
      // Four opaque pixels inside their pieces' solid paint, the most common case: four at a
      // time, by the same arithmetic as one at a time below.
      if (mask == 15 && opaque && (!soft || _mm_movemask_ps(_mm_cmple_ps(_mm_loadu_ps(nearest2 + x0), inner4)) == 15)) {
        const Piece& g0 = sc.pieces[nearest[x0]];
        const Piece& g1 = sc.pieces[nearest[x0 + 1]];
        const Piece& g2 = sc.pieces[nearest[x0 + 2]];
        const Piece& g3 = sc.pieces[nearest[x0 + 3]];
        const auto each = [&](float Piece::*f) { return _mm_setr_ps(g0.*f, g1.*f, g2.*f, g3.*f); };
        const __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x0), lanes4)), _mm_sub_ps(half4, each(&Piece::ax)));
        const __m128 py = _mm_add_ps(_mm_set1_ps(static_cast<float>(y)), _mm_sub_ps(half4, each(&Piece::ay)));
        __m128 along = _mm_setzero_ps(), across = along;
        bool solidAll = true;
        if (textured) {
          const __m128 ux = each(&Piece::ux), uy = each(&Piece::uy);
          along = _mm_add_ps(each(&Piece::s0),
                             _mm_mul_ps(_mm_add_ps(_mm_mul_ps(px, ux), _mm_mul_ps(py, uy)), each(&Piece::scale)));
          across = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(py, ux), _mm_mul_ps(px, uy)), _mm_set1_ps(inverseRadius));
          solidAll = _mm_movemask_ps(_mm_cmple_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), across), solid4)) == 15;
        }
        if (solidAll) {
          const size_t p = rowStart + x0;
          if (tested) _mm_storeu_si128(reinterpret_cast<__m128i*>(t.depth + p), depth);
          StoreTwelve(t.rgb + 3 * p, colourBytes);
          if (relief) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(heights + p), Heights4(texture.Thickness4(along, across)));
          }
          fx0 = std::min(fx0, x0);
          fx1 = std::max(fx1, x0 + kLanes);
          fy0 = std::min(fy0, y);
          fy1 = std::max(fy1, y + 1);
          continue;
        }
      }
      // The other four-pixel groups: every pixel's cover, opacity and height at once, by
      // the same arithmetic as one at a time below, without a branch a pixel. A row's last
      // group may run past its columns but not past the picture: the pixels it leaves out
      // are written back as they were.
      if (mask && x0 + kLanes <= t.width && (table || !soft)) {
        // Lanes left out may hold any index: they take the first painted lane's piece.
        const __m128i taken = _mm_cmpgt_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(mask)), laneBits4), _mm_setzero_si128());
        alignas(16) int32_t index[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index),
                        _mm_or_si128(_mm_and_si128(taken, _mm_loadu_si128(reinterpret_cast<const __m128i*>(nearest + x0))),
                                     _mm_andnot_si128(taken, _mm_set1_epi32(nearest[x0 + __builtin_ctz(mask)]))));
        const Piece& g0 = sc.pieces[index[0]];
        const Piece& g1 = sc.pieces[index[1]];
        const Piece& g2 = sc.pieces[index[2]];
        const Piece& g3 = sc.pieces[index[3]];
        const auto each = [&](float Piece::*f) { return _mm_setr_ps(g0.*f, g1.*f, g2.*f, g3.*f); };
        const __m128 px = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x0), lanes4)), _mm_sub_ps(half4, each(&Piece::ax)));
        const __m128 py = _mm_add_ps(_mm_set1_ps(static_cast<float>(y)), _mm_sub_ps(half4, each(&Piece::ay)));
        const __m128 d2 = _mm_loadu_ps(nearest2 + x0);
        __m128 a = one;
        if (soft) {
          const __m128 edge = _mm_cmpnle_ps(d2, inner4);
          if (_mm_movemask_ps(edge)) {
            const __m128 ex = each(&Piece::ex), ey = each(&Piece::ey);
            const __m128 u = _mm_min_ps(
                one, _mm_max_ps(zero, _mm_mul_ps(_mm_add_ps(_mm_mul_ps(px, ex), _mm_mul_ps(py, ey)), each(&Piece::inv))));
            const __m128 qx = _mm_sub_ps(px, _mm_mul_ps(u, ex)), qy = _mm_sub_ps(py, _mm_mul_ps(u, ey));
            const __m128 cover = wide ? table->Cover4Wide(qx, qy, d2) : table->Cover4(qx, qy, d2);
            a = _mm_or_ps(_mm_and_ps(edge, cover), _mm_andnot_ps(edge, a));
          }
        }
        __m128 along = zero, across = zero;
        if (textured) {
          const __m128 ux = each(&Piece::ux), uy = each(&Piece::uy);
          along = _mm_add_ps(each(&Piece::s0),
                             _mm_mul_ps(_mm_add_ps(_mm_mul_ps(px, ux), _mm_mul_ps(py, uy)), each(&Piece::scale)));
          across = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(py, ux), _mm_mul_ps(px, uy)), _mm_set1_ps(inverseRadius));
          const __m128 ragged = _mm_cmpnle_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), across), solid4);
          if (_mm_movemask_ps(ragged)) {
            __m128 opacity = texture.Opacity4(along, across);
            if (!soft) opacity = _mm_and_ps(_mm_cmpge_ps(opacity, half4), one);
            a = _mm_or_ps(_mm_and_ps(ragged, _mm_mul_ps(a, opacity)), _mm_andnot_ps(ragged, a));
          }
        }
        mask &= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(a, zero)));
        if (!mask) continue;
        const unsigned keeps = mask & static_cast<unsigned>(_mm_movemask_ps(_mm_cmpge_ps(a, half4)));
        const size_t p = rowStart + x0;
        if (tested && keeps) {
          const __m128i keep = _mm_cmpgt_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(keeps)), laneBits4), _mm_setzero_si128());
          const __m128i was = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.depth + p));
          _mm_storeu_si128(reinterpret_cast<__m128i*>(t.depth + p),
                           _mm_or_si128(_mm_and_si128(keep, depth), _mm_andnot_si128(keep, was)));
        }
        // r g b r | g b r g | b r g b, each byte with its own pixel's weight.
        const __m128 w = _mm_mul_ps(a, _mm_set1_ps(alpha));
        uint8_t* out = t.rgb + 3 * p;
        const __m128i packed = LoadTwelve(out);
        const __m128i low = _mm_unpacklo_epi8(packed, _mm_setzero_si128());
        const __m128i high = _mm_unpackhi_epi8(packed, _mm_setzero_si128());
        const __m128 was[3] = {_mm_cvtepi32_ps(_mm_unpacklo_epi16(low, _mm_setzero_si128())),
                               _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, _mm_setzero_si128())),
                               _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, _mm_setzero_si128()))};
        const __m128 weights[3] = {_mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 0, 0, 0)), _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 2, 1, 1)),
                                   _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 3, 3, 2))};
        __m128i blended[3];
        for (int k = 0; k < 3; ++k) {
          const __m128 full = _mm_cmpge_ps(weights[k], one);
          const __m128 mixed = _mm_add_ps(_mm_add_ps(_mm_mul_ps(was[k], _mm_sub_ps(one, weights[k])), _mm_mul_ps(colour4[k], weights[k])), half4);
          blended[k] = _mm_cvttps_epi32(_mm_or_ps(_mm_and_ps(full, colour4[k]), _mm_andnot_ps(full, mixed)));
        }
        const __m128i mixed = _mm_packus_epi16(_mm_packs_epi32(blended[0], blended[1]), _mm_packs_epi32(blended[2], blended[2]));
        const __m128i painted = _mm_load_si128(reinterpret_cast<const __m128i*>(kPaintedBytes[mask]));
        StoreTwelve(out, _mm_or_si128(_mm_and_si128(painted, mixed), _mm_andnot_si128(painted, packed)));
        if (relief && keeps) {
          const __m128i packed = Heights4(texture.Thickness4(along, across));
          const __m128i kept = _mm_cmpgt_epi16(_mm_and_si128(_mm_set1_epi16(static_cast<int16_t>(keeps)), laneBits8), _mm_setzero_si128());
          const __m128i was = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(heights + p));
          _mm_storel_epi64(reinterpret_cast<__m128i*>(heights + p), _mm_or_si128(_mm_and_si128(kept, packed), _mm_andnot_si128(kept, was)));
        }
        fx0 = std::min(fx0, x0 + __builtin_ctz(mask));
        fx1 = std::max(fx1, x0 + 32 - __builtin_clz(mask));
        fy0 = std::min(fy0, y);
        fy1 = std::max(fy1, y + 1);
        continue;
      }
      for (; mask; mask &= mask - 1) {
        const int x = x0 + __builtin_ctz(mask);
        const float d2 = nearest2[x];
        const size_t p = rowStart + x;
        const Piece& g = sc.pieces[nearest[x]];
        const float px = static_cast<float>(x) + (0.5f - g.ax), py = static_cast<float>(y) + (0.5f - g.ay);
        // Cover: the share of the pixel inside the disc round the nearest point of the spine.
        float a = 1.0f;
        if (soft && !(d2 <= inner)) {
          const float u = std::min(std::max((px * g.ex + py * g.ey) * g.inv, 0.0f), 1.0f);
          const double qx = px - u * g.ex, qy = py - u * g.ey;
          a = table ? table->Cover(qx, qy, d2) : static_cast<float>(CirclePixelArea(x + 0.5 - qx, y + 0.5 - qy, r, x, y));
          if (!(a > 0.0f)) continue;
        }
        float along = 0, across = 0;
        if (textured) {
          along = g.s0 + (px * g.ux + py * g.uy) * g.scale;
          across = (py * g.ux - px * g.uy) * inverseRadius;
          if (!(std::fabs(across) <= solid)) {
            const float opacity = texture.Opacity(along, across);
            a *= soft ? opacity : (opacity >= 0.5f ? 1.0f : 0.0f);
            if (!(a > 0.0f)) continue;
          }
        }
        const bool keeps = a >= 0.5f;
        if (tested && keeps) t.depth[p] = d.depth;
        uint8_t* out = t.rgb + 3 * p;
        const float w = a * alpha;
        if (w >= 1.0f) {
          out[0] = d.rgba[0];
          out[1] = d.rgba[1];
          out[2] = d.rgba[2];
        } else {
          for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>(out[c] * (1.0f - w) + d.rgba[c] * w + 0.5f);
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
    }
  }
  if (fx0 < fx1) filled = {fx0, fy0, fx1, fy1};
  return filled;
}
