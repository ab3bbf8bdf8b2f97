// The filled-disc primitive shared by "Circles", "Scattered Circles" and Paintly.
// A triangle fan from a 24-entry sine/cosine table (15 degree steps). DrawCircle thins
// the rim for small radii (step 8/radius truncated, kept within 1..6: radius 1 gives a
// 4-vertex diamond, radius 4 twelve vertices, above 4 all 24); DrawFullCircle always
// uses all 24. Both close the fan with the vertex at angle 0.
#pragma once

#include "paint/PaintSurface.h"

void DrawCircle(PaintSurface& s, float x, float y, float z, float radius);
void DrawFullCircle(PaintSurface& s, float x, float y, float z, float radius);

// DrawCircle's rim for this radius, as offsets from the centre with the first vertex
// repeated at the end; returns the vertex count (at most kMaxRimVertices). Many discs of
// one radius can then go to PaintSurface::Discs with one rim.
constexpr int kMaxRimVertices = 25;
int CircleRim(float radius, float rim[2 * kMaxRimVertices]);
