#include "brushes/BrushTable.h"

#include "brushes/CircleBrush.h"
#include "brushes/DotBrush.h"
#include "brushes/LineBrush.h"
#include "brushes/ScatteredCircleBrush.h"
#include "brushes/ScatteredLineBrush.h"
#include "brushes/ScatteredPointBrush.h"

// The generator is seeded once at program start (or by a test), never here.
void CreateBrushTable(PaintDocument* document, std::unique_ptr<Brush> (&table)[6]) {
  table[0] = std::make_unique<DotBrush>(document, "Points");
  table[1] = std::make_unique<LineBrush>(document, "Lines");
  table[2] = std::make_unique<CircleBrush>(document, "Circles");
  table[3] = std::make_unique<ScatteredPointBrush>(document, "Scattered Points");
  table[4] = std::make_unique<ScatteredLineBrush>(document, "Scattered Lines");
  table[5] = std::make_unique<ScatteredCircleBrush>(document, "Scattered Circles");
}
