// PaintSurface: the one narrow interface through which brushes and Paintly paint.
// Coordinates are picture coordinates (x = column, y = row from the bottom row), the
// way OpenGL sees them with one unit per pixel and the 0.375 offset already applied by
// the surface. z is a depth from 0 to 1; a larger z lies nearer the viewer. Colours are
// red, green, blue, alpha bytes; every primitive blends with source alpha. The real
// surface is the memory canvas; tests may substitute a recording one.
#pragma once

#include <cstdint>

// How the discs that follow lay their paint. The default, flat paint with hard edges, is
// the canvas's classic drawing; a surface may ignore the rest (a recording one does).
struct PaintLook {
  bool softEdges = false;  // a pixel takes the disc's colour by the share of it the disc covers
  float relief = 0;        // 0 lays no height; up to 1, the paint's thickness (HeightField.h)
  int level = 0;           // 0..255: the base the paint stands on; later strokes stand higher
  float bristles = 0;      // 0..1: hair ridges and a ragged edge
  bool Flat() const { return !softEdges && !(relief > 0.0f); }
};

class PaintSurface {
 public:
  virtual ~PaintSurface() = default;

  virtual void SetColor(const uint8_t rgba[4]) = 0;
  // Square points of the given side in pixels, centred on the vertex (no smoothing).
  virtual void SetPointSize(float size) = 0;
  virtual void Point(float x, float y, float z) = 0;
  // Aliased lines of the given width; wider than the driver draws are drawn as quads.
  virtual void SetLineWidth(float width) = 0;
  virtual void Line(float x1, float y1, float z1, float x2, float y2, float z2) = 0;
  // A filled disc: a triangle fan around (cx, cy, z) through rimCount rim vertices given
  // as offsets from the centre (rimXY holds x0, y0, x1, y1, ...). The fan is closed by
  // the caller repeating the first rim vertex.
  virtual void Disc(float cx, float cy, float z, const float* rimXY, int rimCount) = 0;
  // The same disc at each of `count` centres (centresXY holds x0, y0, x1, y1, ...), in
  // order: a stroke's discs handed over at once.
  virtual void Discs(const float* centresXY, int count, float z, const float* rimXY, int rimCount) {
    for (int i = 0; i < count; ++i) Disc(centresXY[2 * i], centresXY[2 * i + 1], z, rimXY, rimCount);
  }
  // The look of what is drawn from now on (a stroke's discs share one). Discs take all of
  // it; points and lines keep their hard edges and, with relief, lay a slab of paint.
  virtual void SetLook(const PaintLook& look) { (void)look; }
  // Makes everything drawn so far reach the pixels (batched surfaces send their batch).
  virtual void Flush() {}
};
