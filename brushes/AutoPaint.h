// AutoPaint: the automatic painting pass ("Paint"). One BrushBegin of the current brush
// per grid point, column by column from x = 0, each column from the bottom row up, in
// steps of spacingX / spacingY accumulated in single precision (2.5 gives 0, 2, 5, 7),
// source and target being the same picture pixel. autoPainting is set during the pass.
// Steps below 1 (or NaN) are taken as 1, so the pass always ends. Nothing without a picture.
#pragma once

#include "paint/RunProgress.h"

class BrushTable;
class Canvas;
class PaintDocument;
class PaintSurface;

// The grid of dabs of the table's current brush over its document, on any surface, with
// the table's settings (autoPainting set on them for the pass). `progress` (one layer)
// hears of every dab and of the end; returning true ends the pass there, keeping what is
// painted (the GUI's Escape and Cancel: huge brushes can make a pass take minutes).
// False when it was stopped.
bool PaintGrid(BrushTable& brushes, PaintSurface& surface, const RunCallback& progress = nullptr);

// The whole pass on the canvas (doc is the table's document): depth test on with a
// cleared depth buffer so the dab with the larger random z stays on top, the grid, the
// canvas read back into doc.painting (also after a stop), depth cleared and off again.
// Needs the canvas to be the picture's size. False when nothing was painted or it was
// stopped early.
bool AutoPaint(PaintDocument& doc, BrushTable& brushes, Canvas& canvas, const RunCallback& progress = nullptr);
