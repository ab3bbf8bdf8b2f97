/*
 * Finds the direction of a line dab and draws its segment. BrushBegin resets the motion state and
 * then calls the derived brush's BrushMove, which asks Direction or GradientDirection for a vector
 * and passes it to DrawSegment. The last target and last motion live from dab to dab, so
 * BrushDirection depends on the order of calls.
 */
#include "brushes/SegmentBrush.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "brushes/BrushSettings.h"
#include "brushes/DabMath.h"
#include "document/PaintDocument.h"
#include "paint/ClipLength.h"
#include "paint/Random.h"

namespace {
// Needs a size of at least 1; the callers reach it only after DocumentReady.
int Clamp(int v, int size) { return v < 0 ? 0 : (v >= size ? size - 1 : v); }
}  // namespace

void SegmentBrush::BrushBegin(PaintSurface& s, int sx, int sy, int tx, int ty) {
  if (!DocumentReady(GetDocument())) return;
  s.SetLineWidth(settings().JitterLineWidth(static_cast<float>(settings().GetLineWidth())));
  lastX_ = tx;
  lastY_ = ty;
  // Keeps a new stroke from reusing the motion vector of the one before.
  moved_ = false;
  BrushMove(s, sx, sy, tx, ty);
}

void SegmentBrush::GradientDirection(int sx, int sy, float& dx, float& dy) const {
  const PaintDocument& doc = *GetDocument();
  const bool another = settings().anotherGradient && doc.anotherLoaded;
  const std::vector<float>& gxMap = another ? doc.anotherGradientX : doc.gradientX;
  const std::vector<float>& gyMap = another ? doc.anotherGradientY : doc.gradientY;
  // Row by row index; the cast comes first so that the product is not computed in int.
  const size_t i = static_cast<size_t>(Clamp(sy, doc.height)) * doc.width + Clamp(sx, doc.width);
  float gx = 0.0f, gy = 0.0f;
  // Maps too short for this pixel leave a zero gradient, which ends as the horizontal direction
  // below.
  if (i < gxMap.size() && i < gyMap.size()) {
    gx = gxMap[i];
    gy = gyMap[i];
  }
  // A quarter turn makes the segment run along an edge, not across it: gradient (1, 0) gives (0,
  // 1). The length is kept, so the maps' magnitude scales the segment.
  dx = -gy;
  dy = gx;
  // Flat pixels hold NaN in both maps; a lone NaN is treated as 0 so no NaN reaches a vertex.
  if (std::isnan(dx)) dx = 0.0f;
  if (std::isnan(dy)) dy = 0.0f;
  if (dx == 0.0f && dy == 0.0f) {
    dx = 1.0f;
    dy = 0.0f;
  }
}

void SegmentBrush::Direction(DirectionMode mode, int sx, int sy, int tx, int ty, float& dx, float& dy) {
  switch (mode) {
    case DirectionMode::Slider:
      settings().GetDirectionVector(dx, dy);
      return;
    case DirectionMode::Gradient:
      GradientDirection(sx, sy, dx, dy);
      return;
    case DirectionMode::BrushDirection: {
      dx = static_cast<float>(tx - lastX_);
      dy = static_cast<float>(ty - lastY_);
      const double length2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
      if (length2 != 0.0) {
        const double length = std::sqrt(length2);
        // Scales the motion to length 1, so pointer speed does not stretch the segment: a move of
        // (3, 4) gives (0.6, 0.8).
        motionX_ = dx = static_cast<float>(dx / length);
        motionY_ = dy = static_cast<float>(dy / length);
        moved_ = true;
      } else if (moved_) {
        dx = motionX_;
        dy = motionY_;
      } else {
        // No motion yet: a zero vector would draw nothing at all.
        settings().GetDirectionVector(dx, dy);
      }
      lastX_ = tx;
      lastY_ = ty;
      return;
    }
  }
  // A value outside the enum (no default above, so a new mode left out here warns).
  std::printf("Invalid stroke direction definition\n");
  dx = dy = 0.0f;
}

void SegmentBrush::DrawSegment(PaintSurface& s, int sx, int sy, int tx, int ty, float dx, float dy, float length) {
  const PaintDocument& doc = *GetDocument();
  const BrushSettings& b = settings();
  float x1, y1, x2, y2;
  if (!b.GetEdgeClipping()) {
    const float half = length / 2;
    x1 = tx - half * dx;
    y1 = ty - half * dy;
    x2 = tx + half * dx;
    y2 = ty + half * dy;
  } else {
    const float m = length * 0.5f;
    // The edge image is used only if it holds exactly three bytes per picture pixel; otherwise the
    // clipping gets a null pointer.
    const uint8_t* edges = doc.edgeImage.size() == static_cast<size_t>(doc.width) * doc.height * 3
                               ? doc.edgeImage.data()
                               : nullptr;
    // Each half is measured on its own from the source pixel, then laid off from the target. With
    // a = 5 and c = 2 the segment reaches 5 one way and 2 the other, so it need not stay centred.
    const float a = ClipLength(sx, sy, dx, dy, m, edges, doc.width, doc.height);
    const float c = ClipLength(sx, sy, -dx, -dy, m, edges, doc.width, doc.height);
    x1 = tx + a * dx;
    y1 = ty + a * dy;
    x2 = tx - c * dx;
    y2 = ty - c * dy;
  }
  SetColor(s, sx, sy);
  const float z1 = b.autoPainting ? RandomUnit() : 0.0f;
  const float z2 = b.autoPainting ? RandomUnit() : 0.0f;
  // The ends have separate depths but the segment has one look, taken from the larger.
  s.SetLook(b.DabLook(std::max(z1, z2)));
  s.Line(static_cast<float>(RoundCoord(x1)), static_cast<float>(RoundCoord(y1)), z1,
         static_cast<float>(RoundCoord(x2)), static_cast<float>(RoundCoord(y2)), z2);
}
