// Times a whole Paintly run of every preset on photo-like pictures of three sizes and
// prints per layer the blur, the grid pass with the strokes, the copy into the painting
// (which also waits for the queued filling), the strokes and discs, and the total.
// Usage: bench_paintly [WxH ...] [--seed N] [--threads N]
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "brushes/BrushSettings.h"
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "analysis/ParallelRows.h"
#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"

namespace {

struct Size {
  int w, h;
};

// CPU seconds of the whole process (our thread and the rasteriser's threads) or of this thread.
double CpuSeconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<Size> sizes;
  uint32_t seed = 1;
  int threads = 0;
  for (int i = 1; i < argc; ++i) {
    Size s{};
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
      seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (std::sscanf(argv[i], "%dx%d", &s.w, &s.h) == 2 && s.w > 0 && s.h > 0)
      sizes.push_back(s);
    else {
      std::fprintf(stderr, "usage: %s [WxH ...] [--seed N] [--threads N]\n", argv[0]);
      return 2;
    }
  }
  if (sizes.empty()) sizes = {{512, 512}, {1024, 768}, {2048, 1536}};

  SetParallelThreads(threads);
  for (const Size& size : sizes) {
    BrushSettings brushSettings;
    PaintDocument doc;
    if (!doc.SetSourceImage(PhotoLikePicture(size.w, size.h), brushSettings.edgeThreshold)) return 1;
    Canvas canvas;
    canvas.SetThreads(threads);
    std::string error;
    if (!canvas.Create(size.w, size.h, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    for (int style = 0; style < 4; ++style) {
      PaintlyParams settings;
      ApplyStyle(settings, static_cast<PaintlyStyle>(style));
      settings.PrepareForRun();
      SeedRandom(seed);
      PaintlyEngine engine;
      PaintlyStats stats;
      const double process0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID), thread0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
      engine.Run(doc, settings, canvas, nullptr, &stats);
      const double process = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
      const double thread = CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
      std::printf("%-13s %4d x %-4d  total %7.1f ms   (CPU: %.1f ms, of which this thread %.1f ms)\n",
                  RowOf(static_cast<PaintlyStyle>(style))->label, size.w, size.h, stats.totalSeconds * 1e3,
                  process * 1e3, thread * 1e3);
      std::printf("  radius  n   blur ms  grid+strokes ms  read-back ms  strokes    discs\n");
      long strokes = 0, discs = 0;
      for (const PaintlyLayerStats& l : stats.layers) {
        std::printf("  %6g %3d %8.1f %16.1f %13.1f %8ld %8ld\n", l.radius, l.kernelSize, l.blurSeconds * 1e3,
                    l.paintSeconds * 1e3, l.readBackSeconds * 1e3, l.strokes, l.discs + l.lines);
        strokes += l.strokes;
        discs += l.discs + l.lines;
      }
      std::printf("  all layers %46ld %8ld\n\n", strokes, discs);
      std::fflush(stdout);
    }
    canvas.Destroy();
  }
  return 0;
}
