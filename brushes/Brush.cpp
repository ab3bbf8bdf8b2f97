#include "brushes/Brush.h"

#include "brushes/BrushSettings.h"
#include "document/PaintDocument.h"

void Brush::SetColor(PaintSurface& s, int sx, int sy) const {
  const uint8_t* p = document_->GetSourcePixel(sx, sy);
  // The slider keeps alpha in 0..1; anything else must not become an undefined conversion.
  const float alpha = settings().GetAlpha();
  const double a = alpha >= 0.0f ? (alpha <= 1.0f ? alpha : 1.0) : 0.0;
  const uint8_t rgba[4] = {p[0], p[1], p[2], static_cast<uint8_t>(a * 255.0)};
  s.SetColor(rgba);
}
