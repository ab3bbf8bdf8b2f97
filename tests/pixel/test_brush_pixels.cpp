/*
 * Checks the brushes by the pixels they leave on a real canvas, first for single dabs and then for
 * the automatic pass over the whole picture. Load comes first, as it supplies both the source
 * colours and a black canvas of the same size; Dab or AutoPaint then paints, and the read-back is
 * compared with coordinates worked out by hand. The brushes were built on the fixture's settings,
 * so a test changes those before it paints. Random choices come from one seeded generator, which
 * the depth test reseeds to replay a pass.
 */
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "brushes/AutoPaint.h"
#include "paint/Random.h"
#include "tests/common/RecordingSurface.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

// Plain ints, so that a loop can run from 0 to 5. The order must follow BrushKind, because the
// values are cast to it.
enum { kPoints, kLines, kCircles, kScatteredPoints, kScatteredLines, kScatteredCircles };
using Pixel = std::pair<int, int>;

class BrushPixelTest : public CanvasFixture {
 protected:
  // The base set-up has to be called, or the canvas would not get its two threads. The fixed seed
  // makes scattered dabs repeat from run to run.
  void SetUp() override {
    CanvasFixture::SetUp();
    SeedRandom(4242);
  }
  // The first point picks the colour and the second the place.
  void Dab(int brush, int sx, int sy, int tx, int ty) {
    brushes.Select(static_cast<BrushKind>(brush));
    brushes.Current().BrushBegin(canvas, sx, sy, tx, ty);
  }
  // Every pixel whose colour differs from `background`.
  static std::set<Pixel> Painted(const RgbImage& img, Rgb background = {0, 0, 0}) {
    // Paint in exactly the background colour goes unseen, so pictures need other colours where
    // dabs land. The set sorts by x first, so its first and last entries are the leftmost and
    // rightmost pixels.
    std::set<Pixel> out;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x)
        if (At(img, x, y) != background) out.insert({x, y});
    return out;
  }
  Rgb Source(int x, int y) const {
    const uint8_t* p = document.GetSourcePixel(x, y);
    return {p[0], p[1], p[2]};
  }
};

TEST_F(BrushPixelTest, PointsDabIsASquareOfTheSourceColourAroundTheTarget) {
  Load(CoordinatePicture(40, 40));
  Dab(kPoints, 7, 9, 20, 21);
  const RgbImage img = Pixels();
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // The default size of 10 covers target - 5 to target + 4: 15..24 across and 16..25 down.
      const bool inside = x >= 15 && x <= 24 && y >= 16 && y <= 25;
      EXPECT_EQ(At(img, x, y), inside ? Source(7, 9) : (Rgb{0, 0, 0})) << x << "," << y;
    }
}

TEST_F(BrushPixelTest, AlphaBlendsTheDabOverTheCanvas) {
  Load(SolidPicture(12, 12, {10, 250, 60}));
  const Rgb under = {200, 40, 100};
  for (float alpha : {0.5f, 0.0f, 1.0f}) {
    // Each alpha needs the plain undercoat again, or it would blend over the dab before it.
    canvas.Fill(under[0], under[1], under[2]);
    settings.alpha = alpha;
    Dab(kPoints, 6, 6, 6, 6);
    const Rgb got = At(Pixels(), 6, 6);
    const double a = static_cast<int>(alpha * 255.0) / 255.0;  // the alpha byte: 0.5 gives 127
    const Rgb src = {10, 250, 60};
    // For alpha 0.5, a is 127 / 255 = 0.498, so red should be near 10 * 0.498 + 200 * 0.502 =
    // 105.4; the tolerance of 1 takes up rounding.
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(got[c], src[c] * a + under[c] * (1 - a), 1.0) << "alpha " << alpha << " channel " << c;
  }
}

TEST_F(BrushPixelTest, ScatteredPointsAreSinglePixelsInTheColourUnderThem) {
  Load(CoordinatePicture(40, 40));
  Dab(kScatteredPoints, 20, 20, 20, 20);
  const RgbImage img = Pixels();
  const std::set<Pixel> painted = Painted(img);
  // A range, as the number of dabs is random and two may fall on one pixel.
  EXPECT_GE(painted.size(), 5u);
  EXPECT_LE(painted.size(), 20u);
  for (auto [x, y] : painted) {
    EXPECT_TRUE(x >= 16 && x <= 25 && y >= 16 && y <= 25) << x << "," << y;
    EXPECT_EQ(At(img, x, y), Source(x, y)) << x << "," << y;
  }
}

TEST_F(BrushPixelTest, CircleOfSizeTwentyIsADiscOfRadiusTen) {
  Load(SolidPicture(40, 40, {255, 255, 255}));
  settings.size = 20;
  Dab(kCircles, 20, 20, 20, 20);
  const RgbImage img = Pixels();
  int painted = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      // Pixel centres sit 0.125 past the integer point in drawing coordinates (0.375 offset).
      const double r = std::hypot(x + 0.125 - 20, y + 0.125 - 20);
      const bool on = At(img, x, y)[0] == 255;
      painted += on;
      // Pixels between 9.5 and 10.5 from the centre may go either way, since the rim is a polygon;
      // only the total count below restrains them.
      if (r < 9.5) {
        EXPECT_TRUE(on) << x << "," << y;
      }
      if (r > 10.5) {
        EXPECT_FALSE(on) << x << "," << y;
      }
    }
  EXPECT_NEAR(painted, 3.14159 * 100, 20);
}

TEST_F(BrushPixelTest, TinyCirclesAreSmallDiamonds) {
  Load(SolidPicture(20, 20, {255, 255, 255}));
  settings.size = 1;
  Dab(kCircles, 10, 10, 10, 10);
  EXPECT_EQ(Painted(Pixels()), (std::set<Pixel>{{10, 10}}));

  // Without this fill, the pixel left by size 1 would satisfy the centre check below by itself.
  canvas.Fill(0, 0, 0);
  settings.size = 2;
  Dab(kCircles, 10, 10, 10, 10);
  const std::set<Pixel> painted = Painted(Pixels());
  EXPECT_TRUE(painted.count({10, 10}));
  for (auto [x, y] : painted) EXPECT_LE(std::abs(x - 10) + std::abs(y - 10), 1) << x << "," << y;
}

TEST_F(BrushPixelTest, SliderLineRunsAcrossTheTarget) {
  Load(SolidPicture(40, 20, {255, 255, 255}));
  // Clipping is off so that the line keeps its full length of 10, five to each side of the target.
  settings.edgeClipping = 0;
  Dab(kLines, 20, 10, 20, 10);
  std::set<Pixel> expected;
  // From (15, 10) to (25, 10); the last pixel of an aliased line is not drawn.
  for (int x = 15; x < 25; ++x) expected.insert({x, 10});
  EXPECT_EQ(Painted(Pixels()), expected);
}

TEST_F(BrushPixelTest, GradientLinesRunAlongAVerticalBoundary) {
  RgbImage picture(40, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = picture.at(x, y);
      // Colour changes only between columns 19 and 20, so the gradient is horizontal and a stroke
      // across it runs vertically.
      p[0] = p[1] = x < 20 ? 60 : 250;
      p[2] = 30;
    }
  Load(picture);
  settings.edgeClipping = 0;
  settings.strokeDirection = DirectionMode::Gradient;
  Dab(kLines, 19, 20, 19, 20);
  const std::set<Pixel> painted = Painted(Pixels());
  EXPECT_EQ(painted.size(), 10u);
  for (auto [x, y] : painted) {
    EXPECT_EQ(x, 19);
    // Eleven rows are allowed for ten pixels, because which end goes undrawn depends on the
    // direction of the line.
    EXPECT_TRUE(y >= 15 && y <= 25) << y;
  }
}

TEST_F(BrushPixelTest, EdgeClippingStopsTheRightHalfOnTheEdge) {
  Load(SolidPicture(40, 10, {255, 0, 0}));
  RgbImage edges(40, 10);
  for (int y = 0; y < 10; ++y) std::fill(edges.at(23, y), edges.at(23, y) + 3, 255);
  ASSERT_EQ(document.SetEdgeImage(edges), 1);
  // Each half could reach 10 pixels, to x = 30 on the right, so stopping at 23 is the work of the
  // edge. Clipping is left at its default, which must be on.
  settings.size = 20;
  Dab(kLines, 20, 5, 20, 5);
  const std::set<Pixel> painted = Painted(Pixels());
  ASSERT_FALSE(painted.empty());
  for (auto [x, y] : painted) EXPECT_EQ(y, 5);
  EXPECT_EQ(painted.rbegin()->first, 23);  // 3 right of the target, on the edge pixel
  EXPECT_GE(painted.begin()->first, 10);   // the left half is at most 10 long
  EXPECT_LE(painted.begin()->first, 11);
}

TEST_F(BrushPixelTest, AutomaticPassDabsOnTheSpacingGrid) {
  Load(SolidPicture(10, 10, {200, 100, 50}));
  settings.size = 1;
  settings.sizeRandom = 0;
  settings.spacingX = settings.spacingY = 4;
  AutoPaint(document, brushes, canvas, nullptr);
  const RgbImage img = Pixels();
  std::set<Pixel> expected;
  for (int x : {0, 4, 8})
    for (int y : {0, 4, 8}) expected.insert({x, y});
  EXPECT_EQ(Painted(img), expected);
  for (auto [x, y] : expected) EXPECT_EQ(At(img, x, y), (Rgb{200, 100, 50}));
  EXPECT_EQ(document.painting, img.pixels);  // the pass reads the canvas back
  EXPECT_EQ(settings.autoPainting, 0);
}

TEST_F(BrushPixelTest, SaferModeSeesEveryDabAsItLands) {
  Load(SolidPicture(10, 10, {200, 100, 50}));
  settings.size = 1;
  settings.sizeRandom = 0;
  size_t dabs = 0;
  // The call that reports a finished layer brings no new dab. Dabs here are single pixels on
  // separate grid points, so painted pixels and dabs must agree at each call; returning false lets
  // the pass go on.
  AutoPaint(document, brushes, canvas, [&](const RunProgress& p) {
    if (!p.layerDone) ++dabs;
    EXPECT_EQ(Painted(Pixels()).size(), dabs);  // what the view would show at this call
    return false;
  });
  EXPECT_EQ(dabs, 9u);
}

// Where dabs of the pass overlap, the one with the larger random z is on top whatever
// the drawing order. A recording run under the same seed tells each dab's z.
TEST_F(BrushPixelTest, AutomaticPassStacksDabsByDepth) {
  const int w = 24, h = 4;
  Load(CoordinatePicture(w, h));
  settings.size = 16;
  settings.sizeRandom = 0;
  settings.spacingX = settings.spacingY = 8;  // dabs at x = 0, 8, 16 on row 0
  bool laterBelow = false, laterAbove = false;
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    RecordingSurface recording;
    SeedRandom(seed);
    // Runs the grid against a recorder to learn each dab's position, colour and depth. Reseeding
    // below makes the real pass draw the same random numbers, so nothing that uses the generator
    // may come between seeding and painting.
    PaintGrid(brushes, recording, nullptr);
    ASSERT_EQ(recording.points.size(), 3u);

    canvas.Fill(0, 0, 0);
    SeedRandom(seed);
    AutoPaint(document, brushes, canvas, nullptr);
    const RgbImage img = Pixels();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Dabs cover x - 8 to x + 7, so columns 0..15 have two candidates and 16..23 only the
        // last. Rows need no test: dabs on row 0 reach down to row 7, past the height of 4.
        const RecordingSurface::PointRec* top = nullptr;
        for (const auto& p : recording.points)
          if (x >= p.x - 8 && x <= p.x + 7 && (!top || p.z > top->z)) top = &p;
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(At(img, x, y), (Rgb{top->color[0], top->color[1], top->color[2]}))
            << "seed " << seed << " at " << x << "," << y;
      }
    // With depths that only rose or only fell, plain drawing order or its reverse would also pass.
    for (size_t i = 0; i + 1 < recording.points.size(); ++i) {
      laterBelow |= recording.points[i + 1].z < recording.points[i].z;
      laterAbove |= recording.points[i + 1].z > recording.points[i].z;
    }
  }
  EXPECT_TRUE(laterBelow && laterAbove) << "the seeds should cover both drawing orders";
}

TEST_F(BrushPixelTest, AfterThePassMouseDabsPaintOverEverything) {
  Load(SolidPicture(20, 20, {90, 90, 90}));
  settings.size = 8;
  AutoPaint(document, brushes, canvas, nullptr);
  const uint8_t white[4] = {255, 255, 255, 255};
  canvas.SetColor(white);
  canvas.SetPointSize(20);
  // Size 20 at (10, 10) covers 0..19 both ways, the whole canvas, so no pixel may differ from
  // white.
  canvas.Point(10, 10, 0.0f);  // depth 0 is the farthest: passes only with the depth test off
  EXPECT_EQ(Painted(Pixels(), {255, 255, 255}).size(), 0u);
}

TEST_F(BrushPixelTest, EveryBrushRunsTheAutomaticPassCleanly) {
  Load(CoordinatePicture(30, 30));
  for (int brush = 0; brush < 6; ++brush) {
    brushes.Select(static_cast<BrushKind>(brush));
    // Clears the previous brush's paint, so that the count below belongs to this brush alone.
    canvas.Fill(0, 0, 0);
    AutoPaint(document, brushes, canvas, nullptr);
    const RgbImage img = Pixels();
    EXPECT_EQ(document.painting, img.pixels) << brush;
    EXPECT_GT(Painted(img).size(), 30u) << brush;
  }
}

}  // namespace
