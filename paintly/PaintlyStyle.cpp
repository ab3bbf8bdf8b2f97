#include "paintly/PaintlyStyle.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr KindRow kRows[] = {
    {static_cast<int>(PaintlyStyle::Velmorant), "velmorant", "Velmorant", 'v', false},
    {static_cast<int>(PaintlyStyle::Expressionist), "expressionist", "Expressionist", 'e', false},
    {static_cast<int>(PaintlyStyle::ColorWash), "color-wash", "Color Wash", 'w', false},
    {static_cast<int>(PaintlyStyle::Pointillist), "pointillist", "Pointillist", 'p', false},
    {static_cast<int>(PaintlyStyle::Impasto), "impasto", "Impasto", 'i', false},
    {static_cast<int>(PaintlyStyle::Customize), "customize", "Customize", 'c', false},
};

struct Value {
  const char* name;
  const char* text;
};
struct Preset {
  PaintlyStyle style;
  // Unfilled slots are zeroed, which supplies the null name; a list that used all eight would end
  // at the array bound instead.
  Value values[8];  // what the style changes from the defaults; ends at a null name
};

const Preset kPresets[] = {
    {PaintlyStyle::Velmorant, {}},
    {PaintlyStyle::Expressionist,
     {{"threshold", "50"}, {"curvature", "0.25"}, {"alpha", "0.7"}, {"min-stroke", "10"}, {"jitter-v", "0.5"}}},
    {PaintlyStyle::ColorWash,
     {{"threshold", "200"}, {"alpha", "0.5"}, {"jitter-r", "0.3"}, {"jitter-g", "0.3"}, {"jitter-b", "0.3"}}},
    {PaintlyStyle::Pointillist,
     {{"stroke", "circle"},
      {"min-stroke", "0"},
      {"max-stroke", "0"},
      {"layers", "2"},
      {"r0-level", "2"},
      {"jitter-h", "0.3"},
      {"jitter-v", "1"}}},
    {PaintlyStyle::Impasto, {{"relief", "0.6"}, {"bristles", "0.6"}, {"shine", "0.35"}, {"soft-edges", "on"}}},
};

const Preset* PresetOf(PaintlyStyle style) {
  for (const Preset& p : kPresets)
    if (p.style == style) return &p;
  return nullptr;
}

// Writes into p as it goes, so after an error p holds the values before the failing one; both
// callers pass a scratch object.
std::string Apply(const Preset& preset, PaintlyParams& p) {
  const ParamTable<PaintlyParams>& table = PaintlyParamTable();
  for (const Value& v : preset.values) {
    if (!v.name) break;
    const Param<PaintlyParams>* row = table.Find(v.name);
    if (!row) return std::string("no parameter named ") + v.name;
    double value = 0;
    const std::string error = ParseValue(*row, v.text, value);
    if (!error.empty()) return std::string(v.name) + ": " + error;
    row->set(p, value);
  }
  return "";
}
}  // namespace

constexpr KindTable kPaintlyStyles(kRows, "A preset for every parameter, or Customize to edit them");

bool HasPreset(PaintlyStyle style) { return PresetOf(style) != nullptr; }

void ApplyStyle(PaintlyParams& p, PaintlyStyle style) {
  if (style == PaintlyStyle::Customize) return;
  const Preset* preset = PresetOf(style);
  if (!preset) preset = PresetOf(PaintlyStyle::Velmorant);
  // Filled apart from p, so fields the preset does not name return to their defaults rather than
  // keep earlier edits.
  PaintlyParams loaded;
  const std::string error = Apply(*preset, loaded);
  if (!error.empty()) {
    std::fprintf(stderr, "style preset %s: %s\n", NameOf(preset->style), error.c_str());
    std::abort();
  }
  // Has to follow Apply, since the mode is worked out from the jitter amounts just loaded.
  loaded.jitterMode = JitterModeOf(loaded);
  p = loaded;
}

std::string CheckStylePresets() {
  std::string errors;
  for (const Preset& preset : kPresets) {
    PaintlyParams p;
    // Apply reports one error at a time, so a preset with two bad values shows the second only
    // once the first is corrected.
    const std::string error = Apply(preset, p);
    if (!error.empty()) errors += std::string(NameOf(preset.style)) + ": " + error + "\n";
  }
  return errors;
}
