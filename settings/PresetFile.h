// PresetFile: a settings block as a small TOML file, one `name = value` line for each row
// of its parameter table, each under a comment with its label, range and tooltip; a
// choice is written as its name ("curve"), a toggle as true or false.
// Reading takes such lines in any order; a name the file leaves out keeps its value. A file
// that cannot be parsed, names no row of the table, or holds a value its row refuses is
// refused as a whole: the message reads "FILE:LINE: 'name' ..." and nothing is changed.
// Writing goes whole or not at all, as pictures do (SafeFile.h): a temporary file beside
// the target, renamed over it once complete; a device or pipe is written directly.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "formats/SafeFile.h"
#include "settings/Param.h"

// One `name = value` line as read.
struct PresetEntry {
  enum Kind { kNumber, kText, kFlag, kOther };
  std::string name;
  int line = 0;
  Kind kind = kOther;
  double number = 0;  // kNumber; kFlag as 0 or 1
  std::string text;   // kText: the string; otherwise the value as the file writes it

  std::string Shown() const { return kind == kText ? "\"" + text + "\"" : text; }
};

// The entries in file order, or false with "FILE:LINE: reason" (or "FILE: reason").
bool ReadPresetEntries(const std::string& path, std::vector<PresetEntry>& entries, std::string& error);

// The entry's value for the row, or the reason it is refused (empty on success).
std::string EntryValue(const ParamInfo& row, const PresetEntry& entry, double& value);
// The file's text for rows with their values, under a first comment line `title`.
std::string PresetText(const std::string& title, const std::vector<std::pair<const ParamInfo*, double>>& values);

template <class S>
bool ReadPreset(const std::string& path, const ParamTable<S>& table, S& settings, std::string& error) {
  std::vector<PresetEntry> entries;
  if (!ReadPresetEntries(path, entries, error)) return false;
  S loaded = settings;
  for (const PresetEntry& e : entries) {
    const std::string where = path + ":" + std::to_string(e.line) + ": ";
    const Param<S>* row = table.Find(e.name);
    if (!row) {
      error = where + "'" + e.name + "' is not a setting of this preset";
      return false;
    }
    double value = 0;
    const std::string why = EntryValue(*row, e, value);
    if (!why.empty()) {
      error = where + "'" + e.name + "' = " + e.Shown() + " " + why;
      return false;
    }
    row->set(loaded, value);
  }
  settings = loaded;
  return true;
}

template <class S>
bool WritePreset(const std::string& path, const std::string& title, const ParamTable<S>& table, const S& settings,
                 std::string& error) {
  std::vector<std::pair<const ParamInfo*, double>> values;
  for (const Param<S>& row : table) values.emplace_back(&row, row.get(settings));
  const std::string text = PresetText(title, values);
  return WriteWholeOrNothing(
      path, [&text](std::ostream& out) { return static_cast<bool>(out << text); }, &error);
}
