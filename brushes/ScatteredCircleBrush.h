// ScatteredCircleBrush ("Scattered Circles"): 3 or 4 full 24-vertex discs per dab, each
// around the target moved by a scatter offset and coloured from the source point moved
// by the same offset. In the automatic pass the running size is jittered per disc and
// carries on, and each disc lies at its own random depth. Flushes after every dab.
#pragma once

#include "brushes/Brush.h"

class ScatteredCircleBrush : public Brush {
 public:
  using Brush::Brush;
  void BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) override;

  int baseCount = 3;
  int extraCountRange = 2;  // a dab paints baseCount + RandomInt(extraCountRange) discs
};
