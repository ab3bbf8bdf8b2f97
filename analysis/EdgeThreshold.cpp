// The edge image: white where the gradient magnitude exceeds the threshold.
#include <cstddef>

#include "analysis/ImageAnalysis.h"
#include "analysis/ParallelRows.h"

void ThresholdEdges(const float* magnitude, float threshold, uint8_t* edges, int w, int h) {
  if (w <= 0 || h <= 0) return;
  const size_t stride = static_cast<size_t>(w);
  ParallelRows(h, [&](int begin, int end) {
    for (size_t i = begin * stride; i < end * stride; ++i) {
      const uint8_t v = magnitude[i] > threshold ? 255 : 0;
      edges[3 * i] = edges[3 * i + 1] = edges[3 * i + 2] = v;
    }
  });
}
