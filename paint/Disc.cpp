#include "paint/Disc.h"

#include <cmath>

namespace {
constexpr int kSegments = 24;

struct CircleTable {
  float sine[kSegments];
  float cosine[kSegments];
  CircleTable() {
    long double angle = 0;
    for (int k = 0; k < kSegments; ++k) {
      sine[k] = static_cast<float>(std::sin(angle));
      cosine[k] = static_cast<float>(std::cos(angle));
      angle += 6.2831855f / kSegments;
    }
  }
};

const CircleTable& Table() {
  static const CircleTable table;
  return table;
}

void DrawFan(PaintSurface& s, float x, float y, float z, float radius, int step) {
  const CircleTable& t = Table();
  float rim[2 * (kSegments + 1)];
  int n = 0;
  for (int k = 0; k < kSegments; k += step) {
    rim[2 * n] = radius * t.cosine[k];
    rim[2 * n + 1] = radius * t.sine[k];
    ++n;
  }
  rim[2 * n] = radius * t.cosine[0];
  rim[2 * n + 1] = radius * t.sine[0];
  ++n;
  s.Disc(x, y, z, rim, n);
}
}  // namespace

void DrawCircle(PaintSurface& s, float x, float y, float z, float radius) {
  // Written so a zero or tiny radius (an infinite quotient) gives the coarsest rim.
  const float q = 8.0f / radius;
  int step = 6;
  if (q < 1.0f)
    step = 1;
  else if (q < 6.0f)
    step = static_cast<int>(q);
  DrawFan(s, x, y, z, radius, step);
}

void DrawFullCircle(PaintSurface& s, float x, float y, float z, float radius) { DrawFan(s, x, y, z, radius, 1); }
