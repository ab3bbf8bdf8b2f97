// PrimitiveSetup: how a primitive in picture coordinates becomes what the rasteriser
// fills. The views' projection adds 0.375 to x and y (in single precision, as OpenGL
// did) and maps a depth z (0..1, larger nearer) to window depth (1 - z) / 2, stored in
// 24 bits; vertices are then snapped to 1/256 pixel. A point is a square of its rounded
// size, a line the parallelogram of LineShape.h, a disc its rim around the centre. The
// SVG export places and stacks its shapes by the same functions.
#pragma once

#include <cstdint>

#include "canvas/Raster.h"

// The 0.375 offset: a picture coordinate in the window, not yet snapped.
inline float WindowOffset(float v) { return v + 0.375f; }
// The snapped window coordinate of a picture coordinate.
inline double WindowCoordinate(float v) { return SnapCoordinate(static_cast<double>(WindowOffset(v))); }
// The window depth of z, and the value the depth buffer stores for it ("less" keeps the
// smaller, so the larger z).
inline double WindowDepth(float z) { return (1.0 - static_cast<double>(z)) * 0.5; }
inline uint32_t StoredDepth(float z) { return QuantizeDepth(WindowDepth(z)); }

// A point of whole-pixel `size` at (x, y): four snapped window vertices.
void PointPolygon(float x, float y, float size, double out[8]);
// A line of whole-pixel `width`: four snapped window vertices, and its depth running along
// the major axis from one end to the other.
void LinePolygon(float x1, float y1, float x2, float y2, float width, double out[8]);
DepthPlane LineDepth(float x1, float y1, float z1, float x2, float y2, float z2);

// The snapped window vertices of a disc centred at (cx, cy), for its rim's `count`
// offsets: WindowCoordinate(cx + x) and WindowCoordinate(cy + y) of each. `modest`:
// every coordinate is far below 2^44 (kModest), where snapping needs no range test.
constexpr float kModest = 1e12f;
void DiscVertices(float cx, float cy, const float* rim, uint32_t count, bool modest, double* out);

// Centres and rim offsets below this are near the origin: there a disc's vertex, summed
// in single precision, offset by 0.375 and snapped, lies within 2^-6 of where it should.
constexpr float kNearOrigin = 65536.0f;
// The winding (+1 counter-clockwise, -1 clockwise) every disc of this rim keeps with its
// centre near the origin, or 0 when snapping could change the sign of its area (or make
// it zero). `closed`: the rim is the polygon; otherwise it is closed through the centre.
int8_t SureWinding(const float* rimXY, int n, bool closed);
