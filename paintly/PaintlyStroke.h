// PaintlyStroke: one stroke as the Paintly engine drew it, for exporting the painting as
// shapes rather than pixels. Coordinates are picture coordinates exactly as they went to
// the PaintSurface (x = column, y = row from the bottom, before the surface's 0.375
// offset). Its shape is what it asked of the surface, whatever its kind: discs list
// their centres in drawing order, each of `radius`; a line lists its two ends and has
// `width`. Every primitive of a stroke shares its colour and its depth z (0..1, larger
// is nearer). StrokeCapture is the surface the engine puts in front of the canvas to
// fill one.
#pragma once

#include <cstdint>
#include <vector>

#include "paint/PaintSurface.h"
#include "paintly/StrokeKind.h"

enum class StrokeShape : uint8_t { kDiscs, kLine };

struct PaintlyStroke {
  int layer = 0;  // 0 is the coarsest layer of the run
  StrokeKind kind = StrokeKind::Circle;  // the choice it was painted with
  StrokeShape shape = StrokeShape::kDiscs;
  float radius = 0;
  float width = 0;  // lines only: the width asked of the surface
  float z = 0;
  uint8_t rgba[4] = {0, 0, 0, 255};
  std::vector<float> xy;  // x0, y0, x1, y1, ...

  int PointCount() const { return static_cast<int>(xy.size() / 2); }
};

// Passes every call on to `target` and notes the stroke's colour, depth, shape, disc
// centres and line ends in `record` (whose xy, width and shape it resets first; layer,
// kind and radius are the caller's to fill).
class StrokeCapture : public PaintSurface {
 public:
  StrokeCapture(PaintSurface& target, PaintlyStroke& record) : target_(target), record_(record) {
    record_.xy.clear();
    record_.width = 0;
    record_.shape = StrokeShape::kDiscs;
  }

  void SetColor(const uint8_t rgba[4]) override {
    for (int i = 0; i < 4; ++i) record_.rgba[i] = rgba[i];
    target_.SetColor(rgba);
  }
  void SetPointSize(float size) override { target_.SetPointSize(size); }
  void Point(float x, float y, float z) override { target_.Point(x, y, z); }
  void SetLineWidth(float width) override {
    record_.width = width;
    target_.SetLineWidth(width);
  }
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override {
    record_.xy.insert(record_.xy.end(), {x1, y1, x2, y2});
    record_.shape = StrokeShape::kLine;
    record_.z = z1;
    target_.Line(x1, y1, z1, x2, y2, z2);
  }
  void Disc(float cx, float cy, float z, const float* rimXY, int rimCount) override {
    record_.xy.insert(record_.xy.end(), {cx, cy});
    record_.z = z;
    target_.Disc(cx, cy, z, rimXY, rimCount);
  }
  void Discs(const float* centresXY, int count, float z, const float* rimXY, int rimCount) override {
    if (count <= 0) return;
    record_.xy.insert(record_.xy.end(), centresXY, centresXY + 2 * count);
    record_.z = z;
    target_.Discs(centresXY, count, z, rimXY, rimCount);
  }
  void SetLook(const PaintLook& look) override { target_.SetLook(look); }
  void Flush() override { target_.Flush(); }

 private:
  PaintSurface& target_;
  PaintlyStroke& record_;
};
