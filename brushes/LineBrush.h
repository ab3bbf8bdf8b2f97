// LineBrush ("Lines"): one segment of the brush size per dab, centred on the target,
// coloured from the source point, oriented by the stroke direction mode and cut at
// edges when edge clipping is on. A source point outside the picture is still drawn:
// its gradient is read at the clamped pixel, and edge clipping shrinks it to a point.
#pragma once

#include "brushes/SegmentBrush.h"

class LineBrush : public SegmentBrush {
 public:
  using SegmentBrush::SegmentBrush;
  void BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) override;
};
