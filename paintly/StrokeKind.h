// StrokeKind: the shape of a Paintly stroke, the "S&troke" choice, one table row a kind.
// A row gives the kind's names (options, preset files, menu item), how its points are
// traced from the start pixel and how they are drawn. Curve and BSpline follow the
// reference's edges (discs along the path, or a B-spline through it), Circle is one disc,
// ClipLine a segment across the gradient cut at edges, Line a short segment across it.
// The engine only calls a row; a stroke's record and its SVG form follow from what the
// row drew (discs or a line, see PaintlyStroke.h), so a new kind is its enum value and row.
#pragma once

#include <cstdint>

#include "settings/KindTable.h"

class PaintSurface;
struct PaintlyImages;
struct PaintlyParams;
struct StrokePoint;

enum class StrokeKind { Curve = 0, BSpline = 1, Circle = 2, ClipLine = 3, Line = 4 };

extern const KindTable kStrokeKinds;
template <>
inline const KindTable& KindsOf<StrokeKind>() {
  return kStrokeKinds;
}

// Where a stroke starts and what its points may depend on.
struct StrokeStart {
  int col = 0, row = 0;  // the start pixel, inside the picture
  float radius = 0;      // the layer's, positive and finite
  const PaintlyImages* im = nullptr;
  const PaintlyParams* params = nullptr;
  // Its path traced ahead (TracePath, any z) when the row follows the reference, else null.
  const StrokePoint* traced = nullptr;
  int tracedCount = 0;
};

// What one stroke drew, for the layer's figures.
struct StrokeDrawn {
  int discs = 0, lines = 0;
};

struct StrokeKindRow {
  KindRow names;
  // The path follows the reference from the start pixel, reading only the layer's images,
  // so the grid pass traces it ahead on every core (TracePaths) and hands it to `trace`.
  bool followsReference;
  // The trace reads the edge image (PaintlyImages::edges); runs of the other kinds leave
  // it unread, so a video need not make it for each frame.
  bool readsEdges;
  // Fills `points` (kMaxStrokePoints room), all at one depth drawn from the shared
  // generator after the stroke's colour, and returns their count (at least 1).
  int (*trace)(const StrokeStart& start, StrokePoint* points);
  // Draws the points in `colour`, each primitive at the points' depth.
  StrokeDrawn (*draw)(PaintSurface& s, const StrokePoint* points, int count, float radius, const uint8_t colour[4]);
};

// The row of a kind; nullptr for a value outside the table.
const StrokeKindRow* StrokeKindRowOf(StrokeKind kind);
