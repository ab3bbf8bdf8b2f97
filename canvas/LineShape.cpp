#include "canvas/LineShape.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
// Smallest |x - cx| + |y - cy| over the segment: the distance is convex and piecewise
// linear in the segment's parameter, so its minimum is at an end or where x or y meets
// the centre's.
double L1Distance(double x1, double y1, double x2, double y2, double cx, double cy) {
  const double dx = x2 - x1, dy = y2 - y1;
  auto at = [&](double t) { return std::fabs(x1 + t * dx - cx) + std::fabs(y1 + t * dy - cy); };
  double best = std::min(at(0), at(1));
  if (dx != 0) {
    const double t = (cx - x1) / dx;
    if (t > 0 && t < 1) best = std::min(best, at(t));
  }
  if (dy != 0) {
    const double t = (cy - y1) / dy;
    if (t > 0 && t < 1) best = std::min(best, at(t));
  }
  return best;
}

bool InDiamond(double x, double y, double cx, double cy) { return std::fabs(x - cx) + std::fabs(y - cy) < 0.5; }

// Whether the line draws a pixel in column `col`: it crosses the diamond of one of the
// pixels there near the line, other than the one holding the last end.
bool DrawsColumn(double x1, double y1, double x2, double y2, int col) {
  const double cx = col + 0.5;
  // The rows the line passes in this column, and their neighbours.
  const double yLo = std::floor(std::min(y1, y2)), yHi = std::floor(std::max(y1, y2));
  const double dx = x2 - x1;
  double y = y1;
  if (dx != 0) y = y1 + std::clamp((cx - x1) / dx, 0.0, 1.0) * (y2 - y1);
  const double row = std::clamp(std::floor(y), yLo, yHi);
  for (double r = row - 1; r <= row + 1; ++r) {
    const double cy = r + 0.5;
    if (InDiamond(x2, y2, cx, cy)) continue;
    if (L1Distance(x1, y1, x2, y2, cx, cy) < 0.5) return true;
  }
  return false;
}

// The x-major case; the y-major one is the same with the axes swapped.
void MajorAxisLine(double x1, double y1, double x2, double y2, double width, double out[8]) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double slope = dx != 0 ? dy / dx : 0;
  const bool forward = dx >= 0;
  // The plain parallelogram covers centres in [min x, max x); where an end column
  // disagrees with the rule, that end moves to the column's near or far edge.
  const int first = static_cast<int>(std::floor(x1)), last = static_cast<int>(std::floor(x2));
  const double lo = std::min(x1, x2), hi = std::max(x1, x2);
  auto covered = [&](int col) { return col + 0.5 >= lo && col + 0.5 < hi; };
  double ax = x1, bx = x2;
  const bool drawFirst = DrawsColumn(x1, y1, x2, y2, first);
  if (covered(first) != drawFirst) ax = (forward == drawFirst) ? first : first + 1.0;
  if (last != first) {
    const bool drawLast = DrawsColumn(x1, y1, x2, y2, last);
    if (covered(last) != drawLast) bx = (forward == drawLast) ? last + 1.0 : last;
  } else if (!drawFirst) {
    bx = ax;  // nothing in the one column the line touches
  }
  const double ay = y1 + (ax - x1) * slope, by = y1 + (bx - x1) * slope;
  const double h = width * 0.5;
  const double corners[8] = {ax, ay - h, bx, by - h, bx, by + h, ax, ay + h};
  std::copy(corners, corners + 8, out);
}
}  // namespace

bool XMajorLine(double x1, double y1, double x2, double y2) { return std::fabs(x2 - x1) >= std::fabs(y2 - y1); }

void LineParallelogram(double x1, double y1, double x2, double y2, double width, double out[8]) {
  if (XMajorLine(x1, y1, x2, y2)) {
    MajorAxisLine(x1, y1, x2, y2, width, out);
    return;
  }
  MajorAxisLine(y1, x1, y2, x2, width, out);
  for (int i = 0; i < 8; i += 2) std::swap(out[i], out[i + 1]);
}
