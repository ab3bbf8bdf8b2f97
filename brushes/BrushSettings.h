// BrushSettings: every parameter of interactive painting and of the automatic pass, and
// the table of those the user sets (BrushParamTable). The Brush Dialog and the batch
// tool write the fields; the brushes read them. A new record holds the table's defaults
// (the values the program opens with). SetLineAngle and SetDirection keep the angle and
// the direction vector in step the way the "Line Angle" slider and the right-button line
// do (angles use single-precision pi, so 90 gives (-4.37e-8, 1)). autoPainting and
// lineBrushSelected are state, not settings: the automatic pass and the brush table set them.
#pragma once

#include "brushes/DirectionMode.h"
#include "paint/PaintSurface.h"
#include "settings/Param.h"

struct BrushSettings {
  bool autoPainting = false;  // while the automatic pass runs: size jitter and random depth
  float spacingX;
  float spacingY;
  bool edgeClipping;
  bool sizeRandom;
  bool colorRandom;           // read by nothing: the sampled colour is never altered
  bool anotherGradient;
  float sizeJitter = 0.5f;
  float lineWidthJitter = 0.2f;
  float edgeThreshold;
  bool lineBrushSelected = false;
  DirectionMode strokeDirection;
  int size;
  int lineWidth;
  int lineAngle;
  float alpha;
  float directionX = 1.0f;
  float directionY = 0.0f;
  bool smoothStrokes;  // mouse strokes fill the gaps between pointer events (DabSpacing)
  float relief;  // paint height of the circle brushes' dabs; 0 flat
  // State: relief dabs laid so far; later dabs stand on higher levels (HeightField.h).
  mutable long reliefDabs = 0;

  BrushSettings();

  int GetSize() const { return size; }
  int GetLineWidth() const { return lineWidth; }
  int GetLineAngle() const { return lineAngle; }
  float GetAlpha() const { return alpha; }
  DirectionMode GetStrokeDirection() const { return strokeDirection; }
  bool GetEdgeClipping() const { return edgeClipping; }
  void GetDirectionVector(float& x, float& y) const { x = directionX; y = directionY; }

  // The "Line Angle" slider: stores the truncated angle and its direction vector.
  void SetLineAngle(double degrees);
  // The right-button line: stores (x, y) unchanged and derives the truncated angle.
  void SetDirection(float x, float y);
  // Applies the size jitter of the automatic pass to s (unchanged when it is off).
  float JitterSize(float s) const;
  float JitterLineWidth(float w) const;
  // The look of the next circle dab at depth z: flat without relief; with it, soft edges,
  // and a level from z in the automatic pass (the dab that shows stands higher) or from
  // the dab's order for the mouse (a level every 16 dabs, the last from the 4080th on).
  PaintLook DabLook(float z) const;
};

// The Brush Dialog's sliders, toggles and stroke direction, in its order. The brush
// itself is chosen from the BrushKind table.
const ParamTable<BrushSettings>& BrushParamTable();
