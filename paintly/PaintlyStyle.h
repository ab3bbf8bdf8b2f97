// PaintlyStyle: the "&Style" choice. Five styles are presets that load every Paintly
// parameter; "Customize" keeps the values and lets the user edit them. Each preset is the
// parameter table's defaults (which are "Velmorant") plus the few values it changes,
// written by row name and read through the table, so a preset cannot name a field the
// table does not have or hold a value outside its range. "Impasto" is "Velmorant" with
// relief, bristles and soft edges on.
#pragma once

#include <string>

#include "paintly/PaintlySettings.h"
#include "settings/KindTable.h"

enum class PaintlyStyle { Velmorant = 0, Expressionist, ColorWash, Pointillist, Impasto, Customize };

extern const KindTable kPaintlyStyles;
template <>
inline const KindTable& KindsOf<PaintlyStyle>() {
  return kPaintlyStyles;
}

bool HasPreset(PaintlyStyle style);
inline bool HasPresetRow(const KindRow& row) { return HasPreset(static_cast<PaintlyStyle>(row.value)); }

// Loads the style's preset into p (every field, jitterMode from the amounts). Customize
// changes nothing; a value outside the enum counts as Velmorant.
void ApplyStyle(PaintlyParams& p, PaintlyStyle style);

// Empty when every preset names rows of the table with values they accept; otherwise
// what is wrong. ApplyStyle aborts on such a preset.
std::string CheckStylePresets();
