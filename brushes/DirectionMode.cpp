/*
 * Ties each DirectionMode value to its texts and a letter, in the table that
 * KindsOf<DirectionMode> hands out.
 */
#include "brushes/DirectionMode.h"

namespace {
constexpr KindRow kRows[] = {
    {static_cast<int>(DirectionMode::Slider), "slider", "Slider/Right Mouse", 's', false},
    {static_cast<int>(DirectionMode::Gradient), "gradient", "Gradient", 'g', false},
    {static_cast<int>(DirectionMode::BrushDirection), "brush", "Brush Direction", 'b', false},
};
}  // namespace

constexpr KindTable kDirectionModes(kRows, "Where the line brushes take their direction from");
