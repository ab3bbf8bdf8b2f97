/*
 * Turns pointer positions into dab positions. StrokeDabs remembers the last position and hands
 * each gap to DabsBetween, which cuts it into equal steps no longer than DabSpacingFor allows.
 * Begin, or a MoveTo with no stroke open, starts the chain; End breaks it, so the next MoveTo dabs
 * only its own point instead of bridging from the old one.
 */
#include "brushes/DabSpacing.h"

#include <algorithm>
#include <cmath>

#include "brushes/BrushSettings.h"

namespace {
constexpr double kSpacingFraction = 0.25;
}

double DabSpacingFor(double dabSize) { return std::max(1.0, dabSize * kSpacingFraction); }

std::vector<DabPoint> DabsBetween(DabPoint from, DabPoint to, double dabSize) {
  std::vector<DabPoint> dabs;
  const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return dabs;
  // Rounding up keeps the step within the spacing: a gap of 10 with dab size 12 has spacing 3, so
  // ceil(3.33) = 4 steps of 2.5.
  const long steps = static_cast<long>(std::ceil(length / DabSpacingFor(dabSize)));
  dabs.reserve(static_cast<size_t>(steps));
  DabPoint previous = from;
  for (long i = 1; i <= steps; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(steps);
    const DabPoint p = i == steps ? to
                                  : DabPoint{static_cast<int>(std::lround(from.x + dx * t)),
                                             static_cast<int>(std::lround(from.y + dy * t))};
    if (p == previous) continue;
    dabs.push_back(p);
    previous = p;
  }
  return dabs;
}

int DabFootprint(const BrushSettings& settings) {
  return settings.lineBrushSelected ? settings.GetLineWidth() : settings.GetSize();
}

std::vector<DabPoint> StrokeDabs::Begin(DabPoint at) {
  last_ = at;
  open_ = true;
  return {at};
}

std::vector<DabPoint> StrokeDabs::MoveTo(DabPoint to, bool smooth, double dabSize) {
  if (!open_ || !smooth) {
    open_ = true;
    last_ = to;
    return {to};
  }
  std::vector<DabPoint> dabs = DabsBetween(last_, to, dabSize);
  last_ = to;
  return dabs;
}
