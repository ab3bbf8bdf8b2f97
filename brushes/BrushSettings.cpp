/*
 * Defines the table of user settings and the calculations the brushes make from them. The table
 * supplies the defaults of a new record, and its setters keep linked fields together. The jitter
 * and look functions depend on autoPainting, so the same brush code behaves differently under the
 * mouse and in the automatic pass.
 */
#include "brushes/BrushSettings.h"

#include <algorithm>
#include <cmath>

#include "paint/Random.h"

namespace {
using B = BrushSettings;

// Goes through the method so that the direction vector follows the angle; writing the field alone
// would leave the old vector in use.
void SetAngle(B& b, double v) { b.SetLineAngle(v); }
// The "Spacing" slider sets both steps of the grid.
void SetSpacing(B& b, double v) {
  b.spacingY = static_cast<float>(v);
  b.spacingX = b.spacingY;
}

constexpr unsigned kLine = kParamLineBrushOnly;

constexpr Param<B> kRows[] = {
    ToggleRow<&B::anotherGradient>("another-gradient", "&Another Gradient", false,
                                   "Line directions follow the another image's gradient (once one is loaded)",
                                   kLine | kParamNoOption),
    ToggleRow<&B::edgeClipping>("edge-clipping", "&Edge Clipping", true, "Line brushes stop their lines at edges",
                                kLine),
    ChoiceRow<&B::strokeDirection>("stroke-direction", "&Stroke Direction", kDirectionModes,
                                   DirectionMode::Slider, "Where the line brushes take their direction from", kLine),
    NumberRow<&B::size>("size", "Size", 1, 40, 1, 10, "Brush size in pixels; the length of a line"),
    NumberRow<&B::lineWidth>("line-width", "Line Width", 1, 40, 1, 1, "Width of the line brushes' lines in pixels",
                             kLine),
    WithSetter(NumberRow<&B::lineAngle>("line-angle", "Line Angle", 0, 359, 1, 0,
                                        "Direction of the lines in degrees, counter-clockwise from the right", kLine),
               &SetAngle),
    NumberRow<&B::alpha>("brush-alpha", "Alpha", 0, 1, 0.01, 1, "Opacity of the brush"),
    WithSetter(NumberRow<&B::spacingX>("spacing", "Spacing", 1, 16, 1, 4,
                                       "Grid step of the automatic pass in pixels"),
               &SetSpacing),
    ToggleRow<&B::sizeRandom>("size-rand", "&Size Rand.", true, "The automatic pass varies each dab's size"),
    ToggleRow<&B::colorRandom>("color-rand", "&Color Rand.", true, "Kept for the record: colours are never varied",
                               kParamNoOption),
    ToggleRow<&B::smoothStrokes>("smooth-strokes", "Smooth Strokes", true,
                                 "Fill the gap between two pointer positions with dabs; off: one dab a pointer event",
                                 kParamNoOption),
    NumberRow<&B::edgeThreshold>("edge-threshold", "Edge Threshold", 0, 500, 1, 200,
                                 "Gradient above which a pixel is an edge, for clipping and Paintly's clip lines",
                                 kParamAnyMode),
    NumberRow<&B::relief>("brush-relief", "Relief", 0, 1, 0.01, 0,
                          "How high the circle brushes' paint stands under the light; 0 paints flat"),
};
constexpr ParamTable<B> kTable(kRows);

// Degrees to radians and back with pi rounded to single precision (3.14159274).
constexpr double kDegToRad = 0.017453293005625408;
constexpr double kRadToDeg = 57.29577791868204;

// Scales s by a random factor around 1: an amount of 0.5 takes a size of 40 to between 20 and 60.
// When jitter is off, no random number is drawn and the sequence does not advance.
float Jitter(float s, float amount, const B& b) {
  if (!b.autoPainting || !b.sizeRandom) return s;
  return s * (1.0f + (1.0f - 2.0f * RandomUnit()) * amount);
}
}  // namespace

const ParamTable<BrushSettings>& BrushParamTable() { return kTable; }

// Several fields have no initialiser of their own and get their first value here.
BrushSettings::BrushSettings() { kTable.ApplyDefaults(*this); }

void BrushSettings::SetLineAngle(double degrees) {
  // The vector is computed from the truncated angle, so 45.9 points the line at 45 degrees.
  lineAngle = static_cast<int>(degrees);
  directionX = static_cast<float>(std::cos(lineAngle * kDegToRad));
  directionY = static_cast<float>(std::sin(lineAngle * kDegToRad));
}

void BrushSettings::SetDirection(float x, float y) {
  directionX = x;
  directionY = y;
  if (x == 0.0f) {
    lineAngle = 90;
    return;
  }
  // Truncation is towards zero and the factor is slightly small, so (1, -1) gives about
  // -44.999999, then -44, and 316 after the wrap.
  int angle = static_cast<int>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * kRadToDeg);
  if (angle < 0) angle += 360;
  lineAngle = angle;
}

float BrushSettings::JitterSize(float s) const { return Jitter(s, sizeJitter, *this); }

float BrushSettings::JitterLineWidth(float w) const { return Jitter(w, lineWidthJitter, *this); }

PaintLook BrushSettings::DabLook(float z) const {
  PaintLook look;
  // Written as a negation so that NaN also paints flat. This return leaves the dab counter
  // untouched.
  if (!(relief > 0.0f)) return look;
  look.softEdges = true;
  look.relief = relief;
  look.bristles = 0.5f;
  // Caps only the factor used for the level, keeping it within 255; the look itself receives the
  // relief as set.
  const float r = std::min(relief, 1.0f);
  if (autoPainting) {
    // Depth 0.5 with relief 0.5 gives 63.75, rounded to level 64.
    look.level = static_cast<int>(std::min(1.0f, std::max(0.0f, z)) * 255.0f * r + 0.5f);
  } else {
    // The counter rises after use, so the first dab lies on level 0. After 100 dabs, 100 / 16 is
    // 6, and relief 0.5 makes that level 3.
    look.level = static_cast<int>(std::min(255L, reliefDabs / 16) * r + 0.5f);
    ++reliefDabs;
  }
  return look;
}
