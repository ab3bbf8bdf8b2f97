/*
 * Linear searches over a kind's rows, where the first match wins and nullptr means none, and a
 * joiner of the rows' names.
 */
#include "settings/KindTable.h"

const KindRow* KindTable::ByName(std::string_view name) const {
  for (const KindRow& row : *this)
    if (name == row.name) return &row;
  return nullptr;
}

const KindRow* KindTable::ByValue(int value) const {
  for (const KindRow& row : *this)
    if (row.value == value) return &row;
  return nullptr;
}

std::string KindTable::Names(const char* separator, bool (*keep)(const KindRow&)) const {
  std::string out;
  for (const KindRow& row : *this) {
    if (keep && !keep(row)) continue;
    // Rows refused at the start leave no stray separator.
    if (!out.empty()) out += separator;
    out += row.name;
  }
  return out;
}
