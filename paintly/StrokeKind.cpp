#include "paintly/StrokeKind.h"

namespace {
constexpr KindRow kRows[] = {
    {static_cast<int>(StrokeKind::Curve), "curve", "Curve Brush", 'r', false},
    {static_cast<int>(StrokeKind::BSpline), "bspline", "BSpline Brush", 'b', false},
    {static_cast<int>(StrokeKind::Circle), "circle", "Circle Brush", 'c', false},
    {static_cast<int>(StrokeKind::ClipLine), "clip-line", "Clip Line Brush", 'p', false},
    {static_cast<int>(StrokeKind::Line), "line", "Line Brush", 'l', false},
};
}  // namespace

constexpr KindTable kStrokeKinds(kRows, "The shape of every stroke");
