#include "paintly/StrokeRender.h"

#include "paint/Disc.h"

BSplineBasis::BSplineBasis() {
  for (int i = 0; i <= 32; ++i) {
    const double t = i / 32.0, t2 = t * t, t3 = t2 * t;
    row[i][0] = static_cast<float>((1 - t) * (1 - t) * (1 - t) / 6);
    row[i][1] = static_cast<float>((3 * t3 - 6 * t2 + 4) / 6);
    row[i][2] = static_cast<float>((-3 * t3 + 3 * t2 + 3 * t + 1) / 6);
    row[i][3] = static_cast<float>(t3 / 6);
  }
}

const BSplineBasis& bsplineBasis() {
  static const BSplineBasis basis;
  return basis;
}

int DrawDab(PaintSurface& s, float x, float y, float z, float radius, const uint8_t colour[4]) {
  s.SetColor(colour);
  DrawCircle(s, x, y, z, radius);
  return 1;
}

int DrawCircleStroke(PaintSurface& s, int count, const StrokePoint* points, float radius, const uint8_t colour[4]) {
  if (count <= 0) return 0;
  s.SetColor(colour);
  float rim[2 * kMaxRimVertices];
  const int rimCount = CircleRim(radius, rim);
  // Points of one depth (a traced stroke's all are) go to the surface together.
  float centres[2 * kMaxStrokePoints];
  for (int i = 0; i < count;) {
    const float z = points[i].z;
    int n = 0;
    for (; i < count && n < kMaxStrokePoints && points[i].z == z; ++i, ++n) {
      centres[2 * n] = points[i].x;
      centres[2 * n + 1] = points[i].y;
    }
    if (n == 0) {  // a depth that is not a number equals nothing, not even itself
      DrawCircle(s, points[i].x, points[i].y, points[i].z, radius);
      ++i;
      continue;
    }
    s.Discs(centres, n, z, rim, rimCount);
  }
  return count;
}

int DrawBSplineStroke(PaintSurface& s, int count, const StrokePoint* points, float radius, const uint8_t colour[4]) {
  if (count < 4 || !(radius > 0.0f)) return 0;
  s.SetColor(colour);
  float rim[2 * kMaxRimVertices];
  const int rimCount = CircleRim(radius, rim);
  const BSplineBasis& basis = bsplineBasis();
  const float z = points[0].z;
  const float dt = 1.0f / radius;
  // Bounds the loop should dt be too small to advance t (an absurd radius).
  constexpr int kMaxDiscsPerSegment = 1 << 16;
  // The centres go to the surface a few hundred at a time, sharing the one rim.
  constexpr int kChunk = 256;
  float centres[2 * kChunk];
  int pending = 0, discs = 0;
  for (int k = 0; k + 3 < count; ++k) {
    const StrokePoint* q = points + k;
    float t = 0.0f;
    int n = 0;
    do {
      const float* b = basis.row[static_cast<int>(t * 32.0f + 0.5f)];
      centres[2 * pending] = b[0] * q[0].x + b[1] * q[1].x + b[2] * q[2].x + b[3] * q[3].x;
      centres[2 * pending + 1] = b[0] * q[0].y + b[1] * q[1].y + b[2] * q[2].y + b[3] * q[3].y;
      if (++pending == kChunk) {
        s.Discs(centres, pending, z, rim, rimCount);
        pending = 0;
      }
      ++discs;
      t += dt;
    } while (t < 1.0f && ++n < kMaxDiscsPerSegment);
  }
  s.Discs(centres, pending, z, rim, rimCount);
  return discs;
}

void DrawLineStroke(PaintSurface& s, float x1, float y1, float x2, float y2, float z, float width,
                    const uint8_t colour[4]) {
  s.SetColor(colour);
  s.SetLineWidth(width);
  s.Line(x1, y1, z, x2, y2, z);
}
