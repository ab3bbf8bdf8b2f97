#include "paintly/ReferenceBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "analysis/ParallelRows.h"

namespace {
// Rows are processed in blocks of this many floats with a fixed-length inner loop, so
// the compiler turns them into vector instructions at -O2; buffers are padded to match.
constexpr int kLanes = 8;

size_t RoundUp(size_t n) { return (n + kLanes - 1) / kLanes * kLanes; }

// acc[i] += g * in[i] over m floats (m a multiple of kLanes).
inline void MultiplyAdd(float* __restrict acc, const float* __restrict in, float g, size_t m) {
  for (size_t i = 0; i < m; i += kLanes)
    for (int j = 0; j < kLanes; ++j) acc[i + j] += g * in[i + j];
}

inline void Scale(float* __restrict v, float s, size_t m) {
  for (size_t i = 0; i < m; i += kLanes)
    for (int j = 0; j < kLanes; ++j) v[i + j] *= s;
}
}  // namespace

std::vector<float> BlurKernel(float sigma) {
  std::vector<float> g{1.0f};
  if (!(sigma > 0.0f)) return g;  // 0 and NaN: no blur
  const double twoSigma2 = 2.0 * static_cast<double>(sigma) * sigma;
  for (int i = 1; i <= kMaxBlurHalfWidth; ++i) {
    const double w = std::exp(-static_cast<double>(i) * i / twoSigma2);
    if (!(w >= 0.1)) break;
    g.push_back(static_cast<float>(w));
  }
  return g;
}

void BlurReference(const uint8_t* source, float* reference, int w, int h, float sigma) {
  if (w <= 0 || h <= 0) return;
  const std::vector<float> g = BlurKernel(sigma);
  const int half = static_cast<int>(g.size()) - 1;
  const size_t rowFloats = static_cast<size_t>(w) * 3;
  const size_t total = rowFloats * static_cast<size_t>(h);
  if (half == 0) {
    std::copy(source, source + total, reference);
    return;
  }
  float sum = g[0];
  for (int i = 1; i <= half; ++i) sum += 2.0f * g[i];
  const float norm = 1.0f / sum;

  // Each block of rows keeps its own buffers; every row is computed the same way in any
  // block.
  ParallelRows(h, [&](int begin, int end) {
    // Source rows as floats, each converted once, in a ring of the 2 * half + 1 rows the
    // vertical pass needs at a time (rows beyond the picture repeat its first or last row,
    // so a window never holds more distinct rows than the ring has slots).
    const size_t m = RoundUp(rowFloats);
    const int ringRows = 2 * half + 1;
    std::vector<float> ring(static_cast<size_t>(ringRows) * m);
    std::vector<int> ringHolds(ringRows, -1);
    const auto sourceRow = [&](int sy) {
      const int slot = sy % ringRows;
      float* r = ring.data() + static_cast<size_t>(slot) * m;
      if (ringHolds[slot] != sy) {
        const uint8_t* b = source + static_cast<size_t>(sy) * rowFloats;
        for (size_t i = 0; i < rowFloats; ++i) r[i] = b[i];
        ringHolds[slot] = sy;
      }
      return r;
    };

    // One row of the vertical pass, with `half` repeated pixels before and after it.
    const size_t padded = static_cast<size_t>(half) * 3;
    std::vector<float> row(RoundUp(rowFloats + 2 * padded) + m);
    std::vector<float> out(m);
    float* mid = row.data() + padded;

    for (int y = begin; y < end; ++y) {
      // Vertical: rows beyond the picture repeat its first or last row.
      std::fill(row.begin(), row.end(), 0.0f);
      for (int k = -half; k <= half; ++k) {
        const int sy = std::min(std::max(y + k, 0), h - 1);
        MultiplyAdd(mid, sourceRow(sy), g[std::abs(k)], m);
      }
      Scale(mid, norm, m);
      for (int i = 0; i < half; ++i)
        for (int c = 0; c < 3; ++c) {
          row[static_cast<size_t>(i) * 3 + c] = mid[c];
          mid[rowFloats + static_cast<size_t>(i) * 3 + c] = mid[rowFloats - 3 + c];
        }
      // Horizontal: the same channel of the pixel k columns away sits 3k floats away.
      std::fill(out.begin(), out.end(), 0.0f);
      for (int k = -half; k <= half; ++k) MultiplyAdd(out.data(), mid + 3 * k, g[std::abs(k)], m);
      Scale(out.data(), norm, m);
      std::copy(out.begin(), out.begin() + rowFloats, reference + static_cast<size_t>(y) * rowFloats);
    }
  });
}
