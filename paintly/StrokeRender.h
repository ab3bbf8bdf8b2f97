// StrokeRender: draws Paintly strokes on a PaintSurface, in picture coordinates.
// Every disc is the "Circles" disc (DrawCircle, rim thinned for small radii). Each
// renderer sets the stroke colour once and returns the number of discs it drew.
// DrawBSplineStroke needs 4 or more points and draws nothing otherwise; each of its
// count - 3 segments gets a disc at t = 0 and one per 1/radius step short of t = 1.
#pragma once

#include <cstdint>

#include "paint/PaintSurface.h"
#include "paintly/StrokeTrace.h"

// Uniform cubic B-spline weights B0..B3 at t = i / 32, i = 0..32.
struct BSplineBasis {
  float row[33][4];
  BSplineBasis();
};
const BSplineBasis& bsplineBasis();

int DrawDab(PaintSurface& s, float x, float y, float z, float radius, const uint8_t colour[4]);
int DrawCircleStroke(PaintSurface& s, int count, const StrokePoint* points, float radius, const uint8_t colour[4]);
int DrawBSplineStroke(PaintSurface& s, int count, const StrokePoint* points, float radius, const uint8_t colour[4]);
void DrawLineStroke(PaintSurface& s, float x1, float y1, float x2, float y2, float z, float width,
                    const uint8_t colour[4]);
