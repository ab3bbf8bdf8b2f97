/*
 * Supplies the constant rows behind kBrushKinds, whose order is also the order in which BrushTable
 * stores its brushes.
 */
#include "brushes/BrushKind.h"

namespace {
constexpr KindRow kRows[] = {
    {static_cast<int>(BrushKind::Points), "points", "Points", 'p', false},
    {static_cast<int>(BrushKind::Lines), "lines", "Lines", 'l', true},
    {static_cast<int>(BrushKind::Circles), "circles", "Circles", 'c', false},
    {static_cast<int>(BrushKind::ScatteredPoints), "scattered-points", "Scattered Points", 'q', false},
    {static_cast<int>(BrushKind::ScatteredLines), "scattered-lines", "Scattered Lines", 'm', true},
    {static_cast<int>(BrushKind::ScatteredCircles), "scattered-circles", "Scattered Circles", 'd', false},
};
}  // namespace

// The extern declaration in the header gives this constant external linkage, which constexpr alone
// would not.
constexpr KindTable kBrushKinds(kRows, "The brush the mouse and the automatic pass paint with");
