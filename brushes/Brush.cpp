#include "brushes/Brush.h"

#include "brushes/BrushSettings.h"
#include "document/PaintDocument.h"

void Brush::SetColor(PaintSurface& s, int sx, int sy) const {
  const uint8_t* p = document_->GetSourcePixel(sx, sy);
  const uint8_t rgba[4] = {p[0], p[1], p[2], static_cast<uint8_t>(settings().GetAlpha() * 255.0)};
  s.SetColor(rgba);
}

const BrushSettings& Brush::settings() const { return *document_->settings; }
