// ScatteredPointBrush ("Scattered Points"): one-pixel points sprinkled over a square of
// the brush size around the target, ceil(size * size * 0.2) per dab for the mouse. Each
// point is coloured from the source point moved by the same offset. In the automatic
// pass the running size is jittered twice per point and the point count follows it.
#pragma once

#include "brushes/Brush.h"

class ScatteredPointBrush : public Brush {
 public:
  using Brush::Brush;
  void BrushBegin(PaintSurface& s, int sx, int sy, int tx, int ty) override;
  void BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) override;

  float density = 0.2f;  // points per square pixel of the brush's square
};
