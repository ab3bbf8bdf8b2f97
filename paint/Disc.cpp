/*
 * Builds a disc's rim by picking every step-th entry of one shared sine/cosine table, scaling it
 * by the radius, and hands the offsets to the surface as a fan.
 */
#include "paint/Disc.h"

#include <cmath>

namespace {
constexpr int kSegments = 24;
static_assert(kMaxRimVertices == kSegments + 1, "a full rim and its closing vertex");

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
  // Built on the first call and only read afterwards.
  static const CircleTable table;
  return table;
}

// step must be at least 1, or the loop never ends. Step 5 takes entries 0, 5, 10, 15 and 20, so
// the last gap is 4 entries, and returns 6 with the closing vertex.
int FanRim(float radius, int step, float rim[2 * kMaxRimVertices]) {
  const CircleTable& t = Table();
  int n = 0;
  for (int k = 0; k < kSegments; k += step) {
    rim[2 * n] = radius * t.cosine[k];
    rim[2 * n + 1] = radius * t.sine[k];
    ++n;
  }
  rim[2 * n] = radius * t.cosine[0];
  rim[2 * n + 1] = radius * t.sine[0];
  return n + 1;
}

// The rim step for a radius: written so a zero or tiny radius (an infinite quotient)
// gives the coarsest rim.
int RimStep(float radius) {
  const float q = 8.0f / radius;
  if (q < 1.0f) return 1;
  // Radius 3 gives q = 2.67, so step 2.
  if (q < 6.0f) return static_cast<int>(q);
  return 6;
}
}  // namespace

int CircleRim(float radius, float rim[2 * kMaxRimVertices]) { return FanRim(radius, RimStep(radius), rim); }

void DrawCircle(PaintSurface& s, float x, float y, float z, float radius) {
  float rim[2 * kMaxRimVertices];
  const int n = CircleRim(radius, rim);
  s.Disc(x, y, z, rim, n);
}

void DrawFullCircle(PaintSurface& s, float x, float y, float z, float radius) {
  float rim[2 * kMaxRimVertices];
  const int n = FanRim(radius, 1, rim);
  s.Disc(x, y, z, rim, n);
}
