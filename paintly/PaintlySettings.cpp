#include "paintly/PaintlySettings.h"

namespace {
struct Preset {
  int strokeType;
  float threshold, curvature, blurFactor, gridSize, opacity;
  int minStrokeLength, maxStrokeLength, layerCount;
  float r0Radius, radiusRatio;
  int r0Level, jitterMode;
  float jitterR, jitterG, jitterB, jitterH, jitterS, jitterV;
};

const Preset kPresets[4] = {
    // Velmorant
    {0, 100, 1.0f, 0.5f, 1.0f, 1.0f, 4, 16, 3, 8.0f, 0.5f, 3, 0, 0, 0, 0, 0, 0, 0},
    // Expressionist
    {0, 50, 0.25f, 0.5f, 1.0f, 0.7f, 10, 16, 3, 8.0f, 0.5f, 3, 2, 0, 0, 0, 0, 0, 0.5f},
    // Color Wash
    {0, 200, 1.0f, 0.5f, 1.0f, 0.5f, 4, 16, 3, 8.0f, 0.5f, 3, 1, 0.3f, 0.3f, 0.3f, 0, 0, 0},
    // Pointillist
    {2, 100, 1.0f, 0.5f, 1.0f, 1.0f, 0, 0, 2, 4.0f, 0.5f, 2, 2, 0, 0, 0, 0.3f, 0, 1.0f},
};
}  // namespace

void PaintlySettings::ApplyStyle(int style) {
  if (style > kStyleCustomize || style < 0) style = kStyleVelmorant;
  paintlyStyle = style;
  if (style == kStyleCustomize) return;
  const Preset& p = kPresets[style];
  strokeType = p.strokeType;
  threshold = p.threshold;
  curvature = p.curvature;
  blurFactor = p.blurFactor;
  gridSize = p.gridSize;
  opacity = p.opacity;
  minStrokeLength = p.minStrokeLength;
  maxStrokeLength = p.maxStrokeLength;
  layerCount = p.layerCount;
  r0Radius = p.r0Radius;
  radiusRatio = p.radiusRatio;
  r0Level = p.r0Level;
  jitterMode = p.jitterMode;
  jitterR = p.jitterR;
  jitterG = p.jitterG;
  jitterB = p.jitterB;
  jitterH = p.jitterH;
  jitterS = p.jitterS;
  jitterV = p.jitterV;
}

void PaintlySettings::SetR0Level(int level) {
  r0Level = level;
  r0Radius = static_cast<float>(1 << level);
}

void PaintlySettings::PrepareForRun() {
  if (jitterR != 0 || jitterG != 0 || jitterB != 0)
    jitterMode = 1;
  else if (jitterH != 0 || jitterS != 0 || jitterV != 0)
    jitterMode = 2;
  else
    jitterMode = 0;
  if (maxStrokeLength < minStrokeLength) maxStrokeLength = minStrokeLength;
}

PaintlyParams PaintlySettings::Params() const {
  PaintlyParams p;
  p.strokeType = strokeType;
  p.threshold = threshold;
  p.curvature = curvature;
  p.blurFactor = blurFactor;
  p.gridSize = gridSize;
  p.opacity = opacity;
  p.minStrokeLength = minStrokeLength;
  p.maxStrokeLength = maxStrokeLength;
  p.layerCount = layerCount;
  p.r0Radius = r0Radius;
  p.radiusRatio = radiusRatio;
  p.jitterMode = jitterMode;
  p.jitterR = jitterR;
  p.jitterG = jitterG;
  p.jitterB = jitterB;
  p.jitterH = jitterH;
  p.jitterS = jitterS;
  p.jitterV = jitterV;
  return p;
}
