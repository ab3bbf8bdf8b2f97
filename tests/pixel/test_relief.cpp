/*
 * Checks paint with relief at three depths: the engine's output bytes, the canvas's height field
 * with the lighting computed from it, and the painter that joins lighting, brush strokes and undo.
 * The canvas keeps unlit colour and, when paint has relief, one packed 16-bit height per pixel;
 * LightPicture turns the two into a lit picture. The tests recompute that lit picture from the
 * canvas and compare it byte for byte with what the painter stores. Random placement makes the
 * seed part of the input, so runs that are compared with each other or with a pinned hash call
 * SeedRandom just before painting.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/ParallelRows.h"
#include "paint/Disc.h"
#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "painter/Painter.h"
#include "brushes/BrushKind.h"
#include "relief/HeightField.h"
#include "relief/Lighting.h"
#include "tests/common/ShapesPicture.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

// FNV-1a over the painting's bytes.
uint64_t Hash(const std::vector<uint8_t>& bytes) {
  // The pinned hashes below depend on this start value and on the multiplier, so changing either
  // means taking all four again.
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

class ReliefRun : public CanvasFixture {
 protected:
  // Seeds first, because the engine draws from the shared random sequence, then returns a copy of
  // the painting that outlives the next run.
  std::vector<uint8_t> Paint(const PaintlyParams& p, uint32_t seed) {
    SeedRandom(seed);
    PaintlyEngine engine;
    EXPECT_TRUE(engine.Run(document, p, canvas));
    return document.painting;
  }
};

// The hashes of the four presets' paintings as they were before paint had relief: the
// new settings at their defaults must not move a byte.
TEST_F(ReliefRun, TheFourStylesPaintTheBytesTheyPaintedBeforeRelief) {
  Load(ShapesPicture());
  const struct {
    PaintlyStyle style;
    uint64_t hash;
  } kPinned[] = {
      {PaintlyStyle::Velmorant, 0xa573f71ae9f14debull},
      {PaintlyStyle::Expressionist, 0xc160fcac699870bcull},
      {PaintlyStyle::ColorWash, 0x7333f16fcb9d983eull},
      {PaintlyStyle::Pointillist, 0x7a6aae888e4a0351ull},
  };
  // Each style starts from fresh parameters, so nothing set by the previous preset can leak into
  // the next hash. A failure prints the new hash in hex, in the same form as the table.
  for (const auto& pinned : kPinned) {
    PaintlyParams p;
    ApplyStyle(p, pinned.style);
    p.PrepareForRun();
    const uint64_t h = Hash(Paint(p, 42));
    EXPECT_EQ(h, pinned.hash) << NameOf(pinned.style) << ": 0x" << std::hex << h;
  }
}

}  // namespace

namespace {

// A grey canvas with a height field beside it.
class Relief : public CanvasFixture {
 protected:
  // Loads a shapes picture to give the canvas its size, then covers the canvas with one grey and
  // clears the heights, so that what a test finds there comes from its own strokes.
  void Make(int w, int h, uint8_t grey = 128) {
    Load(ShapesPicture(w, h));
    canvas.Fill(grey, grey, grey);
    canvas.ClearHeights();
  }
  // Discs of radius r at the centres, in one call, with this look and colour.
  void Stroke(std::vector<float> centres, float r, float z, const PaintLook& look, Rgb colour) {
    // Alpha is 255, so the colour is fully opaque and a blended pixel can only come from the
    // look's soft edges.
    const uint8_t rgba[4] = {colour[0], colour[1], colour[2], 255};
    canvas.SetColor(rgba);
    canvas.SetLook(look);
    // The rim holds x, y pairs, hence two floats for each possible vertex; CircleRim returns how
    // many vertices this radius really uses. Centres are pairs too, so their count is half the
    // vector's size.
    float rim[2 * kMaxRimVertices];
    const int n = CircleRim(r, rim);
    canvas.Discs(centres.data(), static_cast<int>(centres.size() / 2), z, rim, n);
    // Tests read the canvas's pixels and heights directly after a stroke, so the drawing is
    // flushed before returning.
    canvas.Flush();
  }
  // Lights a copy of the canvas's colours with its current heights. The result goes to a separate
  // buffer, so one painted canvas can be lit many times from different angles.
  std::vector<uint8_t> Lit(const LightSettings& light) {
    const int w = canvas.width(), h = canvas.height();
    std::vector<uint8_t> unlit(canvas.pixels(), canvas.pixels() + 3 * w * h), lit(unlit.size());
    LightPicture(unlit.data(), canvas.heights(), w, h, light, lit.data());
    return lit;
  }
  // Sums the three channels over columns x0 to x1 - 1 and rows y0 to y1 - 1. Two sums are
  // comparable only when their rectangles have the same size.
  static int Brightness(const std::vector<uint8_t>& rgb, int w, int x0, int x1, int y0, int y1) {
    int sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c) sum += rgb[(static_cast<size_t>(y) * w + x) * 3 + c];
    return sum;
  }
};

// A look with full relief on a chosen level. The tests that compare stacking pass a level of their
// own; the others need only some thickness.
PaintLook Raised(int level = 100) {
  PaintLook look;
  look.relief = 1;
  look.level = level;
  return look;
}

// A switched-on light. The angle is in degrees, with 0 shining from the right and 180 from the
// left, as the flank test below relies on.
LightSettings From(float angle, float elevation = 40) {
  LightSettings light;
  light.on = true;
  light.angle = angle;
  light.elevation = elevation;
  light.shine = 0.5f;
  return light;
}

// Lighting must come from differences in height, not from height itself, so a field with a single
// value has to leave the colours untouched from whatever side the light comes.
TEST_F(Relief, AFlatFieldGivesTheUnlitColoursExactly) {
  Make(40, 30);
  // Colour that varies, heights that do not.
  Stroke({12, 10, 20, 14}, 6, 0.5f, PaintLook(), {200, 40, 90});
  const std::vector<uint8_t> unlit(canvas.pixels(), canvas.pixels() + 40 * 30 * 3);
  // The grain is on only for the entries packed with a second value of 0; the entries with paint
  // on them are tested without it.
  const struct {
    uint16_t height;
    float grain;
  } kFlat[] = {{0, 1.0f}, {PackHeight(17, 0), 1.0f}, {PackHeight(3, 200), 0.0f}, {PackHeight(255, 255), 0.0f}};
  for (const auto& flat : kFlat) {
    std::vector<uint16_t> field(40 * 30, flat.height);
    canvas.UploadHeights(field.data());
    for (float angle : {0.0f, 135.0f, 290.0f}) {
      // A low light at full shine, the setting in which a false slope would show most.
      LightSettings light = From(angle, 12);
      light.shine = 1;
      light.canvasGrain = flat.grain;
      EXPECT_EQ(Lit(light), unlit) << "height " << flat.height << ", light from " << angle;
    }
  }
  // The other half of the rule: here the heights do vary, and it is the switched-off light alone
  // that must keep the picture unlit.
  LightSettings off = From(0);
  off.on = false;
  Stroke({20, 15}, 8, 0.9f, Raised(), {10, 200, 30});
  const std::vector<uint8_t> raised(canvas.pixels(), canvas.pixels() + 40 * 30 * 3);
  EXPECT_EQ(Lit(off), raised) << "with the light off the picture is the unlit one";
}

TEST_F(Relief, AStrokeLitFromTheLeftIsBrighterOnItsLeftFlankAndTurningTheLightSwapsThem) {
  const int w = 60, h = 60;
  Make(w, h);
  // A stroke running up the middle: its flanks are the columns either side of x = 30.
  std::vector<float> spine;
  // Twelve centres, 4 pixels apart with radius 9, overlap into one band of about x = 21 to 39. The
  // rectangles measured below lie inside it and stay clear of its rounded ends.
  for (int y = 8; y <= 52; y += 4) spine.insert(spine.end(), {30.0f, static_cast<float>(y)});
  Stroke(spine, 9, 0.5f, Raised(), {128, 128, 128});
  for (float angle : {180.0f, 0.0f, 160.0f}) {
    const std::vector<uint8_t> lit = Lit(From(angle));
    const int left = Brightness(lit, w, 23, 28, 20, 40), right = Brightness(lit, w, 33, 38, 20, 40);
    // Angles 180 and 160 count as from the left and 0 as from the right, so both outcomes are
    // tested.
    const bool fromLeft = angle > 90 && angle < 270;
    EXPECT_EQ(left > right, fromLeft) << "light from " << angle << ": left " << left << ", right " << right;
    // Equal flanks would satisfy the check above when the light is from the right, since left >
    // right is then false as expected; this rules that out.
    EXPECT_NE(left, right);
  }
}

TEST_F(Relief, TheStrokeWhoseColourShowsIsTheOneWhoseHeightShows) {
  Make(48, 32);
  canvas.SetDepthTest(true);
  // Drawn in both orders: the nearer stroke (larger z) stands on the higher level.
  const struct {
    float zFirst, zSecond;
  } kOrders[] = {{0.3f, 0.7f}, {0.7f, 0.3f}};
  // Colour, depth and heights are all reset for each order, or the first order's depths would
  // decide what the second may paint.
  for (const auto& order : kOrders) {
    canvas.Fill(128, 128, 128);
    canvas.ClearDepth();
    canvas.ClearHeights();
    // Both strokes are in layer 1, so only their depth can set their levels apart.
    const int levelFirst = PaintlyLevel(1, order.zFirst), levelSecond = PaintlyLevel(1, order.zSecond);
    Stroke({14, 16, 20, 16}, 7, order.zFirst, Raised(levelFirst), {250, 0, 0});
    Stroke({28, 16, 34, 16}, 7, order.zSecond, Raised(levelSecond), {0, 0, 250});
    const uint8_t* rgb = canvas.pixels();
    const uint16_t* heights = canvas.heights();
    const bool secondOnTop = order.zSecond > order.zFirst;
    // The overlap: both strokes reach x = 24.
    for (int y = 12; y < 20; ++y) {
      // The first stroke reaches x = 20 + 7 = 27 and the second starts at 28 - 7 = 21, so column
      // 24 lies in both. Rows 12 to 19 keep to the part where both discs are tall enough.
      const size_t i = static_cast<size_t>(y) * 48 + 24;
      EXPECT_EQ(rgb[3 * i + 2] > rgb[3 * i], secondOnTop) << "colour at row " << y;
      EXPECT_EQ(LevelOf(heights[i]), secondOnTop ? levelSecond : levelFirst) << "height at row " << y;
      EXPECT_GT(ThicknessOf(heights[i]), 0);
    }
    // Says that the two levels differ. If they were equal, the height check in the loop would pass
    // whichever stroke had won.
    EXPECT_GT(std::max(levelFirst, levelSecond), std::min(levelFirst, levelSecond));
  }
  // Later layers stand higher whatever their depth.
  EXPECT_GT(PaintlyLevel(2, 0.0f), PaintlyLevel(1, 0.999f));
  // Depth testing is turned on for this test only.
  canvas.SetDepthTest(false);
}

// The share of pixel (x, y) inside the circle, by summing thin slices across it.
double SlicedArea(double cx, double cy, double r, int x, int y) {
  // Each slice is a vertical strip 1/4000 pixel wide, sampled at its middle. The part of it inside
  // the circle runs from -half to half around the centre, and clipping that to the pixel's top and
  // bottom gives the slice's share.
  constexpr int kSlices = 4000;
  double area = 0;
  for (int k = 0; k < kSlices; ++k) {
    const double px = x + (k + 0.5) / kSlices - cx;
    // Strips beyond the circle add nothing, and skipping them keeps the square root's argument
    // positive.
    if (std::fabs(px) >= r) continue;
    const double half = std::sqrt(r * r - px * px);
    const double lo = std::max(y - cy, -half), hi = std::min(y + 1 - cy, half);
    if (hi > lo) area += (hi - lo) / kSlices;
  }
  return area;
}

// Compares the blend with an area computed independently, for radii from about one pixel up to
// 15.2, the largest of which still fits inside the 48 x 40 canvas.
TEST_F(Relief, SoftEdgesBlendByTheShareOfThePixelTheDiscCovers) {
  const Rgb below{20, 60, 230}, paint{240, 200, 10};
  for (const float radius : {1.3f, 4.0f, 7.6f, 15.2f}) {
    Make(48, 40);
    canvas.Fill(below[0], below[1], below[2]);
    PaintLook soft;
    soft.softEdges = true;
    const float cx = 21.3f, cy = 18.8f;
    Stroke({cx, cy}, radius, 0.5f, soft, paint);
    const RgbImage got = Pixels();
    int edge = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 48; ++x) {
        // Drawn discs sit 0.375 pixel further along both axes than the centre given, so the one at
        // 21.3, 18.8 is measured around 21.675, 19.175.
        const double a = SlicedArea(cx + 0.375, cy + 0.375, radius, x, y);
        if (a > 0 && a < 1) ++edge;
        const Rgb p = At(got, x, y);
        for (int c = 0; c < 3; ++c) {
          // At half coverage red is 20 + 220 * 0.5 = 130 and blue 230 - 220 * 0.5 = 120. One step
          // of 255 is allowed for rounding and for the approximated area.
          const double exact = below[c] + (paint[c] - below[c]) * a;
          EXPECT_LE(std::fabs(p[c] - exact), 1.0) << "radius " << radius << " pixel " << x << "," << y << " area " << a;
        }
      }
    // Guards against a picture with hardly any partly covered pixels, where the blend would go
    // untested.
    EXPECT_GT(edge, 4) << "radius " << radius;
  }
}

TEST_F(Relief, OneTwoAndThreeThreadsPaintTheSameColourAndHeight) {
  PaintlyParams p;
  ApplyStyle(p, PaintlyStyle::Impasto);
  p.PrepareForRun();
  p.canvasGrain = 0.8f;
  const RgbImage picture = ShapesPicture(160, 120);
  std::vector<uint8_t> firstColour, firstLit;
  std::vector<uint16_t> firstHeight;
  for (int threads : {1, 2, 3}) {
    Load(picture);
    // Two separate thread counts are set, the canvas's and that of the parallel row work. The seed
    // is set again too, so that the thread count is the only difference between runs.
    canvas.SetThreads(threads);
    SetParallelThreads(threads);
    SeedRandom(5);
    PaintlyEngine engine;
    ASSERT_TRUE(engine.Run(document, p, canvas));
    const uint16_t* heights = canvas.heights();
    ASSERT_NE(heights, nullptr);
    // Copied, because the pointer leads into the canvas, which the next round loads and paints
    // again.
    std::vector<uint16_t> height(heights, heights + 160 * 120);
    std::vector<uint8_t> lit(document.painting.size());
    LightPicture(document.painting.data(), heights, 160, 120, LightOf(p, true), lit.data());
    // The single-threaded run comes first and is the reference. It also proves that the comparison
    // means something: the field is raised everywhere and lighting it changes the picture.
    if (threads == 1) {
      firstColour = document.painting;
      firstHeight = height;
      firstLit = lit;
      long raised = 0;
      for (uint16_t v : height) raised += ThicknessOf(v) > 0;
      EXPECT_EQ(raised, 160 * 120) << "every pixel is painted with relief";
      EXPECT_NE(lit, document.painting);
      continue;
    }
    EXPECT_EQ(document.painting, firstColour) << threads << " threads";
    EXPECT_EQ(height, firstHeight) << threads << " threads";
    EXPECT_EQ(lit, firstLit) << threads << " threads";
  }
  // This setting is not held by the fixture's canvas, so it is put back for the tests that follow.
  SetParallelThreads(0);
}

TEST_F(Relief, ImpastoIsVelmorantsStrokesWithPaintOnThem) {
  Load(ShapesPicture(96, 72));
  PaintlyParams velmorant, impasto;
  ApplyStyle(velmorant, PaintlyStyle::Velmorant);
  ApplyStyle(impasto, PaintlyStyle::Impasto);
  velmorant.PrepareForRun();
  impasto.PrepareForRun();
  std::vector<std::pair<int, int>> placedV, placedI;
  // The loop runs over the two result lists, and the list's address selects which parameters are
  // used. Both runs start from the same seed.
  for (auto* run : {&placedV, &placedI}) {
    SeedRandom(9);
    PaintlyEngine engine;
    // The first layer is placed against white, so its strokes are the same ones.
    engine.strokeObserver = [run](int col, int row, float radius) {
      if (radius == 8) run->push_back({col, row});
    };
    ASSERT_TRUE(engine.Run(document, run == &placedV ? velmorant : impasto, canvas));
  }
  // Two empty lists would also be equal, so there must be strokes to compare.
  ASSERT_FALSE(placedV.empty());
  EXPECT_EQ(placedV, placedI);
  // A flat style leaves the canvas without a height field.
  SeedRandom(9);
  // The run just before this one was Impasto, so the canvas had heights; a flat run must drop them
  // rather than leave old relief under new colour.
  PaintlyEngine engine;
  ASSERT_TRUE(engine.Run(document, velmorant, canvas));
  EXPECT_EQ(canvas.heights(), nullptr);
}

}  // namespace

namespace {

// A painter over a 96 x 72 picture of shapes, ready for strokes and runs.
struct ShapesPainter {
  PaintDocument doc;
  BrushSettings brush;
  // The painter is built on doc, so doc has to be declared before it.
  Painter painter{doc};
  // A failed ASSERT returns from this function only, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void Load() {
    ASSERT_EQ(doc.SetSourceImage(ShapesPicture(96, 72), brush.edgeThreshold), 1);
    std::string error;
    ASSERT_TRUE(painter.PictureChanged(&error)) << error;
  }
};

TEST(ReliefPainter, ThePaintingIsLitTheCanvasKeepsTheUnlitColourAndUndoGivesBackWhatWasShown) {
  ShapesPainter shapes;
  ASSERT_NO_FATAL_FAILURE(shapes.Load());
  PaintDocument& doc = shapes.doc;
  BrushSettings& brush = shapes.brush;
  Painter& painter = shapes.painter;
  const std::vector<uint8_t> before = doc.painting;
  PaintlyParams p;
  ApplyStyle(p, PaintlyStyle::Impasto);
  p.PrepareForRun();
  SeedRandom(4);
  ASSERT_TRUE(painter.Paintly(p));
  const size_t bytes = doc.painting.size();
  // A copy of the unlit colour, taken once and lit again below with another light. That works
  // because SetLight changes the painting and not the canvas.
  const std::vector<uint8_t> unlit(painter.canvas().pixels(), painter.canvas().pixels() + bytes);
  std::vector<uint8_t> expected(bytes);
  LightPicture(unlit.data(), painter.canvas().heights(), 96, 72, LightOf(p, true), expected.data());
  EXPECT_EQ(doc.painting, expected) << "the painting is the lit picture";
  EXPECT_NE(doc.painting, unlit);
  PixelRect changed;
  const uint8_t* shown = painter.Shown(&changed);
  EXPECT_TRUE(std::equal(doc.painting.begin(), doc.painting.end(), shown)) << "what is shown is what is saved";

  // Another light relights the painting at once.
  LightSettings low = LightOf(p, true);
  low.elevation = 12;
  painter.SetLight(low);
  LightPicture(unlit.data(), painter.canvas().heights(), 96, 72, low, expected.data());
  EXPECT_EQ(doc.painting, expected);

  // A dab with relief relights around the dab only.
  BrushTable brushes(doc, brush);
  brushes.Select(BrushKind::Circles);
  brush.size = 10;
  brush.relief = 0.8f;
  // Takes up the changes still pending from the run and the new light, so that the next call
  // reports the dab alone.
  painter.Shown(&changed);
  painter.Stroke(Painter::StrokePhase::kBegin, brushes, 40, 30);
  painter.Shown(&changed);
  EXPECT_FALSE(changed.Empty());
  // A dab of size 10 may touch a little more than itself, since lighting a pixel depends on its
  // neighbours, but 16 pixels a side is far below the 96 x 72 of a full relight.
  EXPECT_LE(changed.x1 - changed.x0, 16);
  EXPECT_LE(changed.y1 - changed.y0, 16);
  painter.Stroke(Painter::StrokePhase::kEnd, brushes, 40, 30);
}

// What undo and redo must give back: the painting shown and saved, the canvas's unlit
// colour and its heights (empty: none).
struct PaintState {
  std::vector<uint8_t> painting, shown, unlit;
  std::vector<uint16_t> heights;
};

// The parts in which two states differ ("" when none does).
std::string Differences(const PaintState& a, const PaintState& b) {
  std::string d;
  if (a.painting != b.painting) d += " painting";
  if (a.shown != b.shown) d += " shown";
  if (a.unlit != b.unlit) d += " unlit";
  if (a.heights.empty() != b.heights.empty())
    d += a.heights.empty() ? " heights (none, not some)" : " heights (some, not none)";
  else if (a.heights != b.heights)
    d += " heights";
  return d;
}

// Copies everything, because the pointers lead into the painter's buffers and the next command
// changes those. There is one height for three colour bytes, hence bytes / 3.
PaintState StateOf(Painter& painter) {
  PaintState s;
  s.painting = painter.document().painting;
  const size_t bytes = s.painting.size();
  const uint8_t* shown = painter.Shown(nullptr);
  s.shown.assign(shown, shown + bytes);
  s.unlit.assign(painter.canvas().pixels(), painter.canvas().pixels() + bytes);
  if (const uint16_t* h = painter.canvas().heights()) s.heights.assign(h, h + bytes / 3);
  return s;
}

// A negative angle keeps the preset's light. The angle has to be set before PrepareForRun, which
// readies the finished parameters.
PaintlyParams RunOf(PaintlyStyle style, int lightAngle = -1) {
  PaintlyParams p;
  ApplyStyle(p, style);
  if (lightAngle >= 0) p.lightAngle = lightAngle;
  p.PrepareForRun();
  return p;
}

TEST(ReliefPainter, UndoAndRedoGiveBackColourHeightsAndLightExactly) {
  using Command = std::function<void(Painter&, BrushTable&, BrushSettings&)>;
  const Command impasto = [](Painter& painter, BrushTable&, BrushSettings&) {
    ASSERT_TRUE(painter.Paintly(RunOf(PaintlyStyle::Impasto)));
  };
  // The same preset under a light at angle 300, so stepping across this run must bring back the
  // right light along with colour and heights.
  const Command impastoLowLight = [](Painter& painter, BrushTable&, BrushSettings&) {
    ASSERT_TRUE(painter.Paintly(RunOf(PaintlyStyle::Impasto, 300)));
  };
  const Command velmorant = [](Painter& painter, BrushTable&, BrushSettings&) {
    ASSERT_TRUE(painter.Paintly(RunOf(PaintlyStyle::Velmorant)));
  };
  // Begin, move and end together must make a single undo step, as the test below undoes once per
  // command.
  const Command reliefDab = [](Painter& painter, BrushTable& brushes, BrushSettings& brush) {
    brushes.Select(BrushKind::Circles);
    brush.size = 10;
    brush.relief = 0.8f;
    painter.Stroke(Painter::StrokePhase::kBegin, brushes, 40, 30);
    painter.Stroke(Painter::StrokePhase::kMove, brushes, 52, 36);
    painter.Stroke(Painter::StrokePhase::kEnd, brushes, 52, 36);
  };
  const struct {
    const char* what;
    std::vector<Command> commands;
  } cases[] = {
      {"an Impasto run, then a relief dab", {impasto, reliefDab}},
      {"a relief dab on a flat painting", {velmorant, reliefDab}},
      {"a flat run over relief, then relief in another light", {impasto, velmorant, impastoLowLight, reliefDab}},
  };
  for (const auto& c : cases) {
    ShapesPainter shapes;
    ASSERT_NO_FATAL_FAILURE(shapes.Load());
    BrushTable brushes(shapes.doc, shapes.brush);
    Painter& painter = shapes.painter;
    SeedRandom(4);
    // states[0] is the loaded picture and states[k] the one after command k, so two commands give
    // three states.
    std::vector<PaintState> states{StateOf(painter)};
    for (const Command& command : c.commands) {
      ASSERT_NO_FATAL_FAILURE(command(painter, brushes, shapes.brush)) << c.what;
      states.push_back(StateOf(painter));
      // Each command must change something, or undoing it would look right without doing anything.
      ASSERT_NE(Differences(states.back(), states[states.size() - 2]), "") << c.what;
    }
    // With three states this undoes to state 1 and then to state 0; the redo loop then climbs back
    // through 1 and 2.
    for (size_t k = states.size() - 1; k > 0; --k) {
      ASSERT_TRUE(painter.Undo()) << c.what;
      EXPECT_EQ(Differences(StateOf(painter), states[k - 1]), "") << c.what << ": undo to state " << k - 1;
    }
    EXPECT_TRUE(states[0].heights.empty()) << "the loaded picture is flat";
    for (size_t k = 1; k < states.size(); ++k) {
      ASSERT_TRUE(painter.Redo()) << c.what;
      EXPECT_EQ(Differences(StateOf(painter), states[k]), "") << c.what << ": redo to state " << k;
    }
  }
}

// Undo memory should not grow for flat paintings. The second round paints and undoes relief first,
// so the flat run starts on a canvas that once had heights.
TEST(ReliefPainter, AFlatRunsStepHoldsItsColourAloneEvenAfterReliefWasUndoneAway) {
  for (const bool reliefFirst : {false, true}) {
    ShapesPainter shapes;
    ASSERT_NO_FATAL_FAILURE(shapes.Load());
    Painter& painter = shapes.painter;
    SeedRandom(5);
    if (reliefFirst) {
      ASSERT_TRUE(painter.Paintly(RunOf(PaintlyStyle::Impasto)));
      ASSERT_TRUE(painter.Undo());
    }
    const std::vector<uint8_t> before = shapes.doc.painting;
    ASSERT_TRUE(painter.Paintly(RunOf(PaintlyStyle::Velmorant)));
    // One step to undo and none to redo: the new run has replaced the undone Impasto step, so
    // HeldBytes measures the flat run alone.
    ASSERT_EQ(painter.undo().UndoCount(), 1u);
    ASSERT_EQ(painter.undo().RedoCount(), 0u);
    // The yardstick is a separate history given only the colours before and after. Equal sizes
    // mean that the painter's step stored no heights.
    UndoHistory colourAlone;
    ASSERT_EQ(colourAlone.Record(before.data(), shapes.doc.painting.data(), 96, 72), UndoHistory::Result::kRecorded);
    EXPECT_EQ(painter.undo().HeldBytes(), colourAlone.HeldBytes()) << reliefFirst;
  }
}

TEST(ReliefPainter, PointsAndLinesWithReliefLayASlabWhereTheirColourLands) {
  for (const BrushKind kind : {BrushKind::Points, BrushKind::Lines, BrushKind::ScatteredPoints}) {
    ShapesPainter shapes;
    ASSERT_NO_FATAL_FAILURE(shapes.Load());
    PaintDocument& doc = shapes.doc;
    BrushSettings& brush = shapes.brush;
    Painter& painter = shapes.painter;
    BrushTable brushes(doc, brush);
    brushes.Select(kind);
    brush.size = 10;
    brush.relief = 0.8f;
    painter.Stroke(Painter::StrokePhase::kBegin, brushes, 30, 30);
    painter.Stroke(Painter::StrokePhase::kMove, brushes, 50, 34);
    painter.Stroke(Painter::StrokePhase::kEnd, brushes, 50, 34);
    const uint16_t* heights = painter.canvas().heights();
    ASSERT_NE(heights, nullptr) << static_cast<int>(kind);
    const uint8_t* unlit = painter.canvas().pixels();
    int painted = 0, raised = 0, rim = 0;
    for (int i = 0; i < 96 * 72; ++i) {
      // The unpainted canvas is black here, so a pixel with any colour in it counts as painted.
      // The check below then demands thickness on exactly those pixels.
      const bool paint = unlit[3 * i] || unlit[3 * i + 1] || unlit[3 * i + 2];
      painted += paint;
      raised += ThicknessOf(heights[i]) > 0;
      EXPECT_EQ(paint, ThicknessOf(heights[i]) > 0) << static_cast<int>(kind) << " pixel " << i;
      // Counts pixels whose lit colour in the painting differs from the unlit colour on the
      // canvas.
      rim += !std::equal(unlit + 3 * i, unlit + 3 * i + 3, doc.painting.begin() + 3 * i);
    }
    EXPECT_GT(painted, 5) << static_cast<int>(kind);
    EXPECT_EQ(raised, painted);
    // Lit, the slab's rim catches the light or falls into shade; its flat top does not.
    EXPECT_GT(rim, 0) << static_cast<int>(kind);
    EXPECT_LT(rim, painted) << static_cast<int>(kind);
  }
}

}  // namespace
