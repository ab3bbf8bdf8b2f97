#include "brushes/DabMath.h"

#include <cmath>
#include <cstdio>

#include "document/PaintDocument.h"
#include "paint/Random.h"

int TruncToInt(double v) {
  constexpr double kLimit = 1073741824.0;  // 2^30: room left for adding pixel coordinates
  if (!(v == v)) return 0;
  if (v > kLimit) return static_cast<int>(kLimit);
  if (v < -kLimit) return -static_cast<int>(kLimit);
  return static_cast<int>(v);
}

int RoundCoord(double v) { return TruncToInt(std::floor(v + 0.5)); }

int ScatterOffset(double size) {
  // Evaluated in double: exact for float u and size, so the offsets do not depend on
  // how the compiler rounds intermediate floats.
  return TruncToInt((RandomUnit() - 0.5) * size + 0.5);
}

bool DocumentReady(const PaintDocument* document) {
  if (!document) {
    std::printf("DotBrush::BrushMove  document is NULL\n");
    return false;
  }
  return document->HasPicture();
}
