/*
 * Runs PaintlyEngine on small pictures and checks the paintings for coverage, repeatability,
 * stopping, layer order and odd input. Whole runs start from a Preset, which a test may adjust,
 * and go through Paint or straight to Run; the finer tests call PaintLayer or PlaceStroke on
 * PaintlyImages they assemble themselves. The fixture's document and canvas are shared by the
 * steps of a test, and a run leaves the same pixels in both. Strokes draw on one global random
 * generator, so it has to be seeded again before each run that is compared with another.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "paintly/ReferenceBlur.h"
#include "tests/common/ShapesPicture.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

// PrepareForRun is called here, before a test changes any field. Values set afterwards, such as a
// NaN or an opacity of 0.5, are therefore handed to the engine without having passed through this
// call.
PaintlyParams Preset(PaintlyStyle style) {
  PaintlyParams p;
  ApplyStyle(p, style);
  p.PrepareForRun();
  return p;
}
// The number is cast straight to the enum, so tables indexed by the same number, such as names and
// bounds below, must keep the order of the enum's values.
PaintlyParams Preset(int style) { return Preset(static_cast<PaintlyStyle>(style)); }

// Averages over colour bytes, not pixels: one pixel off by 30 in red alone adds 10 to that pixel's
// mean. b must be at least as long as a, and a must not be empty, or the division is 0 by 0.
double MeanAbsoluteError(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / a.size();
}

class PaintlyRun : public CanvasFixture {
 protected:
  // A whole run from a fixed generator state; returns the painting.
  std::vector<uint8_t> Paint(const PaintlyParams& p, uint32_t seed, const RunCallback& progress = nullptr,
                             PaintlyStats* stats = nullptr) {
    // Seeding comes right before the run, so that random numbers used earlier in the test cannot
    // change the painting.
    SeedRandom(seed);
    PaintlyEngine engine;
    EXPECT_TRUE(engine.Run(document, p, canvas, progress, stats));
    EXPECT_EQ(Pixels().pixels, document.painting);  // the painting is what the canvas shows
    return document.painting;
  }
};

// Checks three things for each preset: two runs from seed 42 agree byte for byte, no pixel is
// still pure white, and the mean colour error stays under the preset's own bound.
TEST_F(PaintlyRun, EveryPresetIsReproducibleCoversTheCanvasAndLandsNearTheSource) {
  const RgbImage source = ShapesPicture();
  Load(source);
  const char* names[4] = {"Velmorant", "Expressionist", "Color Wash", "Pointillist"};
  // A white canvas is about 150 off. Jitter and translucency move the presets away from
  // the source by different amounts; Pointillist's full value jitter the most.
  const double bounds[4] = {30, 40, 40, 60};
  for (int style = 0; style < 4; ++style) {
    const std::vector<uint8_t> first = Paint(Preset(style), 42);
    const std::vector<uint8_t> second = Paint(Preset(style), 42);
    EXPECT_EQ(first, second) << names[style] << ": the same seed must give the same painting";
    // A run that ignored the generator would pass the equality above; only a second seed shows
    // that the strokes really depend on it.
    const std::vector<uint8_t> other = Paint(Preset(style), 43);
    EXPECT_NE(first, other) << names[style] << ": another seed should give another painting";

    // The count covers the whole picture, the last row and column included. A pixel counts as
    // unpainted when all three channels are 255, so a stroke of pure white would be counted too.
    long white = 0;
    for (size_t i = 0; i < first.size(); i += 3)
      if (first[i] == 255 && first[i + 1] == 255 && first[i + 2] == 255) ++white;
    EXPECT_EQ(white, 0) << names[style] << ": pixels left unpainted";
    const double mae = MeanAbsoluteError(first, source.pixels);
    std::printf("[ info     ] %-13s mean absolute colour error %.1f\n", names[style], mae);
    EXPECT_LT(mae, bounds[style]) << names[style];
  }
}

TEST_F(PaintlyRun, FasterAndSaferGiveTheSamePainting) {
  Load(ShapesPicture());
  for (int style : {0, 3}) {
    const std::vector<uint8_t> faster = Paint(Preset(style), 7);
    // Looking at the canvas after every stroke, as "Safer" may, changes nothing.
    int layerEnds = 0;
    // Counts on across layers and is not reset at a layer's end, because the stroke number the
    // engine reports runs through the whole run.
    long strokes = 0;
    PaintlyStats stats;
    const std::vector<uint8_t> safer = Paint(Preset(style), 7, [&](const RunProgress& p) {
      EXPECT_EQ(p.layers, PaintlyEngine::LayerCount(Preset(style)));
      EXPECT_EQ(p.layer, layerEnds);
      // A layer's end is reported by a call of its own that still carries the finished layer's
      // index: the strokes of layer 0 and its end all say 0, and the next call says 1. That is why
      // layerEnds grows after the check on p.layer.
      if (p.layerDone)
        ++layerEnds;
      else
        EXPECT_EQ(p.strokes, ++strokes);
      canvas.pixels();
      return false;
    }, &stats);
    EXPECT_EQ(faster, safer) << "style " << style;
    EXPECT_EQ(layerEnds, static_cast<int>(stats.layers.size()));  // told of every layer's end
  }
}

TEST_F(PaintlyRun, AStopRequestEndsTheRunAndKeepsWhatIsPainted) {
  Load(ShapesPicture());
  const PaintlyParams p = Preset(PaintlyStyle::Velmorant);
  PaintlyEngine engine;
  long strokes = 0;
  engine.strokeObserver = [&](int, int, float) { ++strokes; };
  SeedRandom(5);
  ASSERT_TRUE(engine.Run(document, p, canvas));
  EXPECT_FALSE(engine.Stopped());
  // The full run's stroke count proves that stopping at ten cuts work off; with ten strokes or
  // fewer the second run could end by itself.
  const long all = strokes;
  ASSERT_GT(all, 10);

  strokes = 0;
  PaintlyStats stats;
  SeedRandom(5);
  // The callback reads the observer's count, so it asks for a stop as soon as a report finds it at
  // 10. Run still returns true for a stopped run, and Stopped is what tells the two endings apart.
  ASSERT_TRUE(engine.Run(document, p, canvas, [&](const RunProgress&) { return strokes == 10; }, &stats));
  EXPECT_TRUE(engine.Stopped());
  EXPECT_EQ(strokes, 10);
  // The layer that was interrupted is still recorded in the statistics.
  EXPECT_EQ(stats.layers.size(), 1u);
  EXPECT_EQ(Pixels().pixels, document.painting);  // what the canvas shows is the painting
  long white = 0;
  for (size_t i = 0; i < document.painting.size(); i += 3)
    if (document.painting[i] == 255 && document.painting[i + 1] == 255 && document.painting[i + 2] == 255) ++white;
  EXPECT_GT(white, 0);  // ten strokes do not cover it
  EXPECT_LT(white, 64 * 48);

  // The same engine runs again without a callback: the stop flag must not carry over from the run
  // before.
  ASSERT_TRUE(engine.Run(document, p, canvas));
  EXPECT_FALSE(engine.Stopped());
}

TEST_F(PaintlyRun, LaterLayerPaintsOnlyWhereTheCanvasIsStillWrong) {
  // Left half flat (the first layer matches it exactly), right half a fine checkerboard
  // that radius-4 dabs cannot match.
  RgbImage picture(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = picture.at(x, y);
      // Halving the coordinates makes the squares 2 by 2 pixels: at y = 0, x = 32 and 33 are dark,
      // 34 and 35 light.
      const bool dark = x >= 32 && ((x / 2 + y / 2) % 2 == 0);
      p[0] = dark ? 20 : 200, p[1] = dark ? 30 : 120, p[2] = dark ? 160 : 40;
    }
  Load(picture);
  PaintlyParams p = Preset(PaintlyStyle::Pointillist);  // circles at radius 4, then 2
  // With jitter on, the first layer would miss the flat colour and the second would have a reason
  // to paint the left half as well.
  p.jitterMode = 0;
  std::vector<std::pair<int, float>> starts;
  SeedRandom(3);
  PaintlyEngine engine;
  engine.strokeObserver = [&](int col, int, float radius) { starts.emplace_back(col, radius); };
  ASSERT_TRUE(engine.Run(document, p, canvas));
  int secondLayerLeft = 0, secondLayerRight = 0;
  for (const auto& s : starts) {
    // Comparing floats exactly works here because halving 4 gives 2 without rounding. Starts in
    // columns 24 to 31 are counted on neither side, since blur and discs from the checkerboard
    // reach into them.
    if (s.second != 2.0f) continue;
    if (s.first < 24) ++secondLayerLeft;  // clear of the checkerboard's blur and discs
    if (s.first >= 32) ++secondLayerRight;
  }
  EXPECT_EQ(secondLayerLeft, 0);
  EXPECT_GT(secondLayerRight, 0);
}

// Forwards to the canvas and sends every disc on its own, as immediate mode would.
class DiscByDisc : public PaintSurface {
 public:
  // Keeps a reference and does not own the canvas, which has to outlive this object.
  explicit DiscByDisc(Canvas& c) : c_(c) {}
  void SetColor(const uint8_t rgba[4]) override { c_.SetColor(rgba); }
  void SetPointSize(float s) override { c_.SetPointSize(s); }
  void Point(float x, float y, float z) override { c_.Point(x, y, z), c_.Flush(); }
  void SetLineWidth(float w) override { c_.SetLineWidth(w); }
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override {
    c_.Line(x1, y1, z1, x2, y2, z2);
    c_.Flush();
  }
  // Flushing after the call means no batch ever holds more than one disc; colour and width changes
  // need no flush of their own.
  void Disc(float cx, float cy, float z, const float* rim, int n) override {
    c_.Disc(cx, cy, z, rim, n);
    c_.Flush();
  }
  void Flush() override { c_.Flush(); }

 private:
  Canvas& c_;
};

TEST_F(PaintlyRun, BatchedStrokesGiveTheSamePixelsAsOneByOne) {
  // Enough strokes that the canvas's batches fill up and split.
  const RgbImage picture = ShapesPicture(160, 120);
  Load(picture);
  PaintlyEngine engine;
  engine.SetParams(Preset(PaintlyStyle::Velmorant));
  std::vector<float> reference(picture.pixels.size());
  BlurReference(picture.pixels.data(), reference.data(), 160, 120, 4.0f);
  std::vector<uint8_t> white(picture.pixels.size(), 255);
  // Holds bare pointers into the vectors and the document, so these must stay alive and keep their
  // size until both passes are done.
  const PaintlyImages im{picture.pixels.data(), white.data(), reference.data(), document.edgeImage.data(), 160, 120};
  // Puts both passes in the same starting state, so that batching is the only difference. Depths
  // left from the first pass could reject discs of the second, and an unseeded generator would
  // give other strokes.
  auto paint = [&](PaintSurface& s) {
    canvas.Upload(white.data());
    canvas.SetDepthTest(true);
    canvas.ClearDepth();
    SeedRandom(9);
    PaintlyLayerStats st;
    engine.PaintLayer(s, im, 8.0f, &st);
    canvas.SetDepthTest(false);
    // Guards the test itself: with few discs the batches might never fill, and the comparison
    // would prove nothing.
    EXPECT_GT(st.discs, 2000);
    return Pixels();
  };
  const RgbImage batched = paint(canvas);
  DiscByDisc single(canvas);
  const RgbImage oneByOne = paint(single);
  long differing = 0;
  for (size_t i = 0; i < batched.pixels.size(); i += 3)
    differing += batched.pixels[i] != oneByOne.pixels[i] || batched.pixels[i + 1] != oneByOne.pixels[i + 1] ||
                 batched.pixels[i + 2] != oneByOne.pixels[i + 2];
  EXPECT_EQ(differing, 0);
}

TEST_F(PaintlyRun, TranslucentStrokeIsBlendedOnceEvenly) {
  RgbImage picture(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* px = picture.at(x, y);
      px[0] = static_cast<uint8_t>(40 + 4 * x), px[1] = 50, px[2] = 100;
    }
  Load(picture);
  PaintlyParams p = Preset(PaintlyStyle::Velmorant);
  p.opacity = 0.5f;
  p.minStrokeLength = 8;  // long curved strokes whose discs overlap one another
  PaintlyEngine engine;
  engine.SetParams(p);
  // The reference is the picture itself, unblurred, so the colour at the stroke's start is exact:
  // column 20 gives red 40 + 4 * 20 = 120.
  std::vector<float> reference(picture.pixels.begin(), picture.pixels.end());
  std::vector<uint8_t> white(picture.pixels.size(), 255);
  const PaintlyImages im{picture.pixels.data(), white.data(), reference.data(), document.edgeImage.data(), 40, 30};
  canvas.Upload(white.data());
  canvas.SetDepthTest(true);
  canvas.ClearDepth();
  PaintlyLayerStats st;
  engine.PlaceStroke(canvas, im, 3.0f, 20, 5, &st);
  canvas.SetDepthTest(false);
  EXPECT_GT(st.discs, 3);
  // One stroke has one colour, so the set must end up with a single entry. Red goes from 255 to
  // about 187 when blended once at half opacity; a second blend would bring it to about 154 and
  // add an entry.
  std::set<Rgb> colours;
  const RgbImage out = Pixels();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (At(out, x, y) != Rgb{255, 255, 255}) colours.insert(At(out, x, y));
  ASSERT_EQ(colours.size(), 1u) << "overlapping discs of one stroke were blended twice";
  const Rgb c = *colours.begin();
  EXPECT_NEAR(c[0], (120 + 255) / 2, 1);  // source (120, 50, 100) half over white
  EXPECT_NEAR(c[1], (50 + 255) / 2, 1);
}

TEST_F(PaintlyRun, ClipLineStrokeStopsAtAnEdge) {
  // Luminance rises along x, so strokes run along y; an edge row at y = 20 stops them.
  RgbImage picture(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* px = picture.at(x, y);
      px[0] = static_cast<uint8_t>(5 * x), px[1] = 10, px[2] = 20;
    }
  Load(picture);
  RgbImage edges(40, 40, 0);
  for (int x = 0; x < 40; ++x) edges.at(x, 20)[0] = edges.at(x, 20)[1] = edges.at(x, 20)[2] = 255;
  // The edges are replaced before im is built, because im takes the address of the document's edge
  // buffer.
  ASSERT_TRUE(document.SetEdgeImage(edges));
  PaintlyParams p = Preset(PaintlyStyle::Velmorant);
  p.strokeType = StrokeKind::ClipLine;
  PaintlyEngine engine;
  engine.SetParams(p);
  std::vector<float> reference(picture.pixels.begin(), picture.pixels.end());
  std::vector<uint8_t> white(picture.pixels.size(), 255);
  const PaintlyImages im{picture.pixels.data(), white.data(), reference.data(), document.edgeImage.data(), 40, 40};
  canvas.Upload(white.data());
  // Starting at row 14, the stroke would span rows 6 to 22; the edge at row 20 cuts the upper end.
  // Its colour comes from column 20, where red is 5 * 20 = 100.
  engine.PlaceStroke(canvas, im, 2.0f, 20, 14);  // reaches 8 pixels each way unclipped
  const RgbImage out = Pixels();
  const Rgb stroke{100, 10, 20};
  // The clipped end lies on the edge row, the free end 8 rows down (its last pixel is
  // left out, as OpenGL does for lines).
  for (int y = 7; y <= 19; ++y) EXPECT_EQ(At(out, 20, y), stroke) << "row " << y;
  for (int y = 21; y < 40; ++y) EXPECT_EQ(At(out, 20, y), (Rgb{255, 255, 255})) << "row " << y << " beyond the edge";
  // Rows 6 and 20, where the two ends lie, are left unchecked, as whether an end pixel is drawn
  // depends on the line rule.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(At(out, 20, y), (Rgb{255, 255, 255})) << "row " << y << " beyond the free end";
}

// From 8 the radii are 8, 4, 2 and 1; the next, 0.5, is under 0.75 and ends the list although five
// layers were asked for. From 32 the layer count ends it first. A start of 0.5, NaN or infinity
// gives no layer, and the painting stays white.
TEST_F(PaintlyRun, LayerRadiiFollowTheRatioAndStopBelowThreeQuarters) {
  Load(ShapesPicture(24, 20));
  const struct {
    float r0;
    int layers;
    std::vector<float> radii;
  } cases[] = {
      {1, 5, {1}},
      {32, 5, {32, 16, 8, 4, 2}},
      {8, 5, {8, 4, 2, 1}},
      {NAN, 3, {}},
      {INFINITY, 3, {}},
      {0.5f, 3, {}},
  };
  for (const auto& c : cases) {
    PaintlyParams p = Preset(PaintlyStyle::Velmorant);
    p.r0Radius = c.r0;
    p.layerCount = c.layers;
    PaintlyStats stats;
    Paint(p, 1, nullptr, &stats);
    std::vector<float> radii;
    for (const auto& l : stats.layers) radii.push_back(l.radius);
    EXPECT_EQ(radii, c.radii) << "r0 " << c.r0;
    if (c.radii.empty()) {
      EXPECT_EQ(document.painting, std::vector<uint8_t>(document.painting.size(), 255));
    }
  }
}

TEST_F(PaintlyRun, OddPicturesAndParametersFinish) {
  // Each case must end without a crash (sanitizer builds check the conversions) and leave
  // a defined painting; the expectations say what is sound for each.
  struct Case {
    const char* what;
    int w, h;
    void (*tweak)(PaintlyParams&);
    // False means the painting must stay white all over, true that at least one byte differs from
    // 255.
    bool painted;
  };
  // In a picture one pixel wide or high the only column or row is also the last, which belongs to
  // no cell, so no stroke starts there. A 3 by 3 picture does get painted.
  const Case cases[] = {
      {"one pixel wide", 1, 30, [](PaintlyParams&) {}, false},
      {"one pixel high", 30, 1, [](PaintlyParams&) {}, false},
      {"one pixel", 1, 1, [](PaintlyParams&) {}, false},
      {"smaller than a cell", 3, 3, [](PaintlyParams&) {}, true},
      {"grid size 0", 12, 9, [](PaintlyParams& p) { p.gridSize = 0; }, true},
      {"grid size NaN", 12, 9, [](PaintlyParams& p) { p.gridSize = NAN; }, true},
      {"blur 0", 20, 16, [](PaintlyParams& p) { p.blurFactor = 0; }, true},
      {"blur NaN", 20, 16, [](PaintlyParams& p) { p.blurFactor = NAN; }, true},
      {"blur infinite", 20, 16, [](PaintlyParams& p) { p.blurFactor = INFINITY; }, true},
      {"kernel past 100 entries", 40, 30, [](PaintlyParams& p) { p.r0Radius = 32; p.blurFactor = 1; }, true},
      {"curvature NaN", 20, 16, [](PaintlyParams& p) { p.curvature = NAN; }, true},
      {"opacity NaN", 20, 16, [](PaintlyParams& p) { p.opacity = NAN; }, false},
      {"threshold NaN", 20, 16, [](PaintlyParams& p) { p.threshold = NAN; }, false},
      {"ratio NaN", 20, 16, [](PaintlyParams& p) { p.radiusRatio = NAN; }, true},
      {"jitter NaN", 20, 16, [](PaintlyParams& p) { p.jitterMode = 2; p.jitterH = p.jitterS = p.jitterV = NAN; }, true},
      {"B-spline", 20, 16, [](PaintlyParams& p) { p.strokeType = StrokeKind::BSpline; }, true},
      {"line", 20, 16, [](PaintlyParams& p) { p.strokeType = StrokeKind::Line; }, true},
      {"clip line", 20, 16, [](PaintlyParams& p) { p.strokeType = StrokeKind::ClipLine; }, true},
  };
  for (const Case& c : cases) {
    Load(ShapesPicture(c.w, c.h));
    PaintlyParams p = Preset(PaintlyStyle::Velmorant);
    c.tweak(p);
    const std::vector<uint8_t> painting = Paint(p, 5);
    const bool changed = painting != std::vector<uint8_t>(painting.size(), 255);
    EXPECT_EQ(changed, c.painted) << c.what;
    // The cases differ in size, so no canvas is carried over from one to the next.
    canvas.Destroy();
  }
}

TEST_F(PaintlyRun, UndefinedStrokeTypeIsReportedPerStroke) {
  Load(ShapesPicture(20, 16));
  PaintlyParams p = Preset(PaintlyStyle::Velmorant);
  p.strokeType = static_cast<StrokeKind>(9);
  p.layerCount = 1;
  PaintlyStats stats;
  testing::internal::CaptureStdout();
  Paint(p, 1, nullptr, &stats);
  // The capture is ended before the first ASSERT, since an early return would leave standard
  // output redirected for later tests.
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(stats.layers.size(), 1u);
  EXPECT_GT(stats.layers[0].strokes, 0);
  // Only the length is compared: the message has 24 characters, so 3 strokes must give 72. The
  // strokes are counted although they draw nothing.
  EXPECT_EQ(out.size(), stats.layers[0].strokes * std::string("Ooops, undefined stroke\n").size());
  EXPECT_EQ(document.painting, std::vector<uint8_t>(document.painting.size(), 255));
}

TEST_F(PaintlyRun, RefusesACanvasOfAnotherSize) {
  Load(ShapesPicture(20, 16));
  std::string error;
  ASSERT_TRUE(canvas.Create(21, 16, &error)) << error;
  // Sevens differ from the white a run starts with, so even a run that cleared the painting before
  // refusing would be noticed.
  document.painting.assign(document.painting.size(), 7);
  PaintlyEngine engine;
  EXPECT_FALSE(engine.Run(document, Preset(0), canvas));
  EXPECT_EQ(document.painting, std::vector<uint8_t>(document.painting.size(), 7));
}

}  // namespace
