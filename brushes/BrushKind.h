// BrushKind: the six brushes of the "&Brush" choice, in its order. The table gives each
// one's name, menu item and whether it is a line brush (then the stroke direction, line
// width, line angle, another gradient and edge clipping apply, and the right-button line
// sets its direction). BrushTable makes one brush of each kind.
#pragma once

#include "settings/KindTable.h"

enum class BrushKind { Points = 0, Lines, Circles, ScatteredPoints, ScatteredLines, ScatteredCircles };

extern const KindTable kBrushKinds;
template <>
inline const KindTable& KindsOf<BrushKind>() {
  return kBrushKinds;
}

inline bool IsLineBrush(BrushKind kind) {
  const KindRow* row = RowOf(kind);
  return row && row->lineBrush;
}
