// ScatteredLineBrush ("Scattered Lines"): 3 or 4 segments per dab, each around the
// target moved by a scatter offset and coloured from the source point moved by the
// same offset. Samples whose source point falls outside the picture are skipped. In the
// gradient mode each segment takes the direction at its own sample; the running size
// is jittered per segment in the automatic pass and carries on to the next one.
#pragma once

#include "brushes/SegmentBrush.h"

class ScatteredLineBrush : public SegmentBrush {
 public:
  using SegmentBrush::SegmentBrush;
  void BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) override;

  int baseCount = 3;
  int extraCountRange = 2;  // a dab paints baseCount + RandomInt(extraCountRange) segments
};
