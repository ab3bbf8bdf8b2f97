/*
 * Paints a dab as several segments, handing DrawSegment a source and a target shifted alike, so
 * colour and clipping follow each sample.
 */
#include "brushes/ScatteredLineBrush.h"

#include "brushes/BrushSettings.h"
#include "brushes/DabMath.h"
#include "document/PaintDocument.h"
#include "paint/Random.h"

void ScatteredLineBrush::BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  const BrushSettings& b = settings();
  const PaintDocument& doc = *GetDocument();
  const DirectionMode mode = b.GetStrokeDirection();
  int size = b.GetSize();
  float dx = 0.0f, dy = 0.0f;
  // Called once, ahead of the loop: in BrushDirection mode it moves the last target, so a second
  // call for this dab would measure no motion.
  if (mode != DirectionMode::Gradient) Direction(mode, sx, sy, tx, ty, dx, dy);
  const int count = (extraCountRange > 0 ? RandomInt(extraCountRange) : 0) + baseCount;
  for (int i = 0; i < count; ++i) {
    const int ox = ScatterOffset(size);
    const int oy = ScatterOffset(size);
    const int px = sx + ox, py = sy + oy;
    // Skipping comes before the jitter, so a sample outside leaves the running size alone.
    if (px < 0 || px > doc.width - 1 || py < 0 || py > doc.height - 1) continue;
    if (mode == DirectionMode::Gradient) GradientDirection(px, py, dx, dy);
    if (b.autoPainting && b.sizeRandom) size = TruncToInt(b.JitterSize(static_cast<float>(size)));
    DrawSegment(s, px, py, tx + ox, ty + oy, dx, dy, static_cast<float>(size));
  }
}
