// Times writing and reading a photo-like picture in each format, in memory (no disk), and
// prints the encoded sizes. Usage: bench_formats [runs] [width] [height]; 4000 x 3000 default.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "formats/PictureFile.h"

namespace {

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Takes its own copy, so sorting leaves the caller's order alone. It needs at least one value; an
// even count gives the upper of the two middle ones, as index 2 of 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // At least one run, even when the argument is not a number and atoi gives 0, because Median
  // cannot take an empty list.
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
  const int w = argc > 2 ? atoi(argv[2]) : 4000;
  const int h = argc > 3 ? atoi(argv[3]) : 3000;
  const RgbImage picture = PhotoLikePicture(w, h);
  std::printf("a %d x %d photo-like picture, %d runs, median times\n", w, h, runs);
  std::printf("%-6s %10s %10s %10s %12s\n", "format", "write ms", "read ms", "MB", "max error");
  for (const PictureFormat& f : PictureFormats()) {
    if (!f.read || !f.write) continue;
    std::vector<double> writes, reads;
    std::string bytes;
    RgbImage back;
    for (int r = 0; r < runs; ++r) {
      using clock = std::chrono::steady_clock;
      const auto t0 = clock::now();
      std::ostringstream out;
      if (!WritePicture(out, f, w, h, picture.pixels.data())) return 1;
      // Copying the text out of the stream counts as writing; t1 then ends the write and starts
      // the read, which includes filling the input stream.
      bytes = out.str();
      const auto t1 = clock::now();
      std::istringstream in(bytes);
      std::string reason;
      if (!ReadPicture(in, back, &reason)) {
        std::fprintf(stderr, "%s: %s\n", f.name, reason.c_str());
        return 1;
      }
      const auto t2 = clock::now();
      writes.push_back(Ms(t0, t1));
      reads.push_back(Ms(t1, t2));
    }
    int worst = 0;
    // Compares the last run's picture channel by channel. The subtraction is done in int, so 250
    // against 255 gives -5 and an error of 5 instead of wrapping round.
    for (size_t i = 0; i < back.pixels.size(); ++i) worst = std::max(worst, std::abs(back.pixels[i] - picture.pixels[i]));
    std::printf("%-6s %10.1f %10.1f %10.2f %12d\n", f.name, Median(writes), Median(reads), bytes.size() / 1e6, worst);
  }
  return 0;
}
