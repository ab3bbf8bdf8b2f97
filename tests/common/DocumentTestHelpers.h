// What the document tests share: a host that records the alerts a user would see, and
// a file's whole contents as bytes.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/PaintDocument.h"

class RecordingHost : public DocumentHost {
 public:
  void Alert(const std::string& message) override { alerts.push_back(message); }
  std::vector<std::string> alerts;
};

// Empty when the file cannot be read.
inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
