// velmorant-batch: paints a picture (BMP, PNG or JPEG) without a window, with Paintly or the
// automatic pass; the output's extension chooses its format.
//   velmorant-batch IN OUT [--style NAME] [Paintly options] [--seed N]
//   velmorant-batch IN OUT --brush NAME [brush options] [--seed N]
// Every option takes the Paintly or Brush dialog's range and is refused outside it. The same
// parameters and seed give the same painting as the program (VELMORANT_SEED, same dialog
// settings). Exit codes: 0 done, 1 a file could not be read or written (or nothing could be
// painted), 2 bad usage. The output is written whole or not at all.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "brushes/AutoPaint.h"
#include "brushes/BrushSettings.h"
#include "brushes/Random.h"
#include "canvas/GlCanvas.h"
#include "canvas/HeadlessGl.h"
#include "document/PaintDocument.h"
#include "document/PictureFile.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"

namespace {

constexpr int kDone = 0, kFileError = 1, kUsageError = 2;

const std::map<std::string, int> kStyles = {
    {"velmorant", kStyleVelmorant}, {"expressionist", kStyleExpressionist},
    {"color-wash", kStyleColorWash}, {"pointillist", kStylePointillist}};
const std::map<std::string, int> kStrokes = {
    {"curve", 0}, {"bspline", 1}, {"circle", 2}, {"clip-line", 3}, {"line", 4}};
const std::map<std::string, int> kBrushes = {
    {"points", 0}, {"lines", 1}, {"circles", 2}, {"scattered-points", 3}, {"scattered-lines", 4},
    {"scattered-circles", 5}};
const std::map<std::string, int> kDirections = {{"slider", 0}, {"gradient", 1}, {"brush", 2}};
const std::map<std::string, int> kOnOff = {{"on", 1}, {"off", 0}};

std::string Names(const std::map<std::string, int>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : "|") + n.first;
  return out;
}

std::string RangeText(double lo, double hi, bool whole, const char* separator) {
  char buf[80];
  std::snprintf(buf, sizeof buf, whole ? "%.0f%s%.0f" : "%g%s%g", lo, separator, hi);
  return buf;
}

// A finite number within [lo, hi] (NaN and infinity are refused, which CLI::Range lets through).
CLI::Validator NumberIn(double lo, double hi, bool whole) {
  const std::string range = RangeText(lo, hi, whole, " to ");
  return CLI::Validator(
      [lo, hi, whole, range](std::string& text) -> std::string {
        char* end = nullptr;
        const double v = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !std::isfinite(v))
          return "'" + text + "' is not a number; expected " + (whole ? "a whole number " : "") + "from " + range;
        if (whole && v != std::floor(v)) return "'" + text + "' is not a whole number from " + range;
        if (v < lo || v > hi) return text + " is out of range; expected " + range;
        return {};
      },
      "");
}

// The option's value is shown in --help as its range, e.g. "--blur 0..1".
CLI::Option* Ranged(CLI::Option* o, double lo, double hi, bool whole) {
  return o->check(NumberIn(lo, hi, whole))->type_name(RangeText(lo, hi, whole, ".."));
}

CLI::Validator OneOf(const std::map<std::string, int>& names) {
  return CLI::Validator(
      [&names](std::string& text) -> std::string {
        if (names.count(text)) return {};
        return "'" + text + "' is not one of " + Names(names);
      },
      "");
}

CLI::Option* Named(CLI::Option* o, const std::map<std::string, int>& names) {
  return o->check(OneOf(names))->type_name(Names(names));
}

struct Args {
  std::string in, out;
  std::string style = "velmorant";
  double threshold = 0, curvature = 0, blur = 0, gridSize = 0, alpha = 0;
  double minStroke = 0, maxStroke = 0, layers = 0, r0Level = 0;  // whole numbers, checked
  double jitter[6] = {0, 0, 0, 0, 0, 0};
  std::string stroke;
  long long seed = 0;
  std::string brush;
  double size = 10, lineWidth = 1, lineAngle = 0, spacing = 4;
  double brushAlpha = 1, edgeThreshold = 200;
  std::string direction = "slider", edgeClipping = "on", sizeRand = "on";
  bool verbose = false;
};

// Options the user gave, so only those override the style's values.
struct Given {
  CLI::Option *threshold, *curvature, *blur, *gridSize, *alpha, *minStroke, *maxStroke, *layers, *r0Level,
      *jitter[6], *stroke, *seed, *brush;
  std::vector<CLI::Option*> brushOnly;
};

void DefineOptions(CLI::App& app, Args& a, Given& g) {
  app.add_option("input", a.in, "Source picture: a BMP (24-bit), PNG or JPEG file, told apart by its contents")->required();
  app.add_option("output", a.out, "Where to write the painting: PNG, JPEG or BMP by the extension (.png, .jpg, .jpeg, .bmp; none: BMP)")->required();

  const char* paintly = "Paintly (each defaults to the style's value)";
  Named(app.add_option("--style", a.style, "Paintly style preset (default velmorant)"), kStyles)
      ->group(paintly);
  g.threshold = Ranged(app.add_option("--threshold", a.threshold, "\"Threshold\": cell error that earns a stroke (velmorant 100)"), 0, 250, true)
                    ->group(paintly);
  g.curvature = Ranged(app.add_option("--curvature", a.curvature, "\"Curvature\": how sharply strokes may turn (velmorant 1)"), 0, 1, false)
                    ->group(paintly);
  g.blur = Ranged(app.add_option("--blur", a.blur, "\"Blur\": reference blur as a fraction of the radius (velmorant 0.5)"), 0, 1, false)
               ->group(paintly);
  g.gridSize = Ranged(app.add_option("--grid-size", a.gridSize, "\"Grid Size\": cell size as a fraction of the radius; 0 means one-pixel cells (velmorant 1)"), 0, 1, false)
                   ->group(paintly);
  g.alpha = Ranged(app.add_option("--alpha", a.alpha, "\"Alpha\": stroke opacity (velmorant 1)"), 0, 1, false)
                ->group(paintly);
  g.minStroke = Ranged(app.add_option("--min-stroke", a.minStroke, "\"MinStrokeL\": control points before a stroke may stop (velmorant 4)"), 0, 30, true)
                    ->group(paintly);
  g.maxStroke = Ranged(app.add_option("--max-stroke", a.maxStroke, "\"MaxStrokeL\": most steps of a stroke, raised to the minimum (velmorant 16)"), 0, 30, true)
                    ->group(paintly);
  g.layers = Ranged(app.add_option("--layers", a.layers, "\"Layers\": most layers to paint (velmorant 3)"), 1, 5, true)
                 ->group(paintly);
  g.r0Level = Ranged(app.add_option("--r0-level", a.r0Level, "\"R0 Level\": first radius is 2 to this power (velmorant 3)"), 0, 5, true)
                  ->group(paintly);
  const char* jitterNames[6] = {"--jitter-r", "--jitter-g", "--jitter-b", "--jitter-h", "--jitter-s", "--jitter-v"};
  const char* jitterHelp[6] = {"\"Jr\": red jitter (velmorant 0)",        "\"Jg\": green jitter (velmorant 0)",
                               "\"Jb\": blue jitter (velmorant 0)",       "\"Jh\": hue jitter; RGB jitter wins (velmorant 0)",
                               "\"Js\": saturation jitter (velmorant 0)", "\"Jv\": value jitter (velmorant 0)"};
  for (int i = 0; i < 6; ++i)
    g.jitter[i] = Ranged(app.add_option(jitterNames[i], a.jitter[i], jitterHelp[i]), 0, 1, false)->group(paintly);
  g.stroke = Named(app.add_option("--stroke", a.stroke, "Stroke kind (velmorant curve, pointillist circle)"), kStrokes)
                 ->group(paintly);

  const char* brushes = "Automatic pass (\"Paint\" in the Brush dialog) instead of Paintly";
  g.brush = Named(app.add_option("--brush", a.brush, "Brush to dab over the grid; enables this mode"), kBrushes)
                ->group(brushes);
  g.brushOnly = {
      Ranged(app.add_option("--size", a.size, "\"Size\" (default 10)"), 1, 40, true),
      Ranged(app.add_option("--line-width", a.lineWidth, "\"Line Width\" (default 1)"), 1, 40, true),
      Ranged(app.add_option("--line-angle", a.lineAngle, "\"Line Angle\" in degrees (default 0)"), 0, 359, true),
      Ranged(app.add_option("--brush-alpha", a.brushAlpha, "Brush \"Alpha\" (default 1)"), 0, 1, false),
      Ranged(app.add_option("--spacing", a.spacing, "\"Spacing\" of the grid in pixels (default 4)"), 1, 16, true),
      Named(app.add_option("--stroke-direction", a.direction, "\"Stroke Direction\" of the line brushes (default slider)"), kDirections),
      Named(app.add_option("--edge-clipping", a.edgeClipping, "\"Edge Clipping\" of the line brushes (default on)"), kOnOff),
      Named(app.add_option("--size-rand", a.sizeRand, "\"Size Rand.\" (default on)"), kOnOff),
  };
  for (CLI::Option* o : g.brushOnly) o->group(brushes);

  Ranged(app.add_option("--edge-threshold", a.edgeThreshold, "\"Edge Threshold\" of the edge image used for clipping (default 200)"), 0, 500, true);
  g.seed = Ranged(app.add_option("--seed", a.seed, "Seed for a reproducible painting (default: from the clock)"), 0, 4294967295.0, true);
  app.add_flag("-v,--verbose", a.verbose, "Print per-layer times and stroke counts to standard error");
  app.footer("Exit codes: 0 done, 1 a file could not be read or written, 2 bad usage.");
}

// The Paintly dialog after choosing the style, moving the given sliders and pressing "Run".
PaintlyParams PaintlyFromArgs(const Args& a, const Given& g) {
  PaintlySettings s;
  s.ApplyStyle(kStyles.at(a.style));
  if (g.threshold->count()) s.threshold = static_cast<float>(a.threshold);
  if (g.curvature->count()) s.curvature = static_cast<float>(a.curvature);
  if (g.blur->count()) s.blurFactor = static_cast<float>(a.blur);
  if (g.gridSize->count()) s.gridSize = static_cast<float>(a.gridSize);
  if (g.alpha->count()) s.opacity = static_cast<float>(a.alpha);
  if (g.minStroke->count()) s.minStrokeLength = static_cast<int>(a.minStroke);
  if (g.maxStroke->count()) s.maxStrokeLength = static_cast<int>(a.maxStroke);
  if (g.layers->count()) s.layerCount = static_cast<int>(a.layers);
  if (g.r0Level->count()) s.SetR0Level(static_cast<int>(a.r0Level));
  float* jitter[6] = {&s.jitterR, &s.jitterG, &s.jitterB, &s.jitterH, &s.jitterS, &s.jitterV};
  for (int i = 0; i < 6; ++i)
    if (g.jitter[i]->count()) *jitter[i] = static_cast<float>(a.jitter[i]);
  if (g.stroke->count()) s.strokeType = kStrokes.at(a.stroke);
  s.PrepareForRun();
  return s.Params();
}

void BrushFromArgs(const Args& a, BrushSettings& b) {
  b.size = static_cast<int>(a.size);
  b.lineWidth = static_cast<int>(a.lineWidth);
  b.SetLineAngle(a.lineAngle);
  b.alpha = static_cast<float>(a.brushAlpha);
  b.spacingY = static_cast<float>(a.spacing);
  b.spacingX = b.spacingY;
  b.strokeDirection = kDirections.at(a.direction);
  b.edgeClipping = kOnOff.at(a.edgeClipping);
  b.sizeRandom = kOnOff.at(a.sizeRand);
  b.edgeThreshold = static_cast<float>(a.edgeThreshold);
}

void PrintStats(const PaintlyStats& stats) {
  std::fprintf(stderr, "radius  n   blur ms  grid+strokes ms  read-back ms  strokes    discs  lines\n");
  for (const PaintlyLayerStats& l : stats.layers)
    std::fprintf(stderr, "%6g %3d %8.1f %16.1f %13.1f %8ld %8ld %6ld\n", l.radius, l.kernelSize, l.blurSeconds * 1e3,
                 l.paintSeconds * 1e3, l.readBackSeconds * 1e3, l.strokes, l.discs, l.lines);
  std::fprintf(stderr, "total %.1f ms\n", stats.totalSeconds * 1e3);
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "velmorant-batch: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app("Paints a BMP, PNG or JPEG picture with Paintly or the automatic brush pass, without a window.",
               "velmorant-batch");
  Args args;
  Given given{};
  DefineOptions(app, args, given);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::printf("%s", app.help().c_str());
    return kDone;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "velmorant-batch: %s\nRun with --help for the options and their ranges.\n", e.what());
    return kUsageError;
  }
  const bool brushMode = given.brush->count() > 0;
  if (brushMode) {
    for (const CLI::Option* o : {given.threshold, given.curvature, given.blur, given.gridSize, given.alpha,
                                 given.minStroke, given.maxStroke, given.layers, given.r0Level, given.stroke})
      if (o->count()) return Fail(kUsageError, o->get_name() + " is a Paintly option and cannot be used with --brush");
    for (const CLI::Option* o : given.jitter)
      if (o->count()) return Fail(kUsageError, o->get_name() + " is a Paintly option and cannot be used with --brush");
  } else {
    for (const CLI::Option* o : given.brushOnly)
      if (o->count()) return Fail(kUsageError, o->get_name() + " is a brush option: it needs --brush");
  }

  RgbImage picture;
  std::string reason;
  PictureFormat outputFormat;
  if (!PictureFormatForName(args.out, &outputFormat, &reason))
    return Fail(kFileError, "cannot write " + args.out + ": " + reason);
  if (!ReadPictureFile(args.in, picture, &reason)) return Fail(kFileError, "cannot read " + args.in + ": " + reason);

  // Kept to the end of the process: tearing the context down only costs time, and Mesa
  // does not free everything it allocated when it is torn down.
  static HeadlessGl* const gl = new HeadlessGl;
  if (!gl->Create(&reason)) return Fail(kFileError, "no OpenGL to paint with: " + reason);
  const int maxSide = GlCanvas::MaxSide();
  if (picture.width > maxSide || picture.height > maxSide)
    return Fail(kFileError, args.in + " is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                                " pixels; the canvas can hold at most " + std::to_string(maxSide) + " pixels a side");

  BrushSettings brush;
  BrushFromArgs(args, brush);
  PaintDocument doc(&brush);
  doc.SetMaxPictureSide(maxSide);
  if (!doc.SetSourceImage(std::move(picture))) return Fail(kFileError, "cannot use " + args.in);
  GlCanvas canvas;
  if (!canvas.Create(doc.width, doc.height, &reason)) return Fail(kFileError, reason);

  if (given.seed->count())
    SeedRandom(static_cast<uint32_t>(args.seed));
  else
    SeedRandomFromClock();

  if (brushMode) {
    const int index = kBrushes.at(args.brush);
    doc.SetCurrentBrush(index);
    brush.lineBrushSelected = index == 1 || index == 4;
    canvas.Upload(doc.painting.data());
    const auto start = std::chrono::steady_clock::now();
    AutoPaint(doc, canvas, nullptr);
    if (args.verbose)
      std::fprintf(stderr, "automatic pass %.1f ms\n",
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  } else {
    PaintlyEngine engine;
    PaintlyStats stats;
    engine.Run(doc, PaintlyFromArgs(args, given), canvas, nullptr, &stats);
    if (args.verbose) PrintStats(stats);
  }
  const std::string glError = canvas.TakeError();
  canvas.Destroy();
  if (!glError.empty()) return Fail(kFileError, "painting failed: " + glError);

  if (!WritePictureFile(args.out, doc.width, doc.height, doc.painting.data(), &reason))
    return Fail(kFileError, "cannot write " + args.out + ": " + reason);
  return kDone;
}
