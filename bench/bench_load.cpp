// Times each step of loading a 4000 x 3000 picture: reading the BMP and deriving the maps.
// Usage: bench_load [runs] [width] [height]. Prints the fastest and the median run per step.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/ImageAnalysis.h"
#include "formats/Bmp.h"

namespace {

// Smooth colour ramps, a little noise, and a few hard-edged shapes, like a photograph.
RgbImage PhotoLike(int w, int h) {
  RgbImage img(w, h);
  // The fixed seed gives the same noise each time the program runs, so timings of different runs
  // are for equal pictures.
  std::mt19937 rng(1);
  std::normal_distribution<float> noise(0, 6);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float u = float(x) / w, v = float(y) / h;
      float c[3] = {60 + 150 * u, 40 + 120 * v + 30 * std::sin(9 * u), 180 - 120 * u * v};
      const float dx = x - 0.3f * w, dy = y - 0.6f * h;
      // The radius is a fifth of the width, since 0.04 is 0.2 squared: at 4000 x 3000 a disc of
      // 800 pixels around (1200, 1800). Shapes tested later paint over earlier ones.
      if (dx * dx + dy * dy < 0.04f * w * w) c[0] = 230, c[1] = 200, c[2] = 40;  // sun
      if (x > w / 2 && x < 0.8 * w && y < 0.4 * h) c[0] = 90, c[1] = 60, c[2] = 50;  // house
      if (std::abs(y - 0.25f * h - 0.1f * h * std::sin(6.0f * u)) < 6) c[0] = c[1] = c[2] = 20;  // road
      uint8_t* p = img.at(x, y);
      // Each channel gets its own noise. The clamp must come before the cast, as converting a
      // float outside 0..255 to uint8_t is undefined.
      for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(std::clamp(c[k] + noise(rng), 0.0f, 255.0f));
    }
  return img;
}

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
  const int w = argc > 2 ? atoi(argv[2]) : 4000;
  const int h = argc > 3 ? atoi(argv[3]) : 3000;

  // A writable array, because mkstemp puts the name it chose over the six X's.
  char path[] = "/tmp/bench_loadXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 1;
  close(fd);
  {
    // This block ends before the timing starts, so the source picture's memory is given back by
    // then.
    const RgbImage picture = PhotoLike(w, h);
    std::string reason;
    if (!WriteBMPFile(path, w, h, picture.pixels.data(), &reason)) {
      std::fprintf(stderr, "cannot write %s: %s\n", path, reason.c_str());
      return 1;
    }
  }

  // In the order of the indices of times: 0 to 5 are the steps, 6 is the whole load.
  const char* names[] = {"ReadBMPFile", "allocate maps", "ComputeLuminance", "BlurLuminance",
                         "ComputeGradient", "ThresholdEdges", "total"};
  constexpr int kSteps = 7;
  std::vector<double> times[kSteps];
  // Widened before multiplying, so that large sizes don't overflow int.
  const size_t n = size_t(w) * h;
  long edgeCount = 0;
  for (int r = 0; r < runs; ++r) {
    using clock = std::chrono::steady_clock;
    // t[s] is the moment step s ended, so a step lasts from t[s - 1] to t[s], and step 0 from
    // start.
    clock::time_point t[kSteps];
    const auto start = clock::now();
    RgbImage img;
    std::string reason;
    if (!ReadBMPFile(path, img, &reason)) {
      std::fprintf(stderr, "cannot read %s: %s\n", path, reason.c_str());
      return 1;
    }
    t[0] = clock::now();
    // As the document does: fresh maps per load (the first touch of new pages costs too).
    std::vector<uint8_t> luminance(n);
    // The vectors zero their elements, so the new pages are touched here and their cost falls
    // under "allocate maps", not under the steps that fill them.
    std::vector<float> blurred(n), gx(n), gy(n), magnitude(n);
    std::vector<uint8_t> edges(n * 3);
    t[1] = clock::now();
    ComputeLuminance(img.pixels.data(), w, h, luminance.data());
    t[2] = clock::now();
    BlurLuminance(blurred.data(), luminance.data(), w, h);
    t[3] = clock::now();
    ComputeGradient(gx.data(), gy.data(), magnitude.data(), blurred.data(), w, h);
    t[4] = clock::now();
    ThresholdEdges(magnitude.data(), 20.0f, edges.data(), w, h);
    t[5] = clock::now();
    times[0].push_back(Ms(start, t[0]));
    for (int s = 1; s < 6; ++s) times[s].push_back(Ms(t[s - 1], t[s]));
    times[6].push_back(Ms(start, t[5]));
    // The edge map has three bytes a pixel, so the bytes at 255 are divided by 3. This comes after
    // the last time stamp and is in no step's time.
    edgeCount = std::count(edges.begin(), edges.end(), 255) / 3;
  }
  unlink(path);

  // The size is worked out as 54 header bytes plus rows padded to a multiple of 4: a width of 5
  // takes 15 bytes, rounded up to 16.
  std::printf("load of a %d x %d picture (%.1f MB BMP, %d runs, file in the page cache)\n", w, h,
              (54 + double(h) * ((3 * w + 3) & ~3)) / 1e6, runs);
  std::printf("%-18s %10s %10s\n", "step", "best ms", "median ms");
  for (int s = 0; s < kSteps; ++s) {
    std::vector<double> v = times[s];
    std::sort(v.begin(), v.end());
    std::printf("%-18s %10.1f %10.1f\n", names[s], v.front(), v[v.size() / 2]);
  }
  std::printf("edge pixels at threshold 20: %ld\n", edgeCount);
  return 0;
}
