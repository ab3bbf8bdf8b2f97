#include "brushes/BrushSettings.h"

#include <cmath>

#include "paint/Random.h"

namespace {
// Degrees to radians and back with pi rounded to single precision (3.14159274).
constexpr double kDegToRad = 0.017453293005625408;
constexpr double kRadToDeg = 57.29577791868204;

float Jitter(float s, float amount, const BrushSettings& b) {
  if (!b.autoPainting || !b.sizeRandom) return s;
  return s * (1.0f + (1.0f - 2.0f * RandomUnit()) * amount);
}
}  // namespace

void BrushSettings::SetLineAngle(double degrees) {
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
  int angle = static_cast<int>(std::atan2(static_cast<double>(y), static_cast<double>(x)) * kRadToDeg);
  if (angle < 0) angle += 360;
  lineAngle = angle;
}

float BrushSettings::JitterSize(float s) const { return Jitter(s, sizeJitter, *this); }

float BrushSettings::JitterLineWidth(float w) const { return Jitter(w, lineWidthJitter, *this); }
