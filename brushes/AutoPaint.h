// AutoPaint: the automatic painting pass ("Paint"). One BrushBegin of the current brush
// per grid point, column by column from x = 0, each column from the bottom row up, in
// steps of spacingX / spacingY accumulated in single precision (2.5 gives 0, 2, 5, 7),
// source and target being the same picture pixel. autoPainting is 1 during the pass.
// Steps below 1 (or NaN) are taken as 1, so the pass always ends. Nothing without a picture.
#pragma once

#include <functional>

class BrushTable;
class GlCanvas;
class PaintDocument;
class PaintSurface;

// Polled after every dab; true ends the pass there, keeping what is painted (the GUI's
// Escape). Huge brushes can make a pass take minutes.
using StopRequest = std::function<bool()>;

// The grid of dabs of the table's current brush over its document, on any surface, with
// the table's settings (autoPainting set on them for the pass); after every dab, when
// afterDab is set, the surface is flushed and afterDab called (the GUI presents the
// canvas there in "Safer" mode).
// False when a stop request ended it early.
bool PaintGrid(BrushTable& brushes, PaintSurface& surface, const std::function<void()>& afterDab,
               const StopRequest& stop = nullptr);

// The whole pass on the canvas (doc is the table's document): depth test on with a
// cleared depth buffer so the dab with the larger random z stays on top, the grid, the canvas read back into
// doc.painting (also after a stop), depth cleared and off again. Needs the canvas to be
// the picture's size. False when nothing was painted or a stop request ended it early.
bool AutoPaint(PaintDocument& doc, BrushTable& brushes, GlCanvas& canvas, const std::function<void()>& afterDab,
               const StopRequest& stop = nullptr);
