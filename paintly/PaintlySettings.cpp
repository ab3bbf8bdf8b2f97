/*
 * Defines the Paintly parameters as one constant table, a row per setting with its name, label,
 * range, step, default and help text, and the few rules that tie settings together. A new record
 * is filled from the table, and later edits go through the same rows. Values derived from others
 * are kept right in two places: SetR0Level updates the radius at once, while PrepareForRun settles
 * the jitter mode and the longest stroke, so it has to come after the last edit and before the
 * run.
 */
#include "paintly/PaintlySettings.h"

namespace {
using P = PaintlyParams;

// Goes through SetR0Level because writing r0Level alone would leave r0Radius at its old value; a
// fraction is cut off, so 3.9 gives level 3.
void SetLevel(P& p, double v) { p.SetR0Level(static_cast<int>(v)); }

// Vertical sliders in the dialog's jitter grid.
constexpr unsigned kJitter = kParamVertical;
constexpr unsigned kSurface = kParamSurface;
// The light falls on dabs of the automatic pass too.
constexpr unsigned kLight = kParamSurface | kParamAnyMode;

// Each row is bound to its field by a member pointer, and the order here is the order the dialog
// shows. The defaults work together: level 3 with 3 layers paints radii 8, 4 and 2, and Grid Size
// 1 makes the cells as wide as the radius. At level 0 only radius 1 is painted whatever Layers
// says, as the next, 0.5, is below the engine's 0.75 limit.
constexpr Param<P> kRows[] = {
    ChoiceRow<&P::strokeType>("stroke", "S&troke", kStrokeKinds, StrokeKind::Curve,
                              "The shape of every stroke"),
    NumberRow<&P::threshold>("threshold", "Threshold", 0, 250, 1, 100,
                             "Cell error that earns a stroke: higher leaves more of the layer below"),
    NumberRow<&P::curvature>("curvature", "Curvature", 0, 1, 0.01, 1,
                             "How sharply curved strokes may turn: 0 keeps them straight"),
    NumberRow<&P::blurFactor>("blur", "Blur", 0, 1, 0.01, 0.5,
                              "Blur of the reference each layer matches, as a fraction of the radius"),
    NumberRow<&P::gridSize>("grid-size", "Grid Size", 0, 1, 0.01, 1,
                            "Cell size as a fraction of the radius; 0 means one-pixel cells"),
    NumberRow<&P::minStrokeLength>("min-stroke", "MinStrokeL", 0, 30, 1, 4,
                                   "Control points a curved stroke has before it may stop"),
    NumberRow<&P::maxStrokeLength>("max-stroke", "MaxStrokeL", 0, 30, 1, 16,
                                   "Most steps of a curved stroke; raised to the minimum at Run"),
    NumberRow<&P::opacity>("alpha", "Alpha", 0, 1, 0.01, 1, "Opacity of every stroke"),
    NumberRow<&P::layerCount>("layers", "Layers", 1, 5, 1, 3, "Most layers to paint, coarse to fine"),
    WithSetter(NumberRow<&P::r0Level>("r0-level", "R0 Level", 0, 5, 1, 3,
                                      "First layer's stroke radius is 2 to this power; each layer halves it"),
               &SetLevel),
    NumberRow<&P::jitterR>("jitter-r", "Jr", 0, 1, 0.01, 0, "Red jitter of stroke colours", kJitter),
    NumberRow<&P::jitterG>("jitter-g", "Jg", 0, 1, 0.01, 0, "Green jitter of stroke colours", kJitter),
    NumberRow<&P::jitterB>("jitter-b", "Jb", 0, 1, 0.01, 0, "Blue jitter of stroke colours", kJitter),
    NumberRow<&P::jitterH>("jitter-h", "Jh", 0, 1, 0.01, 0, "Hue jitter of stroke colours; RGB jitter wins", kJitter),
    NumberRow<&P::jitterS>("jitter-s", "Js", 0, 1, 0.01, 0, "Saturation jitter of stroke colours", kJitter),
    NumberRow<&P::jitterV>("jitter-v", "Jv", 0, 1, 0.01, 0, "Value (brightness) jitter of stroke colours", kJitter),
    NumberRow<&P::relief>("relief", "Relief", 0, 1, 0.01, 0,
                          "How high the paint stands under the light; 0 paints flat and unlit", kSurface),
    NumberRow<&P::lightAngle>("light-angle", "Light Angle", 0, 359, 1, 135,
                              "Where the light comes from, in degrees counter-clockwise from the right", kLight),
    NumberRow<&P::lightHeight>("light-height", "Light Height", 10, 90, 1, 45,
                               "How high the light stands above the canvas, in degrees; low light rakes", kLight),
    NumberRow<&P::shine>("shine", "Shine", 0, 1, 0.01, 0.25, "The highlight of wet oil paint where it faces the light",
                         kLight),
    NumberRow<&P::bristles>("bristles", "Bristles", 0, 1, 0.01, 0.5,
                            "Ridges along each stroke left by the brush's hairs, and its ragged edge", kSurface),
    NumberRow<&P::canvasGrain>("canvas", "Canvas", 0, 1, 0.01, 0.25,
                               "Woven canvas grain that shows where the paint is thin", kLight),
    ToggleRow<&P::softEdges>("soft-edges", "Soft Edges", false,
                             "Stroke edges blended by how much of each pixel they cover: no stair steps", kSurface),
};
constexpr ParamTable<P> kTable(kRows);
}  // namespace

const char kPaintlyPresetTitle[] = "Velmorant Paintly preset: every Paintly setting by name.";

const ParamTable<PaintlyParams>& PaintlyParamTable() { return kTable; }

// Fields declared without an initializer, such as threshold, get their first value here, so a new
// field needs a row or an initializer of its own.
PaintlyParams::PaintlyParams() { kTable.ApplyDefaults(*this); }

void PaintlyParams::SetR0Level(int level) {
  r0Level = level;
  // The level must be 0 to 30 for the shift to fit a 32-bit int; the row's range of 0 to 5 gives
  // radii 1 to 32.
  r0Radius = static_cast<float>(1 << level);
}

int JitterModeOf(const PaintlyParams& p) {
  // RGB is tested first, so Jr = 0.1 with Jh = 0.5 gives mode 1; the hue amount stays in the
  // record.
  if (p.jitterR != 0 || p.jitterG != 0 || p.jitterB != 0) return 1;
  if (p.jitterH != 0 || p.jitterS != 0 || p.jitterV != 0) return 2;
  return 0;
}

void PaintlyParams::PrepareForRun() {
  jitterMode = JitterModeOf(*this);
  // The minimum wins: 20 and 16 become 20 and 20. The raised maximum stays in this record even if
  // the minimum is lowered later.
  if (maxStrokeLength < minStrokeLength) maxStrokeLength = minStrokeLength;
}

// Relief is not consulted here, so the caller decides `on`. Angles stay in degrees, and bristles
// and soft edges are left out because they belong to the strokes, not the light.
LightSettings LightOf(const PaintlyParams& p, bool on) {
  LightSettings light;
  light.on = on;
  light.angle = static_cast<float>(p.lightAngle);
  light.elevation = static_cast<float>(p.lightHeight);
  light.shine = p.shine;
  light.canvasGrain = p.canvasGrain;
  return light;
}
