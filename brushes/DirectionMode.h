// DirectionMode: where the line brushes take a segment's direction from, the "&Stroke
// Direction" choice: the direction vector ("Line Angle" or the right-button line), the
// picture's gradient, or the motion of the pointer.
#pragma once

#include "settings/KindTable.h"

enum class DirectionMode { Slider = 0, Gradient = 1, BrushDirection = 2 };

extern const KindTable kDirectionModes;
template <>
inline const KindTable& KindsOf<DirectionMode>() {
  return kDirectionModes;
}
