// DotBrush ("Points"): one square point of the brush size per dab, centred on the
// target, coloured from the source point. The size is taken at BrushBegin only, so a
// mouse stroke keeps the size of its press; the automatic pass jitters it per dab and
// gives every point a random depth. Sizes below one pixel paint one pixel.
#pragma once

#include "brushes/Brush.h"

class DotBrush : public Brush {
 public:
  using Brush::Brush;
  void BrushBegin(PaintSurface& s, int sx, int sy, int tx, int ty) override;
  void BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) override;
};
