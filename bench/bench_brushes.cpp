// Brush speed on 1024 x 768: per brush, the time to draw one mouse dab (the dab filled
// into the memory canvas), the copy into the painting at the release, and the automatic
// pass ("Spacing" 4); then a "Circles" dab of size 40. Showing a dab in the window is
// measured by bench_present.
// Usage: bench_brushes [--threads N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/PhotoLike.h"
#include "brushes/AutoPaint.h"
#include "brushes/BrushKind.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "paint/Random.h"

namespace {
constexpr int kW = 1024, kH = 768;

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Mean milliseconds per dab over a mouse stroke of `dabs` drags across the picture.
double StrokeMs(Brush& brush, Canvas& canvas, int dabs) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i <= dabs; ++i) {
    const int px = 50 + (i * 4) % 900, py = 100 + (i * 3) % 500;
    if (i == 0)
      brush.BrushBegin(canvas, px, py, px, py);
    else
      brush.BrushMove(canvas, px, py, px, py);
    canvas.Flush();
  }
  return Ms(t0, std::chrono::steady_clock::now()) / (dabs + 1);
}
}  // namespace

int main(int argc, char** argv) {
  int threads = 0;
  if (argc == 3 && std::strcmp(argv[1], "--threads") == 0) threads = std::atoi(argv[2]);
  BrushSettings settings;
  PaintDocument doc;
  doc.SetSourceImage(PhotoLikePicture(kW, kH), settings.edgeThreshold);
  BrushTable brushes(doc, settings);
  Canvas canvas;
  canvas.SetThreads(threads);
  std::string error;
  if (!canvas.Create(kW, kH, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("memory canvas, %d threads\n", canvas.threads());
  SeedRandom(1);

  std::printf("\n%-18s %14s %14s %16s\n", "brush (size 10)", "dab", "copy-out", "auto pass (4)");
  for (const KindRow& kind : KindsOf<BrushKind>()) {
    brushes.Select(static_cast<BrushKind>(kind.value));
    settings.strokeDirection = DirectionMode::Gradient;
    const double dab = StrokeMs(brushes.Current(), canvas, 400);
    const auto t1 = std::chrono::steady_clock::now();
    canvas.ReadBack(doc.painting.data());
    const auto t2 = std::chrono::steady_clock::now();
    AutoPaint(doc, brushes, canvas);
    const auto t3 = std::chrono::steady_clock::now();
    std::printf("%-18s %11.4f ms %11.2f ms %13.1f ms\n", kind.label, dab, Ms(t1, t2), Ms(t2, t3));
  }
  settings.size = 40;
  brushes.Select(BrushKind::Circles);
  std::printf("\n\"Circles\" size 40: %.4f ms a dab\n", StrokeMs(brushes.Current(), canvas, 2000));
  return 0;
}
