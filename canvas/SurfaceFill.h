// SurfaceFill: fills one stroke's discs with a PaintLook, for the canvas, into one band
// of rows. The discs are true circles of the given radius (window centre = picture centre
// + 0.375), taken together: each pixel blends once with the stroke, by the share of it the
// disc round the nearest point of the stroke's spine covers (its exact area with soft
// edges, else 1 where the pixel centre is inside) times the stroke texture's opacity.
// Discs set along a line closer than their union can tell apart (Paintly's curves) are
// taken as the capsule round that line. The texture's frame is the spine through the disc
// centres: a pixel takes the distance along and across from its nearest point. With the
// depth test, a pixel takes the stroke where its depth is less than the stored one, and
// keeps the stroke's depth and height where the stroke covers at least half of it, so the
// stroke whose colour shows is the one whose height shows.
#pragma once

#include <cstdint>

#include "canvas/Raster.h"
#include "paint/PaintSurface.h"

struct SurfaceDiscs {
  const float* centres = nullptr;  // x, y in picture coordinates
  uint32_t count = 0;
  float radius = 0;
  float z = 0;  // seeds the texture together with the first centre
  uint8_t rgba[4] = {0, 0, 0, 255};
  uint32_t depth = 0;  // quantised window depth
  bool depthTest = false;
  PaintLook look;
};

// Pixels changed, as columns x0 .. x1 - 1 and rows y0 .. y1 - 1 (empty when x0 >= x1).
struct FilledBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// `heights` (w x h, may be null) takes the stroke's height where its look has relief.
FilledBox FillSurfaceDiscs(const RasterTarget& target, uint16_t* heights, const SurfaceDiscs& discs);

// The exact area of the circle of radius r around (cx, cy) inside the unit pixel whose
// lower-left corner is (x, y).
double CirclePixelArea(double cx, double cy, double r, int x, int y);
