/*
 * Paints a dab as a loop of discs, each with its own offset, colour and look, then flushes the
 * surface.
 */
#include "brushes/ScatteredCircleBrush.h"

#include "brushes/BrushSettings.h"
#include "brushes/DabMath.h"
#include "paint/Disc.h"
#include "paint/Random.h"

void ScatteredCircleBrush::BrushMove(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  const BrushSettings& b = settings();
  float size = static_cast<float>(b.GetSize());
  const int count = (extraCountRange > 0 ? RandomInt(extraCountRange) : 0) + baseCount;
  for (int i = 0; i < count; ++i) {
    // Scatters by the running size, so in the automatic pass a disc spreads by the size the disc
    // before it left behind.
    const int ox = ScatterOffset(size);
    const int oy = ScatterOffset(size);
    SetColor(s, sx + ox, sy + oy);
    float z = 0.0f;
    if (b.autoPainting) {
      size = b.JitterSize(size);
      z = RandomUnit();
    }
    s.SetLook(b.DabLook(z));
    DrawFullCircle(s, static_cast<float>(tx + ox), static_cast<float>(ty + oy), z, size * 0.5f);
  }
  s.Flush();
}
