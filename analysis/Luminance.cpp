// Luminance of a picture and its 3 x 3 blur.
#include <algorithm>
#include <cstddef>

#include "analysis/ImageAnalysis.h"
#include "analysis/ParallelRows.h"

// Walks one index over a whole block of rows, as rgb holds three bytes a pixel with no padding
// between rows. The sum is truncated, not rounded: pure red gives 255 * 0.299 = 76.245, stored as
// 76.
void ComputeLuminance(const uint8_t* rgb, int w, int h, uint8_t* luminance) {
  if (w <= 0 || h <= 0) return;
  const size_t stride = static_cast<size_t>(w);
  ParallelRows(h, [&](int begin, int end) {
    for (size_t i = begin * stride; i < end * stride; ++i) {
      const uint8_t* p = rgb + 3 * i;
      const double l = p[1] * 0.587 + p[2] * 0.114 + p[0] * 0.299;
      luminance[i] = static_cast<uint8_t>(std::min(static_cast<int>(l), 255));
    }
  });
}

void BlurLuminance(float* out, const uint8_t* luminance, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  // Borders (and pictures without an interior) keep the luminance itself.
  if (w <= 2 || h <= 2) {
    std::copy(luminance, luminance + n, out);
    return;
  }
  const size_t stride = static_cast<size_t>(w);
  // These two copies fill the bottom and top rows, which the loop below never visits.
  std::copy(luminance, luminance + stride, out);
  std::copy(luminance + n - stride, luminance + n, out + n - stride);
  // Block rows count from 0 but the first interior row is 1, hence the + 1 on both bounds.
  ParallelRows(h - 2, [&](int begin, int end) {
    for (int y = begin + 1; y < end + 1; ++y) {
      const uint8_t* below = luminance + (y - 1) * stride;
      const uint8_t* row = below + stride;
      const uint8_t* above = row + stride;
      float* o = out + y * stride;
      o[0] = row[0];
      o[w - 1] = row[w - 1];
      for (int x = 1; x < w - 1; ++x) {
        const int sum = below[x - 1] + 2 * below[x] + below[x + 1] +
                        2 * row[x - 1] + 4 * row[x] + 2 * row[x + 1] +
                        above[x - 1] + 2 * above[x] + above[x + 1];
        // The nine weights add up to 16, so 0.0625 brings the sum back to the byte range. The
        // fraction is kept: a lone 255 among zeros gives 4 * 255 / 16 = 63.75.
        o[x] = static_cast<float>(std::min(sum * 0.0625, 255.0));
      }
    }
  });
}
