// Peak memory (VmHWM) of what the program holds for a photo, headless: load a photo-like
// picture (4000 x 3000 by default) as the program does, five Paintly runs with the
// dialog's settings (styles Velmorant, Expressionist, Color Wash, Velmorant, Pointillist),
// each an undo step and each replacing the SVG stroke records as the paint view keeps
// them, then five undos and five redos. Prints the resident size and the peak after each
// step, the time each run's end spends recording its step, and the history's bytes.
// Times are wall clock and, in brackets, the CPU time of the calling thread.
// Usage: bench_memory [width height [file.jpg|.png|.bmp]]   (seeded: reproducible)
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
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "document/PictureFile.h"
#include "export/SvgPainting.h"
#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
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

void Report(const std::string& step, const PaintDocument& doc) {
  std::printf("%-40s now %6.0f MiB  VmHWM %6.0f MiB  undo holds %6.1f MiB\n", step.c_str(), StatusMiB("VmRSS:"),
              StatusMiB("VmHWM:"), doc.undo.HeldBytes() / 1048576.0);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  const bool writeOnly = argc > 1 && std::string(argv[1]) == "--write";
  if (writeOnly) ++argv, --argc;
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
  Report("start", doc);
  const BrushSettings brush;
  if (!doc.LoadImage(path, brush.edgeThreshold)) return 1;
  std::remove(path.c_str());
  Report("loaded (picture and maps)", doc);

  // The paint view: a canvas of the picture's size, the engine, the last run's strokes.
  std::string error;
  Canvas canvas;
  if (!canvas.Create(doc.paintWidth, doc.paintHeight, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  canvas.Upload(doc.painting.data());
  Report("canvas made", doc);

  PaintlyEngine paintly;
  std::unique_ptr<SvgPainting> strokes;
  const PaintlyStyle styles[] = {PaintlyStyle::Velmorant, PaintlyStyle::Expressionist, PaintlyStyle::ColorWash,
                                 PaintlyStyle::Velmorant, PaintlyStyle::Pointillist};
  double runsSeconds = 0, recordSeconds = 0, recordCpu = 0;
  for (PaintlyStyle style : styles) {
    PaintlyParams params;  // the dialog: a style chosen, then "&Run"
    ApplyStyle(params, style);
    params.PrepareForRun();
    const double t0 = Now();
    strokes = std::make_unique<SvgPainting>(doc.width, doc.height);
    paintly.strokeDrawn = [&strokes](const PaintlyStroke& stroke) { strokes->Add(stroke); };
    doc.undo.BeginStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
    paintly.Run(doc, params, canvas);
    const double t1 = Now(), c1 = Cpu();
    doc.undo.EndStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
    const double t2 = Now(), c2 = Cpu();
    runsSeconds += t1 - t0;
    recordSeconds += t2 - t1;
    recordCpu += c2 - c1;
    Report(std::string("run \"") + kPaintlyStyles.ByValue(static_cast<int>(style))->label + "\", " + std::to_string(strokes->strokes()) + " strokes",
           doc);
    std::printf("  run %.1f s, recording the step %.3f s (%.3f s)\n", t1 - t0, t2 - t1, c2 - c1);
  }

  double undoSeconds = 0, undoCpu = 0;
  for (int i = 0; i < 5; ++i) {
    const double t0 = Now(), c0 = Cpu();
    if (doc.undo.Undo(doc.painting.data(), doc.paintWidth, doc.paintHeight).Empty()) std::printf("undo failed\n");
    canvas.Upload(doc.painting.data());
    undoSeconds += Now() - t0;
    undoCpu += Cpu() - c0;
  }
  Report("five undos", doc);
  double redoSeconds = 0, redoCpu = 0;
  for (int i = 0; i < 5; ++i) {
    const double t0 = Now(), c0 = Cpu();
    if (doc.undo.Redo(doc.painting.data(), doc.paintWidth, doc.paintHeight).Empty()) std::printf("redo failed\n");
    canvas.Upload(doc.painting.data());
    redoSeconds += Now() - t0;
    redoCpu += Cpu() - c0;
  }
  Report("five redos", doc);
  std::printf("runs %.1f s; recording five steps %.3f s (%.3f s); an undo %.3f s (%.3f s), a redo %.3f s (%.3f s), "
              "each with the canvas upload\n",
              runsSeconds, recordSeconds, recordCpu, undoSeconds / 5, undoCpu / 5, redoSeconds / 5, redoCpu / 5);
  std::printf("VmHWM %.0f MiB\n", StatusMiB("VmHWM:"));
  return 0;
}
