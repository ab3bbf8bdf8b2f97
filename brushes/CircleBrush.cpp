/*
 * Paints a dab by settling size, colour, depth and look before drawing the disc.
 */
#include "brushes/CircleBrush.h"

#include "brushes/BrushSettings.h"
#include "brushes/DabMath.h"
#include "paint/Disc.h"
#include "paint/Random.h"

void CircleBrush::BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  const BrushSettings& b = settings();
  const float size = b.JitterSize(static_cast<float>(b.GetSize()));
  SetColor(s, sx, sy);
  // Mouse dabs draw no random number here and all lie at depth 0.
  const float z = b.autoPainting ? RandomUnit() : 0.0f;
  s.SetLook(b.DabLook(z));
  DrawCircle(s, static_cast<float>(tx), static_cast<float>(ty), z, size * 0.5f);
}
