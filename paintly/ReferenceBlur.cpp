#include "paintly/ReferenceBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "analysis/ParallelRows.h"

namespace {
// Rows are processed in blocks of this many floats; buffers are padded to match.
constexpr int kLanes = 8;

size_t RoundUp(size_t n) { return (n + kLanes - 1) / kLanes * kLanes; }

// Four floats, each added and multiplied on its own, as a single float would be.
typedef float Quad __attribute__((vector_size(16)));

// out[i] = (((0 + w[0] * in[0][i]) + w[1] * in[1][i]) + ...) * scale for 4 * quads floats
// from i: each float's sum stays in a register across the taps and is added in tap order,
// so it is the float that summing the taps into memory one after another gives. Many
// sums at once hide the latency of each one's additions.
template <int quads>
inline void WeightedBlock(float* out, const float* const* in, const float* w, int taps, float scale, size_t i) {
  Quad acc[quads] = {};
  for (int t = 0; t < taps; ++t) {
    const Quad g = {w[t], w[t], w[t], w[t]};
    const float* row = in[t] + i;
#pragma GCC unroll 8
    for (int q = 0; q < quads; ++q) {
      Quad v;
      std::memcpy(&v, row + 4 * q, sizeof v);
      acc[q] += g * v;
    }
  }
  const Quad s = {scale, scale, scale, scale};
#pragma GCC unroll 8
  for (int q = 0; q < quads; ++q) {
    const Quad v = acc[q] * s;
    std::memcpy(out + i + 4 * q, &v, sizeof v);
  }
}

// WeightedBlock over m floats (m a multiple of kLanes), in wide blocks where it can.
inline void WeightedSum(float* out, const float* const* in, const float* w, int taps, float scale, size_t m) {
  static_assert(kLanes == 8, "blocks of two quads");
  size_t i = 0;
  for (; i + 4 * kLanes <= m; i += 4 * kLanes) WeightedBlock<8>(out, in, w, taps, scale, i);
  for (; i < m; i += kLanes) WeightedBlock<2>(out, in, w, taps, scale, i);
}

// Bytes to floats, a block of kLanes at a time where the row has them.
inline void ToFloats(float* __restrict out, const uint8_t* __restrict in, size_t n) {
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int j = 0; j < kLanes; ++j) out[i + j] = in[i + j];
  for (; i < n; ++i) out[i] = in[i];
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
    const int taps = 2 * half + 1;
    std::vector<float> ring(static_cast<size_t>(taps) * m);
    std::vector<int> ringHolds(taps, -1);
    const auto sourceRow = [&](int sy) {
      const int slot = sy % taps;
      float* r = ring.data() + static_cast<size_t>(slot) * m;
      if (ringHolds[slot] != sy) {
        ToFloats(r, source + static_cast<size_t>(sy) * rowFloats, rowFloats);
        ringHolds[slot] = sy;
      }
      return r;
    };
    std::vector<float> weights(taps);
    for (int k = -half; k <= half; ++k) weights[k + half] = g[std::abs(k)];

    // One row of the vertical pass, with `half` repeated pixels before and after it. Floats
    // past those are never written after the zeros they start with.
    const size_t padded = static_cast<size_t>(half) * 3;
    std::vector<float> row(RoundUp(rowFloats + 2 * padded) + m);
    float* mid = row.data() + padded;
    std::vector<const float*> vertical(taps), horizontal(taps), tail(taps);
    // The same channel of the pixel k columns away sits 3k floats away.
    for (int k = -half; k <= half; ++k) horizontal[k + half] = mid + 3 * k;
    // Whole blocks go straight to the reference, the last part of one through `out`.
    const size_t whole = rowFloats / kLanes * kLanes;
    for (int t = 0; t < taps; ++t) tail[t] = horizontal[t] + whole;
    std::vector<float> out(kLanes);

    for (int y = begin; y < end; ++y) {
      // Vertical: rows beyond the picture repeat its first or last row.
      for (int k = -half; k <= half; ++k) vertical[k + half] = sourceRow(std::min(std::max(y + k, 0), h - 1));
      WeightedSum(mid, vertical.data(), weights.data(), taps, norm, m);
      for (int i = 0; i < half; ++i)
        for (int c = 0; c < 3; ++c) {
          row[static_cast<size_t>(i) * 3 + c] = mid[c];
          mid[rowFloats + static_cast<size_t>(i) * 3 + c] = mid[rowFloats - 3 + c];
        }
      float* line = reference + static_cast<size_t>(y) * rowFloats;
      WeightedSum(line, horizontal.data(), weights.data(), taps, norm, whole);
      if (whole < rowFloats) {
        WeightedSum(out.data(), tail.data(), weights.data(), taps, norm, kLanes);
        std::copy(out.begin(), out.begin() + (rowFloats - whole), line + whole);
      }
    }
  });
}
