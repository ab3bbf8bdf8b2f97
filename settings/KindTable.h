// KindTable: one table for each kind of thing a user picks from a list (brush, stroke,
// style, direction mode). A row gives the enum's value, the name that options and preset
// files use, the label and Alt shortcut letter of its menu item, and whether it is a line
// brush. Menus, the batch tool's option values and preset files all read these tables,
// so each kind is defined once, beside its enum. No toolkit here.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

struct KindRow {
  int value;          // the enum's value
  const char* name;   // lower case, for options and preset files
  const char* label;  // the menu item's text
  char shortcut;      // the menu item's Alt + letter
  bool lineBrush;     // brushes only: the brush draws segments, so the line widgets apply
};

class KindTable {
 public:
  template <size_t N>
  constexpr KindTable(const KindRow (&rows)[N], const char* tooltip) : rows_(rows), count_(N), tooltip_(tooltip) {}
  // For a kind whose rows hold more than names: its KindRows gathered at compile time.
  template <size_t N>
  constexpr KindTable(const std::array<KindRow, N>& rows, const char* tooltip)
      : rows_(rows.data()), count_(N), tooltip_(tooltip) {}

  constexpr const KindRow* begin() const { return rows_; }
  constexpr const KindRow* end() const { return rows_ + count_; }
  constexpr int size() const { return static_cast<int>(count_); }
  // One line saying what the choice decides, for the dialog's tooltip and --help.
  constexpr const char* tooltip() const { return tooltip_; }

  const KindRow* ByName(std::string_view name) const;
  const KindRow* ByValue(int value) const;  // nullptr for a value no row has
  // The names in table order joined by `separator`, rows refused by `keep` left out.
  std::string Names(const char* separator = "|", bool (*keep)(const KindRow&) = nullptr) const;

 private:
  const KindRow* rows_;
  size_t count_;
  const char* tooltip_;
};

// Each kind's header declares KindsOf<ItsEnum>(); its .cpp defines the table.
template <class E>
const KindTable& KindsOf();

// The row of a value, nullptr for a value outside the enum's table.
template <class E>
const KindRow* RowOf(E kind) {
  return KindsOf<E>().ByValue(static_cast<int>(kind));
}

template <class E>
const char* NameOf(E kind) {
  const KindRow* row = RowOf(kind);
  return row ? row->name : "?";
}

template <class E>
bool KindFromName(std::string_view name, E& kind) {
  const KindRow* row = KindsOf<E>().ByName(name);
  if (row) kind = static_cast<E>(row->value);
  return row != nullptr;
}
