// Fail: how a refusal is returned everywhere a reason travels back to the user as text:
// the reason goes to *reason when the caller asked for it, and the call returns false.
#pragma once

#include <string>
#include <utility>

inline bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}
