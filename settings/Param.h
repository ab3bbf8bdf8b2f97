// Param: one row of a settings block's parameter table: the name options and preset
// files use, the dialog's label, the range and step (step 1: whole numbers only), the
// default, a one-line tooltip, and the field it sets (through get and set, so a row can
// also keep derived fields in step). Dialog sliders, the batch tool's options and
// --help, the fuzz harness's ranges, the style presets and preset files all come from
// these tables. Values travel as doubles: a choice as its enum value, a toggle as 0 or 1.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

#include "settings/KindTable.h"

enum class ParamType { Number, Toggle, Choice };

// Hints for the dialogs and the batch tool.
enum ParamFlag : unsigned {
  kParamVertical = 1,        // the dialog shows it as a narrow vertical slider
  kParamLineBrushOnly = 2,   // the dialog enables it only while a line brush is chosen
  kParamNoOption = 4,        // the batch tool has no option for it
  kParamAnyMode = 8,         // a setting the batch tool takes for both Paintly and --brush
  kParamSurface = 16,        // paint as a surface (relief, light): the dialog's own group
};

// What a row says, whatever its settings block.
struct ParamInfo {
  const char* name;
  const char* label;  // with the '&' of its keyboard shortcut, if it has one
  ParamType type;
  double lo, hi, step;  // Number rows
  double def;
  const char* tooltip;
  const KindTable* choices;  // Choice rows only
  unsigned flags;

  bool Whole() const { return type != ParamType::Number || step >= 1.0; }
  bool Has(ParamFlag f) const { return (flags & f) != 0; }
};

template <class S>
struct Param : ParamInfo {
  double (*get)(const S&);
  void (*set)(S&, double);
};

// Empty when v is a value the row accepts; otherwise why not ("is out of range; expected
// 0 to 250", "is not a whole number ...").
std::string CheckValue(const ParamInfo& p, double v);
// Text to value, as options and style presets give it: a number, a choice's name, on or
// off. Empty on success; otherwise a message that quotes the text.
std::string ParseValue(const ParamInfo& p, const std::string& text, double& v);
// The value as options and preset files write it: the shortest decimal that reads back
// as the same single-precision float, a choice's name, on or off.
std::string ValueText(const ParamInfo& p, double v);
// "0..250" (separator ".."), "0 to 1" (" to "), "curve|bspline", "on|off".
std::string RangeText(const ParamInfo& p, const char* separator);
// The label without the '&' that marks its shortcut.
std::string PlainLabel(const ParamInfo& p);

template <class S>
class ParamTable {
 public:
  template <size_t N>
  constexpr explicit ParamTable(const Param<S> (&rows)[N]) : rows_(rows), count_(N) {}

  const Param<S>* begin() const { return rows_; }
  const Param<S>* end() const { return rows_ + count_; }
  int size() const { return static_cast<int>(count_); }

  const Param<S>* Find(std::string_view name) const {
    for (const Param<S>& p : *this)
      if (name == p.name) return &p;
    return nullptr;
  }
  // For code that names a row it knows exists: a wrong name is a programming error.
  const Param<S>& operator[](std::string_view name) const {
    const Param<S>* p = Find(name);
    if (!p) std::abort();
    return *p;
  }
  void ApplyDefaults(S& s) const {
    for (const Param<S>& p : *this) p.set(s, p.def);
  }

 private:
  const Param<S>* rows_;
  size_t count_;
};

// Get and set for a plain field: int fields truncate toward zero, float fields convert,
// enum fields take the enum value.
template <auto Member>
struct Field;
template <class S, class T, T S::*Member>
struct Field<Member> {
  using Struct = S;
  static double Get(const S& s) {
    if constexpr (std::is_enum_v<T>)
      return static_cast<double>(static_cast<int>(s.*Member));
    else
      return static_cast<double>(s.*Member);
  }
  static void Set(S& s, double v) {
    if constexpr (std::is_enum_v<T>)
      s.*Member = static_cast<T>(static_cast<int>(v));
    else
      s.*Member = static_cast<T>(v);
  }
};

template <auto M, class S = typename Field<M>::Struct>
constexpr Param<S> NumberRow(const char* name, const char* label, double lo, double hi, double step, double def,
                             const char* tooltip, unsigned flags = 0) {
  return {{name, label, ParamType::Number, lo, hi, step, def, tooltip, nullptr, flags}, &Field<M>::Get,
          &Field<M>::Set};
}

template <auto M, class S = typename Field<M>::Struct>
constexpr Param<S> ToggleRow(const char* name, const char* label, bool def, const char* tooltip, unsigned flags = 0) {
  return {{name, label, ParamType::Toggle, 0, 1, 1, def ? 1.0 : 0.0, tooltip, nullptr, flags}, &Field<M>::Get,
          &Field<M>::Set};
}

template <auto M, class E, class S = typename Field<M>::Struct>
constexpr Param<S> ChoiceRow(const char* name, const char* label, const KindTable& kinds, E def, const char* tooltip,
                             unsigned flags = 0) {
  // lo and hi are unused: a choice accepts the values of its kind table.
  const double value = static_cast<int>(def);
  return {{name, label, ParamType::Choice, 0, 0, 1, value, tooltip, &kinds, flags}, &Field<M>::Get, &Field<M>::Set};
}

// A row whose setter also keeps other fields in step (an angle and its direction vector).
template <class S>
constexpr Param<S> WithSetter(Param<S> p, void (*set)(S&, double)) {
  p.set = set;
  return p;
}
