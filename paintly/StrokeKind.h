// StrokeKind: the shape of a Paintly stroke, the "S&troke" choice. Curve and BSpline
// trace a curved stroke (discs along it, or a B-spline through it), Circle paints one
// disc, ClipLine a segment across the gradient cut at edges, Line a short segment across
// the gradient. The table gives each kind's name and menu item.
#pragma once

#include "settings/KindTable.h"

enum class StrokeKind { Curve = 0, BSpline = 1, Circle = 2, ClipLine = 3, Line = 4 };

extern const KindTable kStrokeKinds;
template <>
inline const KindTable& KindsOf<StrokeKind>() {
  return kStrokeKinds;
}
