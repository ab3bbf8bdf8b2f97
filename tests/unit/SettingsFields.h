// Every field of the two settings records by its member name, read directly (not through
// the parameter tables), so a test can tell which fields a table row or an option set.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "brushes/BrushSettings.h"
#include "paintly/PaintlySettings.h"

using Fields = std::map<std::string, double>;

// Turns a settings record into a flat map from field name to number, so that two states of one
// record can be compared field by field. FieldsOf takes a snapshot, Changed reduces a before and
// an after snapshot to the fields that moved, and the row cases give, for one row name and one
// text, the difference that must come out. The comparison is exact, which works because int, bool
// and float values fit a double without loss; expected values of fractional float fields therefore
// pass through F first.
inline Fields FieldsOf(const PaintlyParams& p) {
  return {{"strokeType", static_cast<int>(p.strokeType)},
          {"threshold", p.threshold},
          {"curvature", p.curvature},
          {"blurFactor", p.blurFactor},
          {"gridSize", p.gridSize},
          {"opacity", p.opacity},
          {"minStrokeLength", p.minStrokeLength},
          {"maxStrokeLength", p.maxStrokeLength},
          {"layerCount", p.layerCount},
          {"r0Radius", p.r0Radius},
          {"radiusRatio", p.radiusRatio},
          {"r0Level", p.r0Level},
          {"jitterMode", p.jitterMode},
          {"jitterR", p.jitterR},
          {"jitterG", p.jitterG},
          {"jitterB", p.jitterB},
          {"jitterH", p.jitterH},
          {"jitterS", p.jitterS},
          {"jitterV", p.jitterV},
          {"relief", p.relief},
          {"lightAngle", p.lightAngle},
          {"lightHeight", p.lightHeight},
          {"shine", p.shine},
          {"bristles", p.bristles},
          {"canvasGrain", p.canvasGrain},
          {"softEdges", p.softEdges}};
}

// Some keys, such as `relief`, also occur in the other overload's map, so a snapshot of one record
// must not be compared with one of the other. Switches appear as 0 or 1, the enum as its integer
// value.
inline Fields FieldsOf(const BrushSettings& b) {
  return {{"autoPainting", b.autoPainting},
          {"spacingX", b.spacingX},
          {"spacingY", b.spacingY},
          {"edgeClipping", b.edgeClipping},
          {"sizeRandom", b.sizeRandom},
          {"colorRandom", b.colorRandom},
          {"anotherGradient", b.anotherGradient},
          {"sizeJitter", b.sizeJitter},
          {"lineWidthJitter", b.lineWidthJitter},
          {"edgeThreshold", b.edgeThreshold},
          {"lineBrushSelected", b.lineBrushSelected},
          {"strokeDirection", static_cast<int>(b.strokeDirection)},
          {"size", b.size},
          {"lineWidth", b.lineWidth},
          {"lineAngle", b.lineAngle},
          {"alpha", b.alpha},
          {"directionX", b.directionX},
          {"directionY", b.directionY},
          {"smoothStrokes", b.smoothStrokes},
          {"relief", b.relief}};
}

// The fields of `after` that differ from `before`, with their new values.
inline Fields Changed(const Fields& before, const Fields& after) {
  Fields out;
  // at() throws std::out_of_range for a name that `before` lacks, so both maps must come from the
  // same record type. A name found in `before` alone would go unreported.
  for (const auto& [name, value] : after)
    if (before.at(name) != value) out[name] = value;
  return out;
}

// One value per row that no default has, and what it must do to the fields.
struct RowCase {
  const char* row;
  const char* text;  // as an option or a style preset writes it
  // Side effects count: a field that the row moves along with its own must be listed too, or an
  // exact comparison with Changed fails.
  Fields changes;    // every field that must change, with its value
};

// Float fields hold the nearest single-precision value.
inline double F(double v) { return static_cast<float>(v); }

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. A text equal to the field's default would leave Changed nothing to report. The r0-level
// row moves a derived field as well: level 5 also gives the radius 2^5 = 32.
inline const std::vector<RowCase>& PaintlyRowCases() {
  static const std::vector<RowCase> cases = {
      {"stroke", "clip-line", {{"strokeType", 3}}},
      {"threshold", "37", {{"threshold", 37}}},
      {"curvature", "0.31", {{"curvature", F(0.31)}}},
      {"blur", "0.23", {{"blurFactor", F(0.23)}}},
      {"grid-size", "0.37", {{"gridSize", F(0.37)}}},
      {"min-stroke", "7", {{"minStrokeLength", 7}}},
      {"max-stroke", "21", {{"maxStrokeLength", 21}}},
      {"alpha", "0.41", {{"opacity", F(0.41)}}},
      {"layers", "4", {{"layerCount", 4}}},
      {"r0-level", "5", {{"r0Level", 5}, {"r0Radius", 32}}},
      {"jitter-r", "0.11", {{"jitterR", F(0.11)}}},
      {"jitter-g", "0.12", {{"jitterG", F(0.12)}}},
      {"jitter-b", "0.13", {{"jitterB", F(0.13)}}},
      {"jitter-h", "0.14", {{"jitterH", F(0.14)}}},
      {"jitter-s", "0.15", {{"jitterS", F(0.15)}}},
      {"jitter-v", "0.16", {{"jitterV", F(0.16)}}},
      {"relief", "0.17", {{"relief", F(0.17)}}},
      {"light-angle", "359", {{"lightAngle", 359}}},
      {"light-height", "10", {{"lightHeight", 10}}},
      {"shine", "0.18", {{"shine", F(0.18)}}},
      {"bristles", "0.19", {{"bristles", F(0.19)}}},
      {"canvas", "0.21", {{"canvasGrain", F(0.21)}}},
      {"soft-edges", "on", {{"softEdges", 1}}},
  };
  return cases;
}

inline const std::vector<RowCase>& BrushRowCases() {
  // The "Line Angle" slider's direction uses single-precision pi.
  static const double k = 0.017453293005625408;
  // In the line-angle row, 90 * k lies about 4.4e-8 above pi / 2, so the expected directionX is
  // about -4.4e-8, not 0. A double-precision pi would give another float and fail an exact
  // comparison. The spacing row sets both axes from one number.
  static const std::vector<RowCase> cases = {
      {"another-gradient", "on", {{"anotherGradient", 1}}},
      {"edge-clipping", "off", {{"edgeClipping", 0}}},
      {"stroke-direction", "brush", {{"strokeDirection", 2}}},
      {"size", "23", {{"size", 23}}},
      {"line-width", "5", {{"lineWidth", 5}}},
      {"line-angle", "90", {{"lineAngle", 90}, {"directionX", F(std::cos(90 * k))}, {"directionY", F(std::sin(90 * k))}}},
      {"brush-alpha", "0.35", {{"alpha", F(0.35)}}},
      {"spacing", "9", {{"spacingX", 9}, {"spacingY", 9}}},
      {"size-rand", "off", {{"sizeRandom", 0}}},
      {"color-rand", "off", {{"colorRandom", 0}}},
      {"smooth-strokes", "off", {{"smoothStrokes", 0}}},
      {"edge-threshold", "321", {{"edgeThreshold", 321}}},
      {"brush-relief", "0.22", {{"relief", F(0.22)}}},
  };
  return cases;
}
