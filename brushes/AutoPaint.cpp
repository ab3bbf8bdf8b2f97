#include "brushes/AutoPaint.h"

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "canvas/GlCanvas.h"
#include "document/PaintDocument.h"

namespace {
// The slider offers 1..16; anything smaller could stop a float sum from advancing.
float GridStep(float spacing) { return spacing >= 1.0f ? spacing : 1.0f; }
}  // namespace

bool PaintGrid(BrushTable& brushes, PaintSurface& surface, const std::function<void()>& afterDab,
               const StopRequest& stop) {
  const PaintDocument& doc = brushes.document();
  if (!doc.HasPicture()) return false;
  BrushSettings& settings = brushes.settings();
  const float stepX = GridStep(settings.spacingX), stepY = GridStep(settings.spacingY);
  bool finished = true;
  settings.autoPainting = 1;
  for (float x = 0.0f; finished && x < doc.paintWidth; x += stepX) {
    for (float y = 0.0f; y < doc.paintHeight; y += stepY) {
      const int xi = static_cast<int>(x), yi = static_cast<int>(y);
      brushes.Current().BrushBegin(surface, xi, yi, xi, yi);
      if (afterDab) {
        surface.Flush();
        afterDab();
      }
      if (stop && stop()) {
        finished = false;
        break;
      }
    }
  }
  settings.autoPainting = 0;
  return finished;
}

bool AutoPaint(PaintDocument& doc, BrushTable& brushes, GlCanvas& canvas, const std::function<void()>& afterDab,
               const StopRequest& stop) {
  if (!doc.HasPicture() || !canvas.valid()) return false;
  if (canvas.width() != doc.paintWidth || canvas.height() != doc.paintHeight) return false;
  if (doc.painting.size() != static_cast<size_t>(doc.paintWidth) * doc.paintHeight * 3) return false;
  canvas.SetDepthTest(true);
  canvas.ClearDepth();
  const bool finished = PaintGrid(brushes, canvas, afterDab, stop);
  canvas.ReadBack(doc.painting.data());
  canvas.ClearDepth();
  canvas.SetDepthTest(false);
  return finished;
}
