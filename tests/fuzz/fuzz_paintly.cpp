// libFuzzer target for the Paintly engine: a small picture (1..48 a side), every
// parameter inside and far outside the dialog's ranges (taken from the parameter table) (NaN, infinities, negatives, huge
// values), a generator seed and an optional edge image, painted on a headless canvas.
// Any input must finish without a crash or sanitizer report, leave a painting of the
// picture's size equal to the canvas, and place strokes only inside the picture; a
// second run from the same seed must paint the same.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "brushes/BrushSettings.h"
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "paint/Random.h"
#include "export/SvgPainting.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_paintly: %s\n", what);
  std::abort();
}

// Reads the input front to back; past its end every read gives zeros.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

float FloatFromBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A float parameter: one selector byte, then what it asks for. Most inputs stay in the
// dialog's range [lo, hi]; the rest reach everything a float can hold.
float FloatParam(Bytes& in, float lo, float hi, float preset) {
  const uint8_t sel = in.Byte();
  switch (sel % 8) {
    case 0:
    case 1:
    case 2:
      return lo + (hi - lo) * (in.Byte() / 255.0f);
    case 3:
      return preset;
    case 4:
      return FloatFromBits(in.Word());
    case 5: {
      static const float kSpecial[] = {
          0.0f, -0.0f, -1.0f, 1e-30f, -1e-30f, 1e30f, -1e30f,
          std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::max(),
          std::numeric_limits<float>::lowest(), std::numeric_limits<float>::denorm_min(),
          std::numeric_limits<float>::min(), 0.74999994f, 0.75f, 1.0f / 256.0f, 1000.0f, -250.0f, 2.5f};
      return kSpecial[in.Byte() % (sizeof kSpecial / sizeof kSpecial[0])];
    }
    default:  // just outside the range: a signed multiple of it
      return lo + (hi - lo) * (static_cast<int8_t>(in.Byte()) / 16.0f);
  }
}

int IntParam(Bytes& in, int lo, int hi, int preset) {
  const uint8_t sel = in.Byte();
  switch (sel % 6) {
    case 0:
    case 1:
    case 2:
      return lo + in.Byte() % (hi - lo + 1);
    case 3:
      return preset;
    case 4:
      return static_cast<int32_t>(in.Word());
    default: {
      static const int kSpecial[] = {-1, hi + 1, lo - 1, 1000, -1000, 1 << 20,
                                     std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
      return kSpecial[in.Byte() % (sizeof kSpecial / sizeof kSpecial[0])];
    }
  }
}

bool InRange(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

const Param<PaintlyParams>& Row(const char* name) { return PaintlyParamTable()[name]; }

// The first radius the "R0 Level" range allows, and the last.
float LowestRadius() { return static_cast<float>(1 << static_cast<int>(Row("r0-level").lo)); }
float HighestRadius() { return static_cast<float>(1 << static_cast<int>(Row("r0-level").hi)); }

// The values the Paintly dialog can produce, or between its steps: every row within the
// table's range, the radius within the level's powers of two (the harness sets it
// directly, leaving the level at its default), the ratio fixed at 0.5.
bool InDialogRanges(const PaintlyParams& p) {
  for (const Param<PaintlyParams>& row : PaintlyParamTable()) {
    const double v = row.get(p);
    if (row.type == ParamType::Number ? !(v >= row.lo && v <= row.hi) : !CheckValue(row, v).empty()) return false;
  }
  return InRange(p.r0Radius, LowestRadius(), HighestRadius()) && p.radiusRatio == 0.5f && InRange(p.jitterMode, 0, 2);
}

// Each parameter in a fixed order (the committed corpus depends on it), in the table's range.
PaintlyParams DecodeParams(Bytes& in) {
  const PaintlyParams d;  // the first preset supplies the "preset" choice
  const auto floatRow = [&in](const char* name, float preset) {
    const Param<PaintlyParams>& r = Row(name);
    return FloatParam(in, static_cast<float>(r.lo), static_cast<float>(r.hi), preset);
  };
  const auto intRow = [&in](const char* name, int preset) {
    const Param<PaintlyParams>& r = Row(name);
    return IntParam(in, static_cast<int>(r.lo), static_cast<int>(r.hi), preset);
  };
  PaintlyParams p;
  p.strokeType = static_cast<StrokeKind>(IntParam(in, 0, kStrokeKinds.size() - 1, static_cast<int>(d.strokeType)));
  p.threshold = floatRow("threshold", d.threshold);
  p.curvature = floatRow("curvature", d.curvature);
  p.blurFactor = floatRow("blur", d.blurFactor);
  p.gridSize = floatRow("grid-size", d.gridSize);
  p.opacity = floatRow("alpha", d.opacity);
  p.minStrokeLength = intRow("min-stroke", d.minStrokeLength);
  p.maxStrokeLength = intRow("max-stroke", d.maxStrokeLength);
  p.layerCount = intRow("layers", d.layerCount);
  // The dialog's radii are powers of two; the in-range choice picks one of them.
  const uint8_t radiusSel = in.Byte();
  const int levels = static_cast<int>(Row("r0-level").hi - Row("r0-level").lo) + 1;
  if (radiusSel % 2 == 0)
    p.r0Radius = LowestRadius() * static_cast<float>(1 << (in.Byte() % levels));
  else
    p.r0Radius = FloatParam(in, LowestRadius(), HighestRadius(), d.r0Radius);
  p.radiusRatio = FloatParam(in, 0.5f, 0.5f, d.radiusRatio);
  if (in.Byte() % 2) p.radiusRatio = FloatParam(in, 0.0f, 1.0f, d.radiusRatio);
  p.jitterMode = IntParam(in, 0, 2, d.jitterMode);
  p.jitterR = floatRow("jitter-r", 0.0f);
  p.jitterG = floatRow("jitter-g", 0.0f);
  p.jitterB = floatRow("jitter-b", 0.0f);
  p.jitterH = floatRow("jitter-h", 0.0f);
  p.jitterS = floatRow("jitter-s", 0.0f);
  p.jitterV = floatRow("jitter-v", 0.0f);
  return p;
}

// A picture from the input's bytes, or from a small generator when the input asks for it
// (so short inputs still get busy pictures with edges).
RgbImage DecodePicture(Bytes& in, int w, int h, bool fromBytes, uint32_t seed) {
  RgbImage img(w, h);
  uint32_t s = seed | 1u;
  for (uint8_t& v : img.pixels) {
    if (fromBytes) {
      v = in.Byte();
    } else {
      s ^= s << 13;
      s ^= s >> 17;
      s ^= s << 5;
      v = static_cast<uint8_t>(s >> 24);
    }
  }
  return img;
}

// The canvas with every primitive checked on its way to the rasteriser. Run draws through
// PaintSurface, so these overrides see each disc and line the engine places.
class CheckedCanvas : public Canvas {
 public:
  bool strict = false;  // parameters within the dialog's ranges: geometry is checked
  StrokeKind strokeType = StrokeKind::Curve;
  int w = 0, h = 0;
  bool inStroke = false;
  float radius = 0;
  int col = 0, row = 0;
  long primitives = 0;
  long drawn = 0;
  double coveredPixels = 0;

  // Work bound: one-pixel cells with a negative threshold and long B-spline strokes ask
  // for hundreds of thousands of discs. Past 10000 primitives or 2 million covered pixels
  // an input's engine run goes on and is checked, but nothing more is filled.
  bool Afford(float area) {
    constexpr long kMaxPrimitives = 10000;
    constexpr double kMaxPixels = 2e6;
    const double picture = static_cast<double>(w) * h;
    coveredPixels += std::isfinite(area) && area < picture ? std::max(area, 1.0f) : picture;
    if (drawn >= kMaxPrimitives || coveredPixels > kMaxPixels) return false;
    ++drawn;
    return true;
  }

  void Disc(float cx, float cy, float z, const float* rimXY, int rimCount) override {
    ++primitives;
    if (strict) {
      if (!inStroke) Fail("disc drawn outside a stroke");
      // Control points stay inside the picture and a B-spline stays in their hull.
      const float e = 1e-3f;
      if (!(cx >= -e && cx <= w - 1 + e && cy >= -e && cy <= h - 1 + e)) Fail("disc centre outside the picture");
      if (!(z >= 0.0f && z <= 1.0f)) Fail("disc depth outside 0..1");
      if (rimCount < 3) Fail("disc with fewer than three rim vertices");
      for (int i = 0; i < rimCount; ++i) {
        const float r = std::hypot(rimXY[2 * i], rimXY[2 * i + 1]);
        if (!(std::fabs(r - radius) <= 1e-3f * radius + 1e-4f)) Fail("disc rim off the layer radius");
      }
    }
    if (Afford(3.14159f * radius * radius)) Canvas::Disc(cx, cy, z, rimXY, rimCount);
  }

  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override {
    ++primitives;
    if (strict) {
      if (!inStroke) Fail("line drawn outside a stroke");
      if (!(z1 >= 0.0f && z1 <= 1.0f && z1 == z2)) Fail("line depth outside 0..1 or not flat");
      const float ends[2][2] = {{x1, y1}, {x2, y2}};
      for (const auto& e : ends) {
        const float reach = std::hypot(e[0] - col, e[1] - row);
        bool ok;
        if (strokeType == StrokeKind::Line) {
          ok = std::fabs(reach - 0.4f * radius) <= 1e-3f * radius;  // 0.8 radii long, centred
        } else {
          // Clip lines end up to 4 radii out, rounded, where the edge walk stopped: at
          // most one pixel past the picture, and the walk's integer direction may drift
          // from the exact one by about another pixel.
          ok = reach <= 4.0f * radius + 0.75f && e[0] >= -2.5f && e[0] <= w + 1.5f && e[1] >= -2.5f &&
               e[1] <= h + 1.5f;
        }
        if (!ok) {
          std::fprintf(stderr, "line (%g, %g) to (%g, %g), stroke at (%d, %d) radius %g\n", x1, y1, x2, y2, col,
                       row, radius);
          Fail("line end outside its stroke's reach");
        }
      }
    }
    if (Afford(std::hypot(x2 - x1, y2 - y1) * 2.0f * radius)) Canvas::Line(x1, y1, z1, x2, y2, z2);
  }

  void SetLineWidth(float width) override {
    if (strict && width != 2.0f * radius) Fail("line width is not twice the layer radius");
    Canvas::SetLineWidth(width);
  }

  void Point(float x, float y, float z) override {
    ++primitives;
    if (strict) Fail("Paintly draws no points");
    if (Afford(1.0f)) Canvas::Point(x, y, z);
  }
};

// With FUZZ_PAINTLY_SHOW set, each input's decoding goes to stderr (for reproducers).
void Show(int w, int h, unsigned flags, uint32_t seed, const PaintlyParams& p, bool strict) {
  std::fprintf(stderr,
               "picture %d x %d, flags 0x%x (pixels %s, edge image %s, present %s, twice %s), seed %u, %s\n"
               "strokeType %d threshold %g curvature %g blurFactor %g gridSize %g opacity %g\n"
               "minStrokeLength %d maxStrokeLength %d layerCount %d r0Radius %g radiusRatio %g\n"
               "jitterMode %d jitter RGB %g %g %g HSV %g %g %g\n",
               w, h, flags, flags & 1 ? "from bytes" : "generated",
               flags & 32 ? "none" : flags & 2 ? (flags & 4 ? "the picture" : "from bits") : "computed",
               flags & 8 ? "yes" : "no",
               flags & 16 ? "yes" : "no", seed, strict ? "within the dialog's ranges" : "outside the dialog's ranges",
               static_cast<int>(p.strokeType), p.threshold, p.curvature, p.blurFactor, p.gridSize, p.opacity, p.minStrokeLength,
               p.maxStrokeLength, p.layerCount, p.r0Radius, p.radiusRatio, p.jitterMode, p.jitterR, p.jitterG,
               p.jitterB, p.jitterH, p.jitterS, p.jitterV);
}

// Work bound: a ratio of 1 or more keeps the radius up for as many layers as layerCount
// asks (millions), each a full blur; honest work, but seconds per input. Counted as Run
// counts them, the layers are held to kMaxLayers, one beyond the dialog's five.
constexpr int kMaxLayers = 6;

void BoundLayers(PaintlyParams& p) {
  int layers = 0;
  for (float r = p.r0Radius; layers < p.layerCount; r *= p.radiusRatio) {
    if (!(r >= 0.75f) || !std::isfinite(r)) break;
    if (++layers > kMaxLayers) {
      p.layerCount = kMaxLayers;
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int w = 1 + in.Byte() % 48;
  const int h = 1 + in.Byte() % 48;
  // 1 pixels from bytes, 2 an edge image of its own, 4 that image is the picture, 8 present,
  // 16 run twice, 32 no edge image at all
  const uint8_t flags = in.Byte();
  const uint32_t seed = in.Word();
  PaintlyParams p = DecodeParams(in);
  BoundLayers(p);
  const bool strict = InDialogRanges(p);
  static const bool show = std::getenv("FUZZ_PAINTLY_SHOW") != nullptr;
  if (show) Show(w, h, flags, seed, p, strict);

  RgbImage picture = DecodePicture(in, w, h, flags & 1, seed);
  PaintDocument doc;
  if (doc.SetSourceImage(picture, BrushSettings().edgeThreshold) != 1) Fail("a valid picture was refused");
  if (flags & 2) {
    // An edge image of its own: one bit per pixel, or the picture itself.
    RgbImage edges(w, h);
    for (size_t i = 0; i < edges.pixels.size(); i += 3) {
      const uint8_t v = (flags & 4) ? picture.pixels[i] : ((in.Byte() & 1) ? 255 : 0);
      edges.pixels[i] = edges.pixels[i + 1] = edges.pixels[i + 2] = v;
    }
    if (doc.SetEdgeImage(edges) != 1) Fail("an edge image of the picture's size was refused");
  }
  if (flags & 32) doc.edgeImage.clear();  // a document without one: clip lines see no edges

  CheckedCanvas canvas;
  std::string error;
  if (!canvas.Create(w, h, &error)) Fail(("canvas: " + error).c_str());
  canvas.strict = strict;
  canvas.strokeType = p.strokeType;
  canvas.w = w;
  canvas.h = h;

  PaintlyEngine engine;
  long observed = 0;
  engine.strokeObserver = [&](int col, int row, float radius) {
    // The last column and row belong to no cell.
    if (col < 0 || row < 0 || col >= w - 1 || row >= h - 1) Fail("stroke started outside the picture's cells");
    if (!(radius >= 0.75f) || !std::isfinite(radius)) Fail("stroke of a radius no layer paints");
    canvas.inStroke = true;
    canvas.radius = radius;
    canvas.col = col;
    canvas.row = row;
    ++observed;
  };
  // The stroke records, and the SVG made of them, must account for everything drawn.
  SvgPainting svg(w, h);
  long records = 0, recordedDiscs = 0, recordedLines = 0;
  engine.strokeDrawn = [&](const PaintlyStroke& s) {
    ++records;
    (s.shape == StrokeShape::kLine ? recordedLines : recordedDiscs) +=
        s.shape == StrokeShape::kLine ? 1 : s.PointCount();
    svg.Add(s);
  };
  long presents = 0;
  RunCallback present;
  if (flags & 8) present = [&presents](const RunProgress& r) { presents += r.layerDone; return false; };

  SeedRandom(seed);
  PaintlyStats stats;
  if (!engine.Run(doc, p, canvas, present, &stats)) Fail("Run refused a loaded picture on a canvas of its size");

  if (doc.width != w || doc.height != h || doc.painting.size() != static_cast<size_t>(w) * h * 3)
    Fail("the painting is not of the picture's size");
  RgbImage shown(w, h);
  canvas.ReadBack(shown.pixels.data());
  if (shown.pixels != doc.painting) Fail("the painting differs from the canvas");

  if (static_cast<long>(stats.layers.size()) > std::max(p.layerCount, 0)) Fail("more layers than asked for");
  long strokes = 0;
  for (const PaintlyLayerStats& ls : stats.layers) {
    if (!(ls.radius >= 0.75f) || !std::isfinite(ls.radius)) Fail("a layer of a radius below 0.75");
    if (ls.strokes > ls.cells) Fail("more strokes than cells");
    strokes += ls.strokes;
  }
  if (strokes != observed) Fail("the observer missed strokes");
  long discs = 0, lines = 0;
  for (const PaintlyLayerStats& ls : stats.layers) discs += ls.discs, lines += ls.lines;
  if (recordedDiscs != discs || recordedLines != lines) Fail("the stroke records miss discs or lines");
  if (records > strokes) Fail("more stroke records than strokes");
  if (svg.strokes() != records) Fail("the SVG dropped a stroke record");
  if (svg.Text().find("</svg>") == std::string::npos) Fail("the SVG text is unfinished");
  if (present && presents < static_cast<long>(stats.layers.size())) Fail("a layer ended without being shown");
  if (!stats.layers.empty() && stats.layers[0].radius != p.r0Radius) Fail("the first layer is not of radius r0");
  if (strict) {
    // Radii 2^k halve until below 0.75: min(layers, log2(r0) + 1) layers.
    int expected = 0;
    for (float r = p.r0Radius; expected < p.layerCount && r >= 0.75f; r *= 0.5f) ++expected;
    if (static_cast<int>(stats.layers.size()) != expected) Fail("wrong number of layers");
  }
  if (show) {
    for (const PaintlyLayerStats& ls : stats.layers)
      std::fprintf(stderr, "layer radius %g: %ld cells, %ld strokes, %ld discs, %ld lines\n", ls.radius, ls.cells,
                   ls.strokes, ls.discs, ls.lines);
    std::fprintf(stderr, "%ld primitives, %ld drawn, %.0f pixels\n", canvas.primitives, canvas.drawn, canvas.coveredPixels);
  }

  if (flags & 16) {
    // Again from the same seed, on the used canvas, presenting the other way: nothing
    // of the first run and nothing about presenting may change the painting.
    const std::vector<uint8_t> first = doc.painting;
    canvas.drawn = 0;
    canvas.coveredPixels = 0;
    observed = 0;
    RunCallback other;
    if (!present) other = [&canvas](const RunProgress&) { canvas.pixels(); return false; };
    SeedRandom(seed);
    if (!engine.Run(doc, p, canvas, other)) Fail("a second run was refused");
    if (doc.painting != first) Fail("the same seed and parameters painted differently");
    if (observed != strokes) Fail("the same seed and parameters placed other strokes");
  }
  canvas.Destroy();
  return 0;
}
