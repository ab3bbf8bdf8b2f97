#include "brushes/BrushTable.h"

// Placeholder until the brushes land: every entry paints nothing.
void CreateBrushTable(PaintDocument* document, std::unique_ptr<Brush> (&table)[6]) {
  static const char* const kNames[6] = {"Points", "Lines", "Circles", "Scattered Points", "Scattered Lines",
                                        "Scattered Circles"};
  for (int i = 0; i < 6; ++i) table[i] = std::make_unique<Brush>(document, kNames[i]);
}
