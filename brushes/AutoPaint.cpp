/*
 * Walks a grid over the picture and has the current brush paint at each point. PaintGrid does the
 * walking on any surface and leaves depth alone; AutoPaint checks the sizes, prepares the canvas's
 * depth and copies the result into the document. The brushes learn of the pass through
 * autoPainting in the settings they share with the table.
 */
#include "brushes/AutoPaint.h"

#include <chrono>

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"

namespace {
// The slider offers 1..16; anything smaller could stop a float sum from advancing.
float GridStep(float spacing) { return spacing >= 1.0f ? spacing : 1.0f; }
}  // namespace

bool PaintGrid(BrushTable& brushes, PaintSurface& surface, const RunCallback& progress) {
  const PaintDocument& doc = brushes.document();
  if (!doc.HasPicture()) return false;
  BrushSettings& settings = brushes.settings();
  const float stepX = GridStep(settings.spacingX), stepY = GridStep(settings.spacingY);
  const auto start = std::chrono::steady_clock::now();
  RunProgress state;
  // Dabs the grid will place, for the fraction done (the float sums as the loops take them).
  double total = 0;
  {
    long columns = 0, rows = 0;
    for (float x = 0.0f; x < doc.paintWidth; x += stepX) ++columns;
    for (float y = 0.0f; y < doc.paintHeight; y += stepY) ++rows;
    total = static_cast<double>(columns) * rows;
  }
  // Without a callback nothing can ask for a stop. The answer to the final report is ignored, so a
  // stop requested there does not turn a finished pass into a stopped one.
  auto report = [&](bool done) {
    if (!progress) return false;
    state.layerDone = done;
    state.fraction = total > 0 ? state.strokes / total : 1.0;
    state.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return progress(state);
  };
  bool finished = true;
  settings.autoPainting = true;
  for (float x = 0.0f; finished && x < doc.paintWidth; x += stepX) {
    for (float y = 0.0f; y < doc.paintHeight; y += stepY) {
      const int xi = static_cast<int>(x), yi = static_cast<int>(y);
      brushes.Current().BrushBegin(surface, xi, yi, xi, yi);
      ++state.strokes;
      if (report(false)) {
        // The break leaves only this column; the flag ends the outer loop. Leaving this way, not
        // by returning, lets autoPainting be reset and the surface flushed after a stop too.
        finished = false;
        break;
      }
    }
  }
  settings.autoPainting = false;
  surface.Flush();
  report(true);
  return finished;
}

bool AutoPaint(PaintDocument& doc, BrushTable& brushes, Canvas& canvas, const RunCallback& progress) {
  if (!doc.HasPicture() || !canvas.valid()) return false;
  if (canvas.width() != doc.paintWidth || canvas.height() != doc.paintHeight) return false;
  // ReadBack fills this buffer with three bytes per pixel, so its size is checked before anything
  // is painted.
  if (doc.painting.size() != static_cast<size_t>(doc.paintWidth) * doc.paintHeight * 3) return false;
  canvas.SetDepthTest(true);
  canvas.ClearDepth();
  const bool finished = PaintGrid(brushes, canvas, progress);
  canvas.ReadBack(doc.painting.data());
  canvas.ClearDepth();
  canvas.SetDepthTest(false);
  return finished;
}
