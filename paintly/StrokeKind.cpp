#include "paintly/StrokeKind.h"

#include <cmath>
#include <utility>

#include "paint/ClipLength.h"
#include "paint/Random.h"
#include "paintly/PaintlyImages.h"
#include "paintly/PaintlySettings.h"
#include "paintly/StrokeRender.h"
#include "paintly/StrokeTrace.h"

namespace {
// Adds 0.5 and rounds down, staying in floating point (no int overflow). Rounding down,
// not toward zero, keeps a clipped end one pixel outside the picture outside, so the
// line still reaches the border pixel.
float RoundCoordinate(float v) { return std::floor(v + 0.5f); }

// Along the edges of the reference; with no steps allowed, the start pixel alone.
int TraceCurve(const StrokeStart& s, StrokePoint* points) {
  if (s.traced && s.tracedCount > 0 && s.tracedCount <= kMaxStrokePoints) {
    const float z = RandomUnit();  // the draw TraceStroke makes first
    for (int i = 0; i < s.tracedCount; ++i) points[i] = {s.traced[i].x, s.traced[i].y, z};
    return s.tracedCount;
  }
  return TraceStroke(s.col, s.row, s.radius, *s.im, *s.params, points);
}

int TraceDab(const StrokeStart& s, StrokePoint* points) {
  points[0] = {static_cast<float>(s.col), static_cast<float>(s.row), RandomUnit()};
  return 1;
}

// The reference's gradient at the start pixel and its length; false where it is flat.
// Lines run across it; where there is none they run along x, as "Line Angle" 0 gives the
// brushes, rather than leave a hole.
bool Gradient(const StrokeStart& s, float& gx, float& gy, float& g) {
  ReferenceGradient(s.col, s.row, s.im->reference, s.im->w, s.im->h, gx, gy);
  g = std::sqrt(gx * gx + gy * gy);
  return g > 0.0f && std::isfinite(g);
}

// Up to 4 radii each way, stopped where the edge image changes; the ends rounded.
int TraceClipLine(const StrokeStart& s, StrokePoint* points) {
  float gx = 0, gy = 0, g = 0;
  const bool flat = !Gradient(s, gx, gy, g);
  const float dx = flat ? 1.0f : -gy / g, dy = flat ? 0.0f : gx / g;
  const float x = static_cast<float>(s.col), y = static_cast<float>(s.row);
  const float reach = s.radius * 8.0f * 0.5f;
  const PaintlyImages& im = *s.im;
  const float a = ClipLength(s.col, s.row, dx, dy, reach, im.edges, im.w, im.h);
  const float b = ClipLength(s.col, s.row, -dx, -dy, reach, im.edges, im.w, im.h);
  const float z = RandomUnit();
  points[0] = {RoundCoordinate(x + a * dx), RoundCoordinate(y + a * dy), z};
  points[1] = {RoundCoordinate(x - b * dx), RoundCoordinate(y - b * dy), z};
  return 2;
}

// 0.8 radii in all, centred on the start pixel.
int TraceShortLine(const StrokeStart& s, StrokePoint* points) {
  float gx = 0, gy = 0, g = 0;
  const bool flat = !Gradient(s, gx, gy, g);
  const float x = static_cast<float>(s.col), y = static_cast<float>(s.row);
  const float length = 0.8f * s.radius;
  const float hx = flat ? 0.5f * length : -0.5f * length * gy / g;
  const float hy = flat ? 0.0f : 0.5f * length * gx / g;
  const float z = RandomUnit();
  points[0] = {x - hx, y - hy, z};
  points[1] = {x + hx, y + hy, z};
  return 2;
}

StrokeDrawn DrawDiscChain(PaintSurface& s, const StrokePoint* points, int count, float radius,
                          const uint8_t colour[4]) {
  return {DrawCircleStroke(s, count, points, radius, colour), 0};
}

// Too short a path for one segment is drawn as its discs.
StrokeDrawn DrawBSplineTrail(PaintSurface& s, const StrokePoint* points, int count, float radius,
                             const uint8_t colour[4]) {
  if (count < 4) return DrawDiscChain(s, points, count, radius, colour);
  return {DrawBSplineStroke(s, count, points, radius, colour), 0};
}

StrokeDrawn DrawOneDab(PaintSurface& s, const StrokePoint* points, int, float radius, const uint8_t colour[4]) {
  return {DrawDab(s, points[0].x, points[0].y, points[0].z, radius, colour), 0};
}

// Two radii wide.
StrokeDrawn DrawWideLine(PaintSurface& s, const StrokePoint* points, int, float radius, const uint8_t colour[4]) {
  DrawLineStroke(s, points[0].x, points[0].y, points[1].x, points[1].y, points[0].z, 2.0f * radius, colour);
  return {0, 1};
}

constexpr StrokeKindRow kRows[] = {
    {{static_cast<int>(StrokeKind::Curve), "curve", "Curve Brush", 'r', false}, true, false, TraceCurve, DrawDiscChain},
    {{static_cast<int>(StrokeKind::BSpline), "bspline", "BSpline Brush", 'b', false},
     true,
     false,
     TraceCurve,
     DrawBSplineTrail},
    {{static_cast<int>(StrokeKind::Circle), "circle", "Circle Brush", 'c', false}, false, false, TraceDab, DrawOneDab},
    {{static_cast<int>(StrokeKind::ClipLine), "clip-line", "Clip Line Brush", 'p', false},
     false,
     true,
     TraceClipLine,
     DrawWideLine},
    {{static_cast<int>(StrokeKind::Line), "line", "Line Brush", 'l', false}, false, false, TraceShortLine, DrawWideLine},
};

template <size_t... I>
constexpr std::array<KindRow, sizeof...(I)> NamesOf(std::index_sequence<I...>) {
  return {{kRows[I].names...}};
}
constexpr std::array<KindRow, std::size(kRows)> kNames = NamesOf(std::make_index_sequence<std::size(kRows)>());
}  // namespace

constexpr KindTable kStrokeKinds(kNames, "The shape of every stroke");

const StrokeKindRow* StrokeKindRowOf(StrokeKind kind) {
  for (const StrokeKindRow& row : kRows)
    if (row.names.value == static_cast<int>(kind)) return &row;
  return nullptr;
}
