/*
 * Turns the names given to a run into inputs paired with outputs, and cuts such a list into
 * shards. Names are expanded, then sorted if asked, then paired, so the final order decides which
 * of two clashing inputs keeps the output.
 */
#include "tools/batch/InputList.h"

#include <algorithm>
#include <map>

namespace {
std::string OutputName(const std::string& input, const std::string& outDir, const std::string& format) {
  const size_t slash = input.find_last_of('/');
  std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
  const size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot > 0) base.erase(dot);
  std::string dir = outDir;
  // An empty folder gets no slash, or the output would land in the root.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + base + "." + format;
}
}  // namespace

std::vector<BatchFile> ListBatchFiles(const std::vector<std::string>& names, std::istream& in,
                                      const std::string& outDir, const std::string& format, bool sorted) {
  std::vector<std::string> inputs;
  for (const std::string& name : names) {
    if (name != "-") {
      inputs.push_back(name);
      continue;
    }
    std::string line;
    while (std::getline(in, line)) {
      // The CR goes before the emptiness test, so a line holding only a CR is skipped too.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) inputs.push_back(line);
    }
  }
  if (sorted) std::sort(inputs.begin(), inputs.end());
  std::vector<BatchFile> files;
  std::map<std::string, std::string> painter;  // output -> the input that paints it
  for (const std::string& input : inputs) {
    BatchFile f{input, OutputName(input, outDir, format), {}};
    // emplace leaves an existing entry alone, so a third clashing input also names the first one.
    const auto [it, fresh] = painter.emplace(f.output, input);
    if (!fresh) f.clash = "cannot paint " + input + ": " + f.output + " is already the painting of " + it->second;
    files.push_back(std::move(f));
  }
  return files;
}

IndexRange ShardRange(size_t count, int k, int n) {
  // Bounds at floor(k * count / n) tile the list, and no two parts differ by more than one.
  const size_t shard = static_cast<size_t>(k), shards = static_cast<size_t>(n);
  // Ten files in three shards give 0-3, 3-6 and 6-10. With n above the count, some ranges are
  // empty. k must lie in 0..n-1.
  return {count * shard / shards, count * (shard + 1) / shards};
}
