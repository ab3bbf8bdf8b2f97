// SvgPainting: a Paintly painting as SVG shapes, one element a stroke, from the records
// the engine's strokeDrawn observer gives (Add is that observer). The document is a
// white rectangle and one <g> per layer, coarse to fine, of the picture's size in pixels
// (width, height, viewBox). Disc chains and B-spline trails are paths of width 2R with
// round caps and joins through their disc centres, a single disc a circle of radius R,
// a line stroke a butt-capped line of the width the raster draws. Within a layer the
// shapes are in the raster's stacking order (farther depth first; at equal depth the
// first drawn last, as the "less" depth test keeps it). Coordinates are SVG pixels
// (y down, the raster's 0.375 offset included) rounded to 0.1; colours #rrggbb, with an
// opacity only below 1. Save writes the file whole or not at all (SafeFile.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paintly/PaintlyStroke.h"

class SvgPainting {
 public:
  SvgPainting(int width, int height) : width_(width), height_(height) {}

  void Add(const PaintlyStroke& stroke);
  void Clear();

  int width() const { return width_; }
  int height() const { return height_; }
  long strokes() const { return static_cast<long>(shapes_.size()); }
  // Strokes per layer, index = layer (a layer with none counts 0).
  std::vector<long> StrokesPerLayer() const;

  std::string Text() const;
  bool Save(const std::string& path, std::string* reason) const;

 private:
  struct Shape {
    int layer;
    StrokeShape shape;
    uint8_t rgba[4];
    uint32_t depth;  // the raster's stored depth: smaller is nearer
    uint32_t order;  // drawing order within the painting
    float radius, width;
    uint32_t first, count;  // into points_, in tenths of an SVG pixel
  };
  void AppendShape(std::string& out, const Shape& s, bool groupOpacity, float groupRadius) const;

  int width_, height_;
  std::vector<Shape> shapes_;
  std::vector<int32_t> points_;  // x, y pairs
};
