#include "tools/batch/InputList.h"

#include <map>

#include "formats/PictureFormats.h"

namespace {
std::string OutputName(const std::string& input, const std::string& outDir, const std::string& format) {
  const std::string base = FileStem(input);
  std::string dir = outDir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + base + "." + format;
}
}  // namespace

std::vector<BatchFile> ListBatchFiles(const std::vector<std::string>& names, std::istream& in,
                                      const std::string& outDir, const std::string& format) {
  std::vector<std::string> inputs;
  for (const std::string& name : names) {
    if (name != "-") {
      inputs.push_back(name);
      continue;
    }
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) inputs.push_back(line);
    }
  }
  std::vector<BatchFile> files;
  std::map<std::string, std::string> painter;  // output -> the input that paints it
  for (const std::string& input : inputs) {
    BatchFile f{input, OutputName(input, outDir, format), {}};
    const auto [it, fresh] = painter.emplace(f.output, input);
    if (!fresh) f.clash = "cannot paint " + input + ": " + f.output + " is already the painting of " + it->second;
    files.push_back(std::move(f));
  }
  return files;
}
