// A mouse dab of paint with relief on 1024 x 768: a "Circles" dab of size 40 (relief 0.6)
// drawn through the painter, and the rectangle it changed lit for the view, as the window
// does after every dab; beside it the same dab flat. Prints the median and the slowest
// tenth over a stroke of dabs across the picture.
// Usage: bench_relief_dab [--threads N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "brushes/BrushKind.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
#include "paint/Random.h"
#include "painter/Painter.h"

namespace {
constexpr int kW = 1024, kH = 768, kDabs = 400;

// Per dab milliseconds: the dab drawn and what it changed made ready to show.
std::vector<double> DabTimes(Painter& painter, BrushTable& brushes) {
  std::vector<double> ms;
  PixelRect changed;
  painter.Shown(&changed);
  for (int i = 0; i <= kDabs; ++i) {
    const int px = 50 + (i * 7) % 900, py = 100 + (i * 5) % 500;
    const auto t0 = std::chrono::steady_clock::now();
    painter.Stroke(i == 0 ? Painter::StrokePhase::kBegin : Painter::StrokePhase::kMove, brushes, px, py);
    painter.Shown(&changed);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  painter.Stroke(Painter::StrokePhase::kEnd, brushes, 0, 0);
  std::sort(ms.begin(), ms.end());
  return ms;
}
}  // namespace

int main(int argc, char** argv) {
  int threads = 0;
  if (argc == 3 && std::strcmp(argv[1], "--threads") == 0) threads = std::atoi(argv[2]);
  PaintDocument doc;
  BrushSettings settings;
  doc.SetSourceImage(PhotoLikePicture(kW, kH), settings.edgeThreshold);
  PainterOptions options;
  options.keepUndo = false;
  Painter painter(doc, options);
  painter.SetThreads(threads);
  std::string error;
  if (!painter.PictureChanged(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  SeedRandom(1);
  BrushTable brushes(doc, settings);
  brushes.Select(BrushKind::Circles);
  settings.size = 40;
  std::printf("size-40 Circles dab on %d x %d, %d threads   median ms   slowest tenth ms\n", kW, kH,
              painter.canvas().threads());
  for (const float relief : {0.0f, 0.6f}) {
    settings.relief = relief;
    const std::vector<double> ms = DabTimes(painter, brushes);
    std::printf("%-40s %11.3f %18.3f\n", relief > 0 ? "relief 0.6: draw and relight" : "flat: draw",
                ms[ms.size() / 2], ms[ms.size() * 9 / 10]);
  }
  return 0;
}
