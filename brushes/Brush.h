// Brush: turns one pointer position into one dab of paint.
// Every operation takes a source point (a picture pixel, row 0 at the bottom; it may lie
// outside the picture, colours are then clamped to the border) and a target point (where
// the dab goes on the canvas, in the same picture frame). BrushBegin starts a stroke and
// always paints one dab; BrushMove paints one dab; BrushEnd paints nothing.
// Colour comes from the source picture under the source point, opacity from "Alpha".
// A brush reads the document and the settings it was made with; it owns neither.
#pragma once

#include "paint/PaintSurface.h"

class PaintDocument;
struct BrushSettings;

class Brush {
 public:
  Brush(const PaintDocument* document, const BrushSettings* settings, const char* name)
      : document_(document), settings_(settings), name_(name) {}
  virtual ~Brush() = default;

  virtual void BrushBegin(PaintSurface& s, int sx, int sy, int tx, int ty) { BrushMove(s, sx, sy, tx, ty); }
  virtual void BrushMove(PaintSurface&, int, int, int, int) {}
  virtual void BrushEnd(PaintSurface&, int, int, int, int) {}

  const PaintDocument* GetDocument() const { return document_; }
  const char* name() const { return name_; }

 protected:
  // Sets the surface colour to the source pixel at (sx, sy) (clamped) with "Alpha".
  void SetColor(PaintSurface& s, int sx, int sy) const;
  const BrushSettings& settings() const { return *settings_; }

 private:
  const PaintDocument* document_;
  const BrushSettings* settings_;
  const char* name_;
};
