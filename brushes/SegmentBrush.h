// SegmentBrush: what the two line brushes share. The direction of a dab by the
// "Stroke Direction" mode (Slider: the direction vector, Gradient: perpendicular to the
// gradient at a source pixel, BrushDirection: the motion since the last target point), and one segment of a given
// length centred on a target point, cut at edges of the edge image when edge clipping
// is on. Each brush object keeps its own last target point, set by every BrushBegin.
// Mode 2 takes the slider's direction until the stroke has moved (so the press and every
// dab of the automatic pass are painted), then keeps the last motion while it stands still.
#pragma once

#include "brushes/Brush.h"
#include "brushes/DirectionMode.h"

class SegmentBrush : public Brush {
 public:
  using Brush::Brush;
  // Sets the (jittered) line width and the last target point, then paints one dab.
  void BrushBegin(PaintSurface& s, int sx, int sy, int tx, int ty) override;

 protected:
  // Gradient direction at the source pixel, clamped into the picture.
  void GradientDirection(int sx, int sy, float& dx, float& dy) const;
  // The direction for `mode`; BrushDirection moves the last target point to (tx, ty).
  void Direction(DirectionMode mode, int sx, int sy, int tx, int ty, float& dx, float& dy);
  // Draws a segment of `length` around (tx, ty); clipping walks from (sx, sy).
  void DrawSegment(PaintSurface& s, int sx, int sy, int tx, int ty, float dx, float dy, float length);

  int lastX_ = 0, lastY_ = 0;
  bool moved_ = false;  // the stroke begun by the last BrushBegin has moved
  float motionX_ = 0.0f, motionY_ = 0.0f;
};
