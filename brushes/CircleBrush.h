// CircleBrush ("Circles"): one filled disc of the brush size per dab (radius size / 2)
// centred on the target, coloured from the source point; small discs get a coarser rim
// (DrawCircle). In the automatic pass the size is jittered per dab and the disc lies at
// a random depth. Paintly draws its discs with the same DrawCircle primitive.
#pragma once

#include "brushes/Brush.h"

class CircleBrush : public Brush {
 public:
  using Brush::Brush;
  void BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) override;
};
