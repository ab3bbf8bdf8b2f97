// The six brushes, in the order of the "Brush" choice: 0 "Points", 1 "Lines",
// 2 "Circles", 3 "Scattered Points", 4 "Scattered Lines", 5 "Scattered Circles".
#pragma once

#include <memory>

#include "brushes/Brush.h"

class PaintDocument;

// Fills table[0..5] with new brushes that paint for `document`.
void CreateBrushTable(PaintDocument* document, std::unique_ptr<Brush> (&table)[6]);
