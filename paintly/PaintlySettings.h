// PaintlySettings: PaintlyParams, the one record of Paintly parameters, and its table.
// The dialog edits one, the style presets and preset files fill one, the batch tool's
// options write into one, and the engine reads a copy for each run. A new record holds
// the table's defaults, which are the "Velmorant" style. r0Radius is always 2^r0Level
// (the "r0-level" row keeps it so); radiusRatio stays 0.5, no row sets it; jitterMode
// follows the jitter amounts when PrepareForRun applies the "&Run" button's rules.
// The relief rows (relief, light, shine, bristles, canvas, soft edges) default to off, so
// a record that sets none of them paints what it painted before paint had relief.
#pragma once

#include "paintly/StrokeKind.h"
#include "relief/Lighting.h"
#include "settings/Param.h"

struct PaintlyParams {
  StrokeKind strokeType;
  float threshold;
  float curvature;
  float blurFactor;
  float gridSize;
  float opacity;
  int minStrokeLength;
  int maxStrokeLength;
  int layerCount;
  float r0Radius = 0;
  float radiusRatio = 0.5f;
  int r0Level;
  int jitterMode = 0;  // 0 none, 1 RGB, 2 HSV
  float jitterR, jitterG, jitterB;
  float jitterH, jitterS, jitterV;
  // Paint as a surface: relief 0 leaves the painting flat and unlit, as the four presets do.
  float relief;
  int lightAngle;   // degrees, counter-clockwise from the right
  int lightHeight;  // degrees above the canvas
  float shine;
  float bristles;
  float canvasGrain;
  int softEdges;    // stroke edges blended by the pixel's coverage

  PaintlyParams();
  void SetR0Level(int level);  // r0Level and r0Radius = 2^level
  // The "&Run" button: jitter mode from the amounts (RGB wins), max length raised to min.
  void PrepareForRun();
};

// Every parameter the user sets, in the dialog's order; "stroke" first.
const ParamTable<PaintlyParams>& PaintlyParamTable();

// The first line of a Paintly preset file (settings/PresetFile.h).
extern const char kPaintlyPresetTitle[];

// The light the Paintly rows set; `on` when the paint has relief.
LightSettings LightOf(const PaintlyParams& p, bool on);

// 1 when an RGB amount is set, else 2 when an HSV amount is, else 0.
int JitterModeOf(const PaintlyParams& p);
