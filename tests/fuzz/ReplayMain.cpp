// Replays fuzz inputs without libFuzzer: usage replay_X PATH... where each PATH is a file
// or a directory whose files, subdirectories included, go through LLVMFuzzerTestOneInput
// in path order. A failing input aborts, as under the fuzzer, after its path is printed
// to stderr. Exits 1 for a missing path or when no input was found at all.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

namespace {

bool ReadFile(const fs::path& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    const fs::path path = argv[i];
    if (fs::is_directory(path, ec)) {
      std::vector<fs::path> files;
      for (const fs::directory_entry& e : fs::recursive_directory_iterator(path, ec))
        if (e.is_regular_file(ec)) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (fs::is_regular_file(path, ec)) {
      inputs.push_back(path);
    } else {
      std::fprintf(stderr, "replay: no such file or directory: %s\n", argv[i]);
      return 1;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "replay: no inputs found\n");
    return 1;
  }

  // The targets may print per input (an unknown stroke type prints a line per stroke);
  // keep that out of the test log, as the fuzzer does with -close_fd_mask=1.
  std::fflush(stdout);
  const int savedStdout = dup(STDOUT_FILENO);
  if (std::FILE* null = std::fopen("/dev/null", "w")) {
    dup2(fileno(null), STDOUT_FILENO);
    std::fclose(null);
  }

  std::vector<uint8_t> bytes;
  for (const fs::path& path : inputs) {
    if (!ReadFile(path, bytes)) {
      std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
      return 1;
    }
    std::fprintf(stderr, "replay: %s\n", path.c_str());
    static const uint8_t kNothing = 0;  // libFuzzer never passes a null pointer, even for no bytes
    LLVMFuzzerTestOneInput(bytes.empty() ? &kNothing : bytes.data(), bytes.size());
  }

  std::fflush(stdout);
  if (savedStdout >= 0) dup2(savedStdout, STDOUT_FILENO);
  std::printf("replay: %zu inputs ran without a failure\n", inputs.size());
  return 0;
}
