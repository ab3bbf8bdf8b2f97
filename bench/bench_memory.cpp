// Peak memory (resident set size) of loading a 4000 x 3000 picture and of a "Velmorant"
// Paintly run on it, headless. Prints what the process holds after each step, the peak so
// far, and the picture's own size for scale.
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/PhotoLike.h"
#include "brushes/BrushSettings.h"
#include "canvas/Canvas.h"
#include "formats/Bmp.h"
#include "document/PaintDocument.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"

namespace {
double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;
}

double CurrentMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return 0;
}

void Report(const char* step) { std::printf("%-34s now %7.0f MiB   peak %7.0f MiB\n", step, CurrentMiB(), PeakMiB()); }
}  // namespace

int main(int argc, char** argv) {
  const int w = argc > 2 ? std::atoi(argv[1]) : 4000, h = argc > 2 ? std::atoi(argv[2]) : 3000;
  const std::string path = "/tmp/velmorant-bench-memory.bmp";
  {
    const RgbImage picture = PhotoLikePicture(w, h);
    std::string reason;
    if (!WriteBMPFile(path, w, h, picture.pixels.data(), &reason)) {
      std::fprintf(stderr, "%s\n", reason.c_str());
      return 1;
    }
  }
  std::printf("picture %d x %d: %.0f MiB as RGB bytes, %.0f MiB as one float map\n", w, h, w * h * 3 / 1048576.0,
              w * h * 4 / 1048576.0);
  Report("start");

  BrushSettings settings;
  PaintDocument doc;
  if (!doc.LoadImage(path, settings.edgeThreshold)) return 1;
  std::remove(path.c_str());
  Report("after loading (reading + maps)");

  std::string error;
  Canvas canvas;
  if (!canvas.Create(w, h, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  canvas.Upload(doc.painting.data());
  Report("after creating the canvas");

  PaintlyParams style;  // "Velmorant"
  style.PrepareForRun();
  PaintlyEngine engine;
  PaintlyStats stats;
  engine.Run(doc, style, canvas, nullptr, &stats);
  Report("after a \"Velmorant\" Paintly run");
  std::printf("Paintly run: %.1f s\n", stats.totalSeconds);
  return 0;
}
