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
#include <memory>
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
  // A record costs 20 bytes and its points a few bytes each, kept as they are printed:
  // tenths, each point after the first as its move from the one before, moves that print
  // nothing left out (a line keeps both ends), as zigzag varints. Both grow in chunks, so
  // a long run never holds a half-copied buffer. Layers past 65535 count as 65535.
  template <typename T, int kShift>
  class Chunked {
   public:
    void push_back(const T& v) {
      if ((size_ & kMask) == 0) chunks_.emplace_back(new T[size_t{1} << kShift]);
      chunks_.back()[size_ & kMask] = v;
      ++size_;
    }
    const T& operator[](size_t i) const { return chunks_[i >> kShift][i & kMask]; }
    size_t size() const { return size_; }
    void clear() {
      chunks_.clear();
      size_ = 0;
    }

   private:
    static constexpr size_t kMask = (size_t{1} << kShift) - 1;
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
  };
  struct Shape {
    uint32_t firstLow;   // where its points start in points_ (48 bits)
    uint16_t firstHigh;
    uint16_t layer;
    uint32_t depthShape;  // the raster's stored depth (24 bits, smaller is nearer), shape << 24
    float radius;
    uint8_t rgba[4];
    uint64_t first() const { return firstLow | static_cast<uint64_t>(firstHigh) << 32; }
    uint32_t depth() const { return depthShape & 0xffffff; }
    StrokeShape shape() const { return static_cast<StrokeShape>(depthShape >> 24); }
  };
  void PutVarint(uint64_t v);
  void AppendShape(std::string& out, const Shape& s, bool groupOpacity, float groupRadius) const;

  int width_, height_;
  Chunked<Shape, 12> shapes_;  // in drawing order
  Chunked<uint8_t, 16> points_;
};
