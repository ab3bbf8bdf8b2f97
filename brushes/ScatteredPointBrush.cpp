/*
 * Sprinkles points in a loop bounded by the brush's area times density. BrushBegin sets the
 * one-pixel point size, and later moves rely on it.
 */
#include "brushes/ScatteredPointBrush.h"

#include "brushes/BrushSettings.h"
#include "brushes/DabMath.h"
#include "paint/Random.h"

void ScatteredPointBrush::BrushBegin(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  s.SetPointSize(1.0f);
  BrushMove(s, sx, sy, tx, ty);
}

void ScatteredPointBrush::BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  const BrushSettings& b = settings();
  const bool jitter = b.autoPainting && b.sizeRandom;
  // Single precision on purpose: 10 * 10 * 0.2f rounds to exactly 20, giving 20 points.
  float size = static_cast<float>(b.GetSize());
  // The loop runs while i is below this, which rounds up: size 3 gives 1.8, so i = 0 and 1 paint
  // two points.
  float limit = size * size * density;
  // A 64-bit counter: an enormous size must not overflow it.
  for (long long i = 0; static_cast<float>(i) < limit; ++i) {
    if (jitter) {
      size = b.JitterSize(size);
      limit = size * size * density;
    }
    const int ox = ScatterOffset(size);
    const int oy = ScatterOffset(size);
    SetColor(s, sx + ox, sy + oy);
    float z = 0.0f;
    if (b.autoPainting) {
      // Leaves limit as it was, so the next loop test still goes by the size this point was
      // scattered with.
      if (jitter) size = b.JitterSize(size);
      z = RandomUnit();
    }
    s.SetLook(b.DabLook(z));
    s.Point(static_cast<float>(tx + ox), static_cast<float>(ty + oy), z);
  }
}
