/*
 * Converts parameter values to and from text and checks them, switching on the ParamInfo's type:
 * toggles are 1 or 0, choices go through their KindTable, and numbers leave the switch for the
 * code below it. CheckValue and ParseValue return an empty string for a good value, otherwise the
 * complaint, quoting RangeText for numbers.
 */
#include "settings/Param.h"

#include <cmath>
#include <cstdio>

namespace {
const char* OnOff(double v) { return v != 0.0 ? "on" : "off"; }

std::string Number(double v, bool whole) {
  char buf[64];
  if (whole) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  // The fields are single precision: the shortest text that reads back as the same float.
  const float f = static_cast<float>(v);
  // 0.1f stops at one digit with "0.1"; nine significant digits are enough to tell any two finite
  // floats apart.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
    if (std::strtof(buf, nullptr) == f) break;
  }
  return buf;
}
}  // namespace

// The separator goes between a number's two ends only; toggles and choices keep their own bar.
std::string RangeText(const ParamInfo& p, const char* separator) {
  switch (p.type) {
    case ParamType::Toggle:
      return "on|off";
    case ParamType::Choice:
      return p.choices->Names();
    case ParamType::Number:
      break;
  }
  return Number(p.lo, p.Whole()) + separator + Number(p.hi, p.Whole());
}

std::string CheckValue(const ParamInfo& p, double v) {
  switch (p.type) {
    case ParamType::Toggle:
      return v == 0.0 || v == 1.0 ? "" : "is not on or off";
    case ParamType::Choice:
      // The size test must precede the cast, as converting a double too large for int is
      // undefined.
      return std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e9 && p.choices->ByValue(static_cast<int>(v))
                 ? ""
                 : "is not one of " + p.choices->Names();
    case ParamType::Number:
      break;
  }
  const std::string range = RangeText(p, " to ");
  if (!std::isfinite(v))
    return "is not a number; expected " + std::string(p.Whole() ? "a whole number " : "") + "from " + range;
  if (p.Whole() && v != std::floor(v)) return "is not a whole number from " + range;
  if (v < p.lo || v > p.hi) return "is out of range; expected " + range;
  return "";
}

// v is written only on success, so the caller's earlier value survives a refusal.
std::string ParseValue(const ParamInfo& p, const std::string& text, double& v) {
  switch (p.type) {
    case ParamType::Toggle:
      if (text == "on" || text == "off") {
        v = text == "on" ? 1.0 : 0.0;
        return "";
      }
      return "'" + text + "' is not one of on|off";
    case ParamType::Choice:
      if (const KindRow* row = p.choices->ByName(text)) {
        v = row->value;
        return "";
      }
      return "'" + text + "' is not one of " + p.choices->Names();
    case ParamType::Number:
      break;
  }
  const std::string range = RangeText(p, " to ");
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it cannot use, so "12px" leaves end on the p and is
  // refused; empty text leaves end on the terminator, hence its own test.
  if (text.empty() || *end != '\0' || !std::isfinite(parsed))
    return "'" + text + "' is not a number; expected " + (p.Whole() ? "a whole number " : "") + "from " + range;
  if (p.Whole() && parsed != std::floor(parsed)) return "'" + text + "' is not a whole number from " + range;
  if (parsed < p.lo || parsed > p.hi) return text + " is out of range; expected " + range;
  v = parsed;
  return "";
}

std::string ValueText(const ParamInfo& p, double v) {
  switch (p.type) {
    case ParamType::Toggle:
      return OnOff(v);
    case ParamType::Choice: {
      const KindRow* row = std::isfinite(v) && std::fabs(v) < 1e9 ? p.choices->ByValue(static_cast<int>(v)) : nullptr;
      // A value without a row still gives printable text.
      return row ? row->name : "?";
    }
    case ParamType::Number:
      break;
  }
  return Number(v, p.Whole());
}

// Drops each ampersand, so "&Size" gives "Size".
std::string PlainLabel(const ParamInfo& p) {
  std::string out;
  for (const char* c = p.label; *c; ++c)
    if (*c != '&') out += *c;
  return out;
}
