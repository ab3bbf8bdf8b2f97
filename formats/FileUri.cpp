/*
 * Turns dropped text into file paths line by line. Each line is trimmed and tried as an item: an
 * absolute path passes through unchanged, while a file URI is stripped to its path part and
 * percent-decoded. A line that fails at any step is left out without affecting the others, so the
 * result may be empty.
 */
#include "formats/FileUri.h"

#include <sstream>

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// On failure *out may hold the part decoded so far, so it counts only when the call returns true.
bool Decode(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      *out += text[i];
      continue;
    }
    // Both digits must exist: "%4" at the end of the text is refused.
    if (i + 2 >= text.size()) return false;
    const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    // "%20" gives 2 * 16 + 0 = 32, a space. Escapes above 7F become single bytes, so multi-byte
    // UTF-8 characters come together again.
    const char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return false;  // no path holds a NUL
    *out += c;
    i += 2;
  }
  return true;
}

bool PathFromItem(const std::string& item, std::string* path) {
  if (item.empty()) return false;
  if (item[0] == '/') {
    *path = item;
    return true;
  }
  const std::string scheme = "file:";
  if (item.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = item.substr(scheme.size());
  if (rest.compare(0, 2, "//") == 0) {
    const size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return false;
    const std::string host = rest.substr(2, slash - 2);
    if (!host.empty() && host != "localhost") return false;
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return false;
  return Decode(rest, path);
}
}  // namespace

std::vector<std::string> PathsFromUriList(const std::string& text) {
  std::vector<std::string> paths;
  std::istringstream lines(text);
  std::string line, path;
  while (std::getline(lines, line)) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\0')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (PathFromItem(line, &path)) paths.push_back(path);
  }
  return paths;
}
