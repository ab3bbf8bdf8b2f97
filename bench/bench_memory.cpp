// Peak memory (VmHWM) of what the program holds for a photo, headless: load a photo-like
// picture (4000 x 3000 by default) as the program does, five Paintly runs with the
// dialog's settings (styles Velmorant, Expressionist, Color Wash, Velmorant, Pointillist),
// through the painter the program paints with (each run an undo step, its SVG stroke
// records replacing the last run's), then five undos and five redos. With --impasto the
// first and fourth runs are "Impasto" (paint with relief: the steps carry heights too).
// Prints the resident
// size and the peak after each step, each run's time with its undo step, and the
// history's bytes.
// Times are wall clock and, in brackets, the CPU time of the calling thread.
// Usage: bench_memory [--impasto] [width height [file.jpg|.png|.bmp]]   (seeded: reproducible)
//        bench_memory --write width height file   (only writes the picture)
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/PhotoLike.h"
#include "brushes/BrushSettings.h"
#include "document/PaintDocument.h"
#include "formats/PictureFile.h"
#include "paint/Random.h"
#include "painter/Painter.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"

namespace {
double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == field) {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    std::getline(status, key);
  }
  return 0;
}

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Cpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

void Report(const std::string& step, const Painter& painter) {
  std::printf("%-40s now %6.0f MiB  VmHWM %6.0f MiB  undo holds %6.1f MiB\n", step.c_str(), StatusMiB("VmRSS:"),
              StatusMiB("VmHWM:"), painter.undo().HeldBytes() / 1048576.0);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  const bool writeOnly = argc > 1 && std::string(argv[1]) == "--write";
  if (writeOnly) ++argv, --argc;
  const bool impasto = !writeOnly && argc > 1 && std::string(argv[1]) == "--impasto";
  if (impasto) ++argv, --argc;
  const int w = argc > 2 ? std::atoi(argv[1]) : 4000, h = argc > 2 ? std::atoi(argv[2]) : 3000;
  const std::string path = argc > 3 ? argv[3] : "/tmp/velmorant-bench-memory.jpg";
  {
    const RgbImage picture = PhotoLikePicture(w, h);
    std::string reason;
    if (!WritePictureFile(path, w, h, picture.pixels.data(), &reason)) {
      std::fprintf(stderr, "%s\n", reason.c_str());
      return 1;
    }
  }
  if (writeOnly) return 0;
  std::printf("picture %d x %d: %.0f MiB as RGB bytes\n", w, h, w * static_cast<double>(h) * 3 / 1048576.0);
  SeedRandom(1);

  PaintDocument doc;
  Painter painter(doc);
  Report("start", painter);
  const BrushSettings brush;
  if (!doc.LoadImage(path, brush.edgeThreshold)) return 1;
  std::remove(path.c_str());
  Report("loaded (picture and maps)", painter);
  std::string error;
  if (!painter.PictureChanged(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  Report("canvas made", painter);

  const PaintlyStyle first = impasto ? PaintlyStyle::Impasto : PaintlyStyle::Velmorant;
  const PaintlyStyle styles[] = {first, PaintlyStyle::Expressionist, PaintlyStyle::ColorWash, first,
                                 PaintlyStyle::Pointillist};
  double runsSeconds = 0;
  for (PaintlyStyle style : styles) {
    PaintlyParams params;  // the dialog: a style chosen, then "&Run"
    ApplyStyle(params, style);
    params.PrepareForRun();
    const double t0 = Now(), c0 = Cpu();
    painter.Paintly(params);
    const double t1 = Now(), c1 = Cpu();
    runsSeconds += t1 - t0;
    Report(std::string("run \"") + kPaintlyStyles.ByValue(static_cast<int>(style))->label + "\"", painter);
    std::printf("  run with its undo step %.1f s (%.1f s)\n", t1 - t0, c1 - c0);
  }

  double undoSeconds = 0, undoCpu = 0;
  for (int i = 0; i < 5; ++i) {
    const double t0 = Now(), c0 = Cpu();
    if (!painter.Undo()) std::printf("undo failed\n");
    undoSeconds += Now() - t0;
    undoCpu += Cpu() - c0;
  }
  Report("five undos", painter);
  double redoSeconds = 0, redoCpu = 0;
  for (int i = 0; i < 5; ++i) {
    const double t0 = Now(), c0 = Cpu();
    if (!painter.Redo()) std::printf("redo failed\n");
    redoSeconds += Now() - t0;
    redoCpu += Cpu() - c0;
  }
  Report("five redos", painter);
  std::printf("runs %.1f s; an undo %.3f s (%.3f s), a redo %.3f s (%.3f s), each with the canvas upload\n",
              runsSeconds, undoSeconds / 5, undoCpu / 5, redoSeconds / 5, redoCpu / 5);
  std::printf("VmHWM %.0f MiB\n", StatusMiB("VmHWM:"));
  return 0;
}
