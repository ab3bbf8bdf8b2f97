#include "brushes/DotBrush.h"

#include "brushes/BrushSettings.h"
#include "brushes/DabMath.h"
#include "paint/Random.h"

void DotBrush::BrushBegin(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  const BrushSettings& b = settings();
  int size = b.GetSize();
  if (b.autoPainting && b.sizeRandom) size = TruncToInt(b.JitterSize(static_cast<float>(size)));
  // A jittered size of 1 can truncate to 0; OpenGL would refuse it and keep the old size.
  s.SetPointSize(static_cast<float>(size < 1 ? 1 : size));
  BrushMove(s, sx, sy, tx, ty);
}

void DotBrush::BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  SetColor(s, sx, sy);
  const float z = settings().autoPainting ? RandomUnit() : 0.0f;
  s.SetLook(settings().DabLook(z));
  s.Point(static_cast<float>(tx), static_cast<float>(ty), z);
}
