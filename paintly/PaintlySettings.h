// PaintlySettings: the Paintly dialog's parameters and its four style presets.
// The GUI owns one and its widgets write the fields; a run copies Params() so nothing
// carries over between runs. ApplyStyle(0..3) loads a preset, 4 ("Customize") keeps the
// values, above 4 counts as 0. PrepareForRun applies the "Run" button's rules.
#pragma once

struct PaintlyParams {
  int strokeType = 0;  // 0 curve, 1 B-spline, 2 circle, 3 clip line, 4 line
  float threshold = 100.0f;
  float curvature = 1.0f;
  float blurFactor = 0.5f;
  float gridSize = 1.0f;
  float opacity = 1.0f;
  int minStrokeLength = 4;
  int maxStrokeLength = 16;
  int layerCount = 3;
  float r0Radius = 8.0f;
  float radiusRatio = 0.5f;
  int jitterMode = 0;  // 0 none, 1 RGB, 2 HSV
  float jitterR = 0, jitterG = 0, jitterB = 0;
  float jitterH = 0, jitterS = 0, jitterV = 0;
};

enum PaintlyStyle { kStyleVelmorant = 0, kStyleExpressionist, kStyleColorWash, kStylePointillist, kStyleCustomize };

struct PaintlySettings {
  int paintlyStyle = 0;
  int strokeType = 0;
  float threshold = 0;
  float curvature = 0;
  float blurFactor = 0;
  float gridSize = 0;
  float opacity = 0;
  int minStrokeLength = 0;
  int maxStrokeLength = 0;
  int layerCount = 0;
  float r0Radius = 0;
  float radiusRatio = 0;
  int r0Level = 0;
  int jitterMode = 0;
  float jitterR = 0, jitterG = 0, jitterB = 0;
  float jitterH = 0, jitterS = 0, jitterV = 0;

  PaintlySettings() { ApplyStyle(kStyleVelmorant); }

  void ApplyStyle(int style);
  void SetR0Level(int level);  // r0Level and r0Radius = 2^level
  // The "Run" button: jitter mode from the amounts (RGB wins), max length raised to min.
  void PrepareForRun();
  PaintlyParams Params() const;
};
