/*
 * Converts between preset TOML and typed entries, without touching a settings block.
 * ReadPresetEntries parses the text and lists its top-level keys, EntryValue checks one entry
 * against one table row and yields the double its setter takes, and PresetText goes the other way,
 * from rows and values to text.
 */
#include "settings/PresetFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>

namespace {
std::string Written(const toml::node& node) {
  std::ostringstream out;
  if (const auto* s = node.as_string())
    out << '"' << s->get() << '"';
  else if (const auto* b = node.as_boolean())
    out << (b->get() ? "true" : "false");
  else
    node.visit([&out](const auto& n) { out << n; });
  return out.str();
}

}  // namespace

bool ReadPresetEntries(const std::string& path, std::vector<PresetEntry>& entries, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot read the file";
    return false;
  }
  toml::table table;
  try {
    table = toml::parse(text.str(), path);
  } catch (const toml::parse_error& e) {
    error = path + ":" + std::to_string(e.source().begin.line) + ": not a preset: " + std::string(e.description());
    return false;
  }
  // Cleared only once parsing has succeeded, so a failed read leaves the caller's list as it was.
  entries.clear();
  for (auto&& [key, node] : table) {
    PresetEntry e;
    e.name = std::string(key.str());
    e.line = static_cast<int>(key.source().begin.line);
    // The kind stays kOther for arrays, dates and tables (a dotted key makes a table), and
    // EntryValue then refuses them for every row type.
    e.text = Written(node);
    if (node.is_integer()) {
      e.kind = PresetEntry::kNumber;
      e.number = static_cast<double>(node.as_integer()->get());
    } else if (node.is_floating_point()) {
      e.kind = PresetEntry::kNumber;
      e.number = node.as_floating_point()->get();
    } else if (node.is_string()) {
      e.kind = PresetEntry::kText;
      // Replaces the quoted form from Written: the name lookup needs the bare string, and Shown
      // adds its own quotes.
      e.text = node.as_string()->get();
    } else if (node.is_boolean()) {
      e.kind = PresetEntry::kFlag;
      e.number = node.as_boolean()->get() ? 1 : 0;
    }
    entries.push_back(std::move(e));
  }
  // The TOML table iterates by key, so sorting by line restores file order, in which ReadPreset
  // runs the setters and finds the first bad entry.
  std::sort(entries.begin(), entries.end(), [](const PresetEntry& a, const PresetEntry& b) { return a.line < b.line; });
  return true;
}

// The reason is a fragment that ReadPreset puts after 'name' = value. Kinds are not converted: a
// toggle written as 1 is refused.
std::string EntryValue(const ParamInfo& row, const PresetEntry& entry, double& value) {
  switch (row.type) {
    case ParamType::Choice:
      if (entry.kind != PresetEntry::kText) return "is not one of " + row.choices->Names();
      if (const KindRow* kind = row.choices->ByName(entry.text)) {
        value = kind->value;
        return "";
      }
      return "is not one of " + row.choices->Names();
    case ParamType::Toggle:
      if (entry.kind != PresetEntry::kFlag) return "is not true or false";
      value = entry.number;
      return "";
    case ParamType::Number:
      break;
  }
  if (entry.kind != PresetEntry::kNumber) return "is not a number";
  // Stored before the range check, so a refused number still reaches the caller; test the message
  // first.
  value = entry.number;
  return CheckValue(row, value);
}

std::string PresetText(const std::string& title, const std::vector<std::pair<const ParamInfo*, double>>& values) {
  std::string out = "# " + title + "\n";
  for (const auto& [row, value] : values) {
    // Title, label and tooltip must each stay on one line, since a line break would end the TOML
    // comment.
    out += "\n# " + PlainLabel(*row) + " (" + RangeText(*row, " to ") + "): " + row->tooltip + "\n";
    out += std::string(row->name) + " = ";
    switch (row->type) {
      case ParamType::Choice:
        out += "\"" + ValueText(*row, value) + "\"";
        break;
      case ParamType::Toggle:
        out += value != 0 ? "true" : "false";
        break;
      case ParamType::Number: {
        // Exponents count as well: 1e-05 is already a float, and 1e-05.0 would not parse.
        std::string number = ValueText(*row, value);
        // A fraction stays a TOML float: 1 becomes 1.0 for a field that is not whole.
        if (!row->Whole() && number.find_first_of(".eE") == std::string::npos) number += ".0";
        out += number;
        break;
      }
    }
    out += "\n";
  }
  return out;
}
