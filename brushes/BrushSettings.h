// BrushSettings: every parameter of interactive painting and of the automatic pass.
// The GUI owns one and its widgets write the fields; brushes and the canvas read them.
// Start values are those the program opens with. SetLineAngle and SetDirection keep
// the angle and the direction vector in step the way the "Line Angle" slider and the
// right-button line do (angles use single-precision pi, so 90 gives (-4.37e-8, 1)).
#pragma once

struct BrushSettings {
  int autoPainting = 0;     // 1 while the automatic pass runs: size jitter and random depth
  float spacingX = 4.0f;
  float spacingY = 4.0f;
  int edgeClipping = 1;
  int sizeRandom = 1;
  int colorRandom = 1;      // read by nothing: the sampled colour is never altered
  int anotherGradient = 0;
  float colorJitter = 0.15f;
  float sizeJitter = 0.5f;
  float lineWidthJitter = 0.2f;
  float edgeThreshold = 200.0f;
  int lineBrushSelected = 0;
  int strokeDirection = 0;  // 0 slider/right mouse, 1 gradient, 2 brush direction
  int size = 10;
  int lineWidth = 1;
  int lineAngle = 0;
  float alpha = 1.0f;
  float directionX = 1.0f;
  float directionY = 0.0f;

  int GetSize() const { return size; }
  int GetLineWidth() const { return lineWidth; }
  int GetLineAngle() const { return lineAngle; }
  float GetAlpha() const { return alpha; }
  int GetStrokeDirection() const { return strokeDirection; }
  int GetEdgeClipping() const { return edgeClipping; }
  void GetDirectionVector(float& x, float& y) const { x = directionX; y = directionY; }

  // The "Line Angle" slider: stores the truncated angle and its direction vector.
  void SetLineAngle(double degrees);
  // The right-button line: stores (x, y) unchanged and derives the truncated angle.
  void SetDirection(float x, float y);
  // Applies the size jitter of the automatic pass to s (unchanged when it is off).
  float JitterSize(float s) const;
  float JitterLineWidth(float w) const;
};
