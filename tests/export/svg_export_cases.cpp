// Paints a small asymmetric picture with every preset and with the stroke types no preset
// uses, and writes for each case N: N.svg (the strokes), N.bmp (the raster painting from
// the same seed) and N.json (the case and the engine's counts per layer), for the SVG
// checks in test_svg_vs_raster.py. Usage: svg_export_cases OUTDIR
#include <cstdio>
#include <fstream>
#include <string>

#include "brushes/BrushSettings.h"
#include "paint/Random.h"
#include "canvas/Canvas.h"
#include "formats/Bmp.h"
#include "document/PaintDocument.h"
#include "export/SvgPainting.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "tests/common/ShapesPicture.h"

namespace {
struct Case {
  const char* name;
  int style;
  int strokeType;  // -1: the preset's
  float opacity;   // below 0: the preset's
};

const Case kCases[] = {
    {"Velmorant", 0, -1, -1},
    {"Expressionist", 1, -1, -1},
    {"Color Wash", 2, -1, -1},
    {"Pointillist", 3, -1, -1},
    {"B-spline", 0, 1, -1},
    {"clip line", 0, 3, -1},
    // The translucent presets made opaque: what is left of their difference is shape.
    {"Expressionist opaque", 1, -1, 1},
    {"Color Wash opaque", 2, -1, 1},
};
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const int w = 160, h = 120;
  BrushSettings brushSettings;
  PaintDocument doc;
  if (!doc.SetSourceImage(ShapesPicture(w, h), brushSettings.edgeThreshold)) return 1;
  Canvas canvas;
  std::string error;
  if (!canvas.Create(w, h, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int index = 0;
  for (const Case& c : kCases) {
    PaintlyParams settings;
    ApplyStyle(settings, static_cast<PaintlyStyle>(c.style));
    if (c.strokeType >= 0) settings.strokeType = static_cast<StrokeKind>(c.strokeType);
    if (c.opacity >= 0) settings.opacity = c.opacity;
    settings.PrepareForRun();
    const PaintlyParams p = settings;

    SvgPainting svg(w, h);
    PaintlyEngine engine;
    engine.strokeDrawn = [&svg](const PaintlyStroke& s) { svg.Add(s); };
    PaintlyStats stats;
    SeedRandom(2024);
    engine.Run(doc, p, canvas, nullptr, &stats);

    const std::string base = dir + "/" + std::to_string(index++);
    if (!svg.Save(base + ".svg", &error) || !WriteBMPFile(base + ".bmp", w, h, doc.painting.data(), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::ofstream json(base + ".json");
    json << "{\"name\": \"" << c.name << "\", \"strokeType\": " << static_cast<int>(p.strokeType) << ", \"opacity\": " << p.opacity
         << ", \"width\": " << w << ", \"height\": " << h << ", \"layers\": [";
    for (size_t l = 0; l < stats.layers.size(); ++l) {
      const PaintlyLayerStats& ls = stats.layers[l];
      json << (l ? ", " : "") << "{\"radius\": " << ls.radius << ", \"strokes\": " << ls.strokes
           << ", \"discs\": " << ls.discs << ", \"lines\": " << ls.lines << "}";
    }
    json << "]}\n";
    if (!json) return 1;
  }
  return 0;
}
