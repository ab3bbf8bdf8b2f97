// Paints a photo-like picture with each preset, once without and once with the stroke
// records, and prints the run times, the SVG's size, how long building its text and
// saving it take, and the strokes per layer. With --keep DIR the SVG and the raster (as
// BMP) of each preset stay there for a look; --opaque paints every preset at full opacity.
// Usage: bench_svg [WxH] [--seed N] [--threads N] [--keep DIR] [--style 0..3] [--opaque]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "brushes/BrushSettings.h"
#include "paint/Random.h"
#include "canvas/Canvas.h"
#include "formats/Bmp.h"
#include "document/PaintDocument.h"
#include "export/SvgPainting.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"

namespace {
const char* const kStyleNames[4] = {"Velmorant", "Expressionist", "Color Wash", "Pointillist"};

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int main(int argc, char** argv) {
  int w = 1024, h = 768, threads = 0, onlyStyle = -1;
  uint32_t seed = 1;
  std::string keep;
  bool opaque = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
      seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
      keep = argv[++i];
    else if (std::strcmp(argv[i], "--style") == 0 && i + 1 < argc)
      onlyStyle = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--opaque") == 0)
      opaque = true;
    else if (std::sscanf(argv[i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
      std::fprintf(stderr, "usage: %s [WxH] [--seed N] [--threads N] [--keep DIR] [--style 0..3] [--opaque]\n", argv[0]);
      return 2;
    }
  }

  BrushSettings brushSettings;
  PaintDocument doc;
  if (!doc.SetSourceImage(PhotoLikePicture(w, h), brushSettings.edgeThreshold)) return 1;
  Canvas canvas;
  canvas.SetThreads(threads);
  std::string error;
  if (!canvas.Create(w, h, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::string target = keep.empty() ? "bench_svg.tmp.svg" : "";
  for (int style = 0; style < 4; ++style) {
    if (onlyStyle >= 0 && style != onlyStyle) continue;
    PaintlyParams settings;
    ApplyStyle(settings, static_cast<PaintlyStyle>(style));
    if (opaque) settings.opacity = 1;
    settings.PrepareForRun();
    PaintlyEngine engine;
    PaintlyStats plain, recorded;
    SeedRandom(seed);
    engine.Run(doc, settings, canvas, nullptr, &plain);

    SvgPainting svg(w, h);
    engine.strokeDrawn = [&svg](const PaintlyStroke& s) { svg.Add(s); };
    SeedRandom(seed);
    engine.Run(doc, settings, canvas, nullptr, &recorded);

    double t = Now();
    const std::string text = svg.Text();
    const double textSeconds = Now() - t;
    const std::string path = keep.empty() ? target : keep + "/" + std::to_string(style) + ".svg";
    t = Now();
    if (!svg.Save(path, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const double saveSeconds = Now() - t;
    if (keep.empty()) std::remove(path.c_str());
    else if (!WriteBMPFile(keep + "/" + std::to_string(style) + ".bmp", w, h, doc.painting.data(), &error))
      std::fprintf(stderr, "%s\n", error.c_str());

    std::printf("%-13s %d x %d  run %.0f ms, with stroke records %.0f ms\n", kStyleNames[style], w, h,
                plain.totalSeconds * 1e3, recorded.totalSeconds * 1e3);
    std::printf("  SVG %.2f MB (%ld strokes, %.0f bytes a stroke)  text %.0f ms  save (text, write, sync) %.0f ms\n",
                text.size() / 1e6, svg.strokes(), double(text.size()) / std::max(1L, svg.strokes()),
                textSeconds * 1e3, saveSeconds * 1e3);
    std::printf("  strokes per layer:");
    for (long n : svg.StrokesPerLayer()) std::printf(" %ld", n);
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
