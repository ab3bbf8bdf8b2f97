/*
 * Paints a dab as one segment. Direction may advance the stored last target, so it runs exactly
 * once per dab, before DrawSegment.
 */
#include "brushes/LineBrush.h"

#include "brushes/BrushSettings.h"
#include "brushes/DabMath.h"

void LineBrush::BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  const BrushSettings& b = settings();
  float dx = 0.0f, dy = 0.0f;
  Direction(b.GetStrokeDirection(), sx, sy, tx, ty, dx, dy);
  const float length = b.JitterSize(static_cast<float>(b.GetSize()));
  DrawSegment(s, sx, sy, tx, ty, dx, dy, length);
}
