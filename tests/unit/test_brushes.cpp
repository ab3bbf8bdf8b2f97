/*
 * Paints single dabs and short strokes with the six brushes onto a surface that only records, then
 * checks the recorded points, segments and discs for position, size, colour and depth. The fixture
 * shares one settings object and one document with the brush table, so a test loads a picture,
 * changes settings, dabs and reads the recorded lists. Picture colours encode coordinates, so a
 * recorded colour reveals which source pixel was read. Exact checks on random output seed the
 * generator, collect the draws to expect, seed it again and paint. The grid tests run PaintGrid
 * over a whole picture and watch it through its progress callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "brushes/AutoPaint.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "brushes/DabMath.h"
#include "document/PaintDocument.h"
#include "formats/RgbImage.h"
#include "paint/Random.h"
#include "tests/common/RecordingSurface.h"

namespace {

using Color = RecordingSurface::Color;
// Use() casts these to BrushKind, so their order must stay that of the brush table. They are
// unscoped so that they also work as plain loop indices and int arguments.
enum { kPoints, kLines, kCircles, kScatteredPoints, kScatteredLines, kScatteredCircles };

// Every pixel tells where it is: red = x, green = y (pictures up to 256 a side).
RgbImage CoordinatePicture(int w, int h) {
  RgbImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      // Blue mixes both coordinates and wraps at 256: at (29, 19) it is 203 + 247 = 450, stored as
      // 194. A swap of x and y therefore shows up in this channel too.
      p[2] = static_cast<uint8_t>((x * 7 + y * 13) & 0xff);
    }
  return img;
}

// Must use the same formula as CoordinatePicture, or every colour check fails. The default alpha
// of 255 matches painting with settings.alpha at 1.
Color ColorAt(int x, int y, uint8_t alpha = 255) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x * 7 + y * 13) & 0xff), alpha};
}

// Black where x < boundary, white from there on: the gradient points along +x there.
RgbImage VerticalBoundary(int w, int h, int boundary) {
  // Columns left of the boundary are never written, so the black half relies on a new RgbImage
  // starting out as zeros.
  RgbImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = boundary; x < w; ++x) std::fill(img.at(x, y), img.at(x, y) + 3, 255);
  return img;
}

// GoogleTest builds a new fixture object for each test, so changed settings, a loaded picture or a
// stroke in progress cannot leak from one test into the next.
class BrushTest : public ::testing::Test {
 protected:
  // A fixed seed makes the statistical checks below repeatable, whatever order the tests run in.
  void SetUp() override { SeedRandom(12345); }
  // A failed ASSERT here returns only from Load, not from the calling test. The edge threshold is
  // read at this moment, so a test that wants another one has to set it before loading.
  void Load(const RgbImage& picture) { ASSERT_TRUE(document.SetSourceImage(picture, settings.edgeThreshold)); }
  // Goes through Select instead of Get, so the table's current brush and
  // settings.lineBrushSelected follow along, as they do when a brush is chosen normally.
  Brush& Use(int index) {
    brushes.Select(static_cast<BrushKind>(index));
    return brushes.Current();
  }
  // A press without a drag or release. The first pair is the source point, where colour and
  // gradient are read; the second is the target point, where the shape is drawn.
  void Dab(int index, int sx, int sy, int tx, int ty) { Use(index).BrushBegin(surface, sx, sy, tx, ty); }

  BrushSettings settings;
  PaintDocument document;
  // Has to stay below document and settings: members are initialised in declaration order, and the
  // table is built from both.
  BrushTable brushes{document, settings};
  RecordingSurface surface;
};

// ---- brush table ----

TEST_F(BrushTest, TableHoldsTheSixBrushesInChoiceOrderAndStartsWithPoints) {
  const char* names[] = {"Points", "Lines", "Circles", "Scattered Points", "Scattered Lines", "Scattered Circles"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(brushes.Get(static_cast<BrushKind>(i)).name(), names[i]);
    EXPECT_EQ(brushes.Get(static_cast<BrushKind>(i)).GetDocument(), &document);
  }
  // Compares addresses, so Current() has to return the table's own brush object and not an equal
  // copy.
  EXPECT_EQ(&brushes.Current(), &brushes.Get(BrushKind::Points));
  EXPECT_EQ(brushes.CurrentKind(), BrushKind::Points);
}

TEST_F(BrushTest, ChoosingABrushSaysWhetherItIsALineBrush) {
  // Line brushes alternate with others at the start, so the flag has to be cleared as well as set.
  // ScatteredCircles stays last because the check after the loop expects it to be still selected.
  struct Case {
    BrushKind kind;
    int line;
  } cases[] = {{BrushKind::ScatteredLines, 1}, {BrushKind::Circles, 0}, {BrushKind::Lines, 1},
               {BrushKind::Points, 0},         {BrushKind::ScatteredPoints, 0}, {BrushKind::ScatteredCircles, 0}};
  for (const Case& c : cases) {
    brushes.Select(c.kind);
    EXPECT_EQ(settings.lineBrushSelected, c.line) << NameOf(c.kind);
    EXPECT_EQ(&brushes.Current(), &brushes.Get(c.kind));
  }
  brushes.Select(static_cast<BrushKind>(6));  // no such brush: nothing changes
  EXPECT_EQ(brushes.CurrentKind(), BrushKind::ScatteredCircles);
}

TEST_F(BrushTest, MakingBrushesDoesNotReseedTheGenerator) {
  SeedRandom(99);
  // The first draw after seed 99 is noted, then the seed is set again. If building a table
  // reseeded the generator or consumed even one number, the next draw would differ.
  const int expected = NextRandom();
  SeedRandom(99);
  BrushTable another(document, settings);
  EXPECT_EQ(NextRandom(), expected);
}

TEST_F(BrushTest, WithoutADocumentEveryBrushPrintsAndPaintsNothing) {
  // These brushes come straight from MakeBrush because BrushTable takes its document by reference
  // and could not pass a null one.
  std::unique_ptr<Brush> table[6];
  for (int i = 0; i < 6; ++i) table[i] = MakeBrush(static_cast<BrushKind>(i), nullptr, &settings);
  for (auto& brush : table) {
    // The capture restarts for each brush, so the expected text covers one brush's three calls.
    // Exactly two lines may appear for them.
    testing::internal::CaptureStdout();
    brush->BrushBegin(surface, 5, 5, 5, 5);
    brush->BrushMove(surface, 6, 6, 6, 6);
    brush->BrushEnd(surface, 6, 6, 6, 6);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DotBrush::BrushMove  document is NULL\nDotBrush::BrushMove  document is NULL\n")
        << brush->name();
  }
  EXPECT_TRUE(surface.points.empty() && surface.lines.empty() && surface.discs.empty());
}

TEST_F(BrushTest, WithoutAPictureNothingIsPaintedOrRead) {
  // Unlike the test above, the document exists here but no picture was loaded into it.
  for (int i = 0; i < 6; ++i) Dab(i, 3, 3, 3, 3);
  EXPECT_TRUE(surface.points.empty() && surface.lines.empty() && surface.discs.empty());
}

TEST_F(BrushTest, BrushEndPaintsNothing) {
  Load(CoordinatePicture(20, 20));
  for (int i = 0; i < 6; ++i) Use(i).BrushEnd(surface, 10, 10, 10, 10);
  EXPECT_TRUE(surface.points.empty() && surface.lines.empty() && surface.discs.empty());
}

// ---- numbers ----

TEST(DabMath, ConversionsToIntAreDefinedForEveryFloat) {
  // Half the range of a 32-bit int, so adding a brush size or an offset to a clamped coordinate
  // still cannot overflow. Casting NaN, an infinity or an out-of-range value straight to int is
  // undefined in C++, hence the last cases.
  constexpr int kLimit = 1 << 30;
  const struct {
    double v;
    int trunc, round;
  } cases[] = {
      {2.7, 2, 3},         {-2.7, -2, -3},     {2.5, 2, 3},      {-0.5, 0, 0},
      {-1.0, -1, -1},      {-1.5, -1, -1},     {-0.2, 0, 0},     {1e300, kLimit, kLimit},
      {-1e300, -kLimit, -kLimit},              {INFINITY, kLimit, kLimit},
      {-INFINITY, -kLimit, -kLimit},           {NAN, 0, 0},
  };
  for (const auto& c : cases) {
    // TruncToInt cuts toward zero, while RoundCoord behaves like floor(v + 0.5). So -2.7 truncates
    // to -2 but rounds to floor(-2.2) = -3, and the tie -1.5 goes up to -1.
    EXPECT_EQ(TruncToInt(c.v), c.trunc) << c.v;
    EXPECT_EQ(RoundCoord(c.v), c.round) << c.v;
  }
}

// ---- colour ----

TEST_F(BrushTest, ColourComesFromTheSourcePointClampedWithTheAlphaByte) {
  Load(CoordinatePicture(30, 20));
  struct Case {
    int sx, sy;
    float alpha;
    Color expected;
  };
  // The picture is 30 by 20, so a source of (40, 25) reads the corner pixel (29, 19). Alpha is
  // scaled by 255 and truncated: 0.5 gives 127.5 and is stored as 127.
  const Case cases[] = {
      {7, 3, 1.0f, ColorAt(7, 3, 255)},   {7, 3, 0.5f, ColorAt(7, 3, 127)},
      {7, 3, 0.0f, ColorAt(7, 3, 0)},     {-5, 10, 1.0f, ColorAt(0, 10)},
      {40, 25, 1.0f, ColorAt(29, 19)},    {12, -3, 1.0f, ColorAt(12, 0)},
      // Values the slider never gives: clamped, and not a number is transparent.
      {7, 3, 2.0f, ColorAt(7, 3, 255)},   {7, 3, -1.0f, ColorAt(7, 3, 0)},
      {7, 3, NAN, ColorAt(7, 3, 0)},
  };
  for (const Case& c : cases) {
    settings.alpha = c.alpha;
    surface.Clear();
    Dab(kPoints, c.sx, c.sy, 15, 15);
    ASSERT_EQ(surface.points.size(), 1u);
    EXPECT_EQ(surface.points[0].color, c.expected) << c.sx << "," << c.sy << " alpha " << c.alpha;
  }
}

// ---- points ----

TEST_F(BrushTest, PointsPaintOneSquareOfTheSizeTakenAtThePress) {
  Load(CoordinatePicture(40, 40));
  // Source and target differ on purpose: the position has to come from (20, 21) and the colour
  // from (3, 4). The size in force at this press is the default 10.
  Dab(kPoints, 3, 4, 20, 21);
  settings.size = 25;  // changed mid-stroke: the stroke keeps its size
  Use(kPoints).BrushMove(surface, 5, 6, 22, 23);
  ASSERT_EQ(surface.points.size(), 2u);
  EXPECT_EQ(surface.points[0].size, 10.0f);
  EXPECT_EQ(surface.points[1].size, 10.0f);
  EXPECT_EQ(surface.points[0].x, 20.0f);
  EXPECT_EQ(surface.points[0].y, 21.0f);
  EXPECT_EQ(surface.points[0].color, ColorAt(3, 4));
  EXPECT_EQ(surface.points[1].color, ColorAt(5, 6));
}

TEST_F(BrushTest, ScatteredPointsCountIsTheCeilingOfSizeSquaredTimesAFifth) {
  Load(CoordinatePicture(100, 100));
  // Size 3 gives 9 / 5 = 1.8, hence 2 points. Sizes 5, 10 and 40 give the whole numbers 5, 20 and
  // 320, where a rounding error just above the exact value would make the ceiling one too high.
  const std::pair<int, size_t> cases[] = {{1, 1}, {2, 1}, {3, 2}, {5, 5}, {10, 20}, {40, 320}};
  for (auto [size, count] : cases) {
    settings.size = size;
    surface.Clear();
    Dab(kScatteredPoints, 50, 50, 50, 50);
    EXPECT_EQ(surface.points.size(), count) << "size " << size;
    EXPECT_EQ(surface.pointSize, 1.0f);
  }
}

TEST_F(BrushTest, ScatteredPointsShareTheirOffsetBetweenSourceAndTarget) {
  Load(CoordinatePicture(64, 64));
  std::map<int, int> offsetCount;
  // 200 dabs of 20 points give 4000 offsets, enough for the comparison of frequencies at the end
  // to be far from chance.
  for (int dab = 0; dab < 200; ++dab) {
    surface.Clear();
    Dab(kScatteredPoints, 20, 20, 40, 45);
    ASSERT_EQ(surface.points.size(), 20u);
    for (const auto& p : surface.points) {
      // Offsets are (u - 0.5) * 10 + 0.5 cut to int, for u from 0 to 1. That spans -4.5 to 5.5 and
      // truncates to -4..5, which is why the range is not symmetric.
      const int ox = static_cast<int>(p.x) - 40, oy = static_cast<int>(p.y) - 45;
      ASSERT_GE(ox, -4);
      ASSERT_LE(ox, 5);
      ASSERT_GE(oy, -4);
      ASSERT_LE(oy, 5);
      // The colour matches only if the source point was moved by the same offset as the target.
      EXPECT_EQ(p.color, ColorAt(20 + ox, 20 + oy));
      EXPECT_EQ(p.z, 0.0f);
      EXPECT_EQ(p.size, 1.0f);
      ++offsetCount[ox];
    }
  }
  // Both extremes occur, and 0 is the most frequent (truncation folds -1..1 onto it).
  EXPECT_GT(offsetCount[-4], 0);
  // Offset 0 collects a stretch of width 2 out of 10, about 800 points; inner offsets get about
  // 400 and the two extremes about 200.
  EXPECT_GT(offsetCount[5], 0);
  for (auto [offset, n] : offsetCount)
    if (offset != 0) {
      EXPECT_GT(offsetCount[0], n) << offset;
    }
}

TEST_F(BrushTest, ScatteredPointOfSizeOneLandsOnTheTarget) {
  Load(CoordinatePicture(20, 20));
  // With size 1 the offset formula reduces to u itself, and cutting a value below 1 to int gives
  // 0. The surface is not cleared between dabs, so the loop below checks all of them together.
  settings.size = 1;
  for (int i = 0; i < 20; ++i) Dab(kScatteredPoints, 4, 5, 11, 12);
  for (const auto& p : surface.points) {
    EXPECT_EQ(p.x, 11.0f);
    EXPECT_EQ(p.y, 12.0f);
    EXPECT_EQ(p.color, ColorAt(4, 5));
  }
}

// ---- circles ----

TEST_F(BrushTest, CircleRimThinsForSmallSizes) {
  Load(CoordinatePicture(40, 40));
  // rim vertices including the closing one
  const std::pair<int, int> cases[] = {{1, 5},  {2, 5},  {3, 6},  {4, 7},  {5, 9},
                                       {6, 13}, {7, 13}, {8, 13}, {9, 25}, {20, 25}};
  // The closing vertex is included, so a rim of 5 is a four-sided shape and a rim of 25 has 24
  // sides.
  for (auto [size, rim] : cases) {
    settings.size = size;
    surface.Clear();
    Dab(kCircles, 7, 8, 20, 21);
    ASSERT_EQ(surface.discs.size(), 1u);
    const auto& d = surface.discs[0];
    EXPECT_EQ(d.rimCount(), rim) << "size " << size;
    EXPECT_FLOAT_EQ(d.rim[0], size * 0.5f);  // the rim starts at angle 0, radius size / 2
    // The rim is a flat list of x, y pairs, so size() - 2 is the last vertex's x. It has to equal
    // the first one exactly, or the disc would not close.
    EXPECT_EQ(d.rim[0], d.rim[d.rim.size() - 2]);
    EXPECT_EQ(d.x, 20.0f);
    EXPECT_EQ(d.y, 21.0f);
    EXPECT_EQ(d.z, 0.0f);
    EXPECT_EQ(d.color, ColorAt(7, 8));
  }
}

TEST_F(BrushTest, ScatteredCirclesPaintThreeOrFourFullDiscsEachInItsOwnColour) {
  Load(CoordinatePicture(64, 64));
  // Collects the disc counts that occurred. After 60 dabs both 3 and 4 must be present and nothing
  // else.
  std::set<size_t> counts;
  for (int dab = 0; dab < 60; ++dab) {
    surface.Clear();
    // Taken just before the dab, so the check below demands one flush for the whole dab rather
    // than one per disc.
    const int flushes = surface.flushes;
    Dab(kScatteredCircles, 20, 22, 40, 41);
    counts.insert(surface.discs.size());
    EXPECT_EQ(surface.flushes, flushes + 1);
    for (const auto& d : surface.discs) {
      EXPECT_EQ(d.rimCount(), 25);
      EXPECT_FLOAT_EQ(d.rim[0], 5.0f);
      const int ox = static_cast<int>(d.x) - 40, oy = static_cast<int>(d.y) - 41;
      EXPECT_TRUE(ox >= -4 && ox <= 5 && oy >= -4 && oy <= 5) << ox << "," << oy;
      // Each disc reads its colour at its own shifted source point. A single colour taken at the
      // unshifted (20, 22) would fail for any disc with a nonzero offset.
      EXPECT_EQ(d.color, ColorAt(20 + ox, 22 + oy));
    }
  }
  EXPECT_EQ(counts, (std::set<size_t>{3, 4}));
}

// ---- lines ----

struct Segment {
  float x1, y1, x2, y2;
};

// Compares exactly, without a tolerance, because the brushes round end points to whole pixels
// before drawing.
void ExpectSegment(const RecordingSurface::LineRec& l, Segment s, const std::string& what) {
  EXPECT_EQ(l.x1, s.x1) << what;
  EXPECT_EQ(l.y1, s.y1) << what;
  EXPECT_EQ(l.x2, s.x2) << what;
  EXPECT_EQ(l.y2, s.y2) << what;
}

TEST_F(BrushTest, SliderDirectionGivesACentredSegmentOfTheSize) {
  Load(CoordinatePicture(40, 40));
  // Clipping is switched off so that edges in the loaded picture cannot shorten the segment; only
  // direction and size count here.
  settings.edgeClipping = 0;
  settings.lineWidth = 3;
  Dab(kLines, 6, 7, 20, 21);
  ASSERT_EQ(surface.lines.size(), 1u);
  // Half of size 10 goes to each side of the target: 20 - 5 = 15 and 20 + 5 = 25. The first end
  // point is the one against the direction.
  ExpectSegment(surface.lines[0], {15, 21, 25, 21}, "angle 0");
  EXPECT_EQ(surface.lines[0].width, 3.0f);
  EXPECT_EQ(surface.lines[0].color, ColorAt(6, 7));

  settings.SetLineAngle(90);  // (-4.37e-8, 1): rounds to a vertical segment
  surface.Clear();
  Dab(kLines, 6, 7, 20, 21);
  ExpectSegment(surface.lines[0], {20, 16, 20, 26}, "angle 90");

  settings.SetLineAngle(180);  // first end point on the +x side now
  surface.Clear();
  Dab(kLines, 6, 7, 20, 21);
  ExpectSegment(surface.lines[0], {25, 21, 15, 21}, "angle 180");
}

TEST_F(BrushTest, GradientDirectionFollowsEdgesAndIsHorizontalOnFlatPictures) {
  Load(VerticalBoundary(40, 40, 20));
  settings.edgeClipping = 0;
  settings.strokeDirection = DirectionMode::Gradient;
  // Column 19 is the last black one, next to the white. The stroke runs along (-gy, gx), so a
  // gradient pointing in +x gives a vertical line, 20 - 5 to 20 + 5.
  Dab(kLines, 19, 20, 19, 20);
  ExpectSegment(surface.lines[0], {19, 15, 19, 25}, "on the boundary");
  surface.Clear();
  Dab(kLines, 5, 20, 5, 20);  // flat: NaN gradient
  ExpectSegment(surface.lines[0], {0, 20, 10, 20}, "flat part");
}

TEST_F(BrushTest, GradientIsReadAtTheClampedPixelForASourceOutsideThePicture) {
  // Only the last column is white: the gradient there points along +x.
  Load(VerticalBoundary(20, 12, 19));
  settings.edgeClipping = 0;
  settings.strokeDirection = DirectionMode::Gradient;
  // Only the gradient lookup is clamped, to column 19. The segment itself is still centred on the
  // target's x of 25, outside the picture.
  Dab(kLines, 25, 6, 25, 6);
  ExpectSegment(surface.lines[0], {25, 1, 25, 11}, "right of the picture");
  surface.Clear();
  Dab(kLines, -3, 6, -3, 6);  // clamps to column 0: flat, so horizontal
  // -8 + 0.5 rounds down to -8: end points left of the picture stay where they are.
  ExpectSegment(surface.lines[0], {-8, 6, 2, 6}, "left of the picture");
}

TEST_F(BrushTest, AnotherGradientIsUsedOnlyWhileAnotherImageIsLoaded) {
  Load(VerticalBoundary(40, 40, 20));
  settings.edgeClipping = 0;
  settings.strokeDirection = DirectionMode::Gradient;
  // Set while no second image exists yet: the flag alone must not switch away from the source
  // picture's gradient.
  settings.anotherGradient = 1;
  Dab(kLines, 19, 20, 19, 20);  // no another image: the source's gradient
  ExpectSegment(surface.lines[0], {19, 15, 19, 25}, "source gradient");

  RgbImage horizontal(40, 40);  // black below row 20, white from there: gradient along +y
  // One fill covers a whole row of 40 pixels, which relies on the pixels of a row lying next to
  // each other with 3 bytes each.
  for (int y = 20; y < 40; ++y) std::fill(horizontal.at(0, y), horizontal.at(0, y) + 40 * 3, 255);
  ASSERT_TRUE(document.SetAnotherImage(horizontal));
  surface.Clear();
  Dab(kLines, 10, 19, 10, 19);  // (-gy, gx) = (-1, 0)
  ExpectSegment(surface.lines[0], {15, 19, 5, 19}, "another gradient");
  settings.anotherGradient = 0;
  surface.Clear();
  // In the source picture (10, 19) is far from the boundary at column 20, so the direction falls
  // back to horizontal and the end points come out in the opposite order from the segment before.
  Dab(kLines, 10, 19, 10, 19);
  ExpectSegment(surface.lines[0], {5, 19, 15, 19}, "switched off again: flat source there");
}

// Without a motion yet (the press, every dab of the automatic pass) the slider's
// direction; then the motion, kept while the pointer stands still.
TEST_F(BrushTest, BrushDirectionStartsAlongTheSliderThenFollowsTheMotion) {
  Load(CoordinatePicture(40, 40));
  settings.edgeClipping = 0;
  settings.strokeDirection = DirectionMode::BrushDirection;
  settings.SetLineAngle(90);
  for (int index : {kLines, kScatteredLines}) {
    // Two strokes: the second press forgets the first stroke's motion.
    for (int stroke = 0; stroke < 2; ++stroke) {
      Brush& brush = Use(index);
      surface.Clear();
      brush.BrushBegin(surface, 10, 10, 10, 10);
      // A scattered brush adds several segments per call, so the list lengths after the press and
      // after the drag mark which segments belong to which step.
      const size_t pressed = surface.lines.size();
      brush.BrushMove(surface, 13, 14, 13, 14);  // moved by (3, 4): direction (0.6, 0.8)
      const size_t dragged = surface.lines.size();
      brush.BrushMove(surface, 13, 14, 13, 14);  // no motion
      ASSERT_GT(pressed, 0u);
      ASSERT_GT(dragged, pressed);
      ASSERT_GT(surface.lines.size(), dragged);
      // Measured from the first end point to the second, so a reversed segment differs by 180
      // degrees and fails.
      auto direction = [](const RecordingSurface::LineRec& l) {
        const float dx = l.x2 - l.x1, dy = l.y2 - l.y1;
        return std::atan2(dy, dx) * 180.0f / 3.14159265f;
      };
      for (size_t i = 0; i < surface.lines.size(); ++i) {
        const auto& l = surface.lines[i];
        // Checked before the angle because atan2(0, 0) returns 0, which would report a wrong
        // direction instead of an absent one.
        ASSERT_TRUE(l.x1 != l.x2 || l.y1 != l.y2) << "index " << index << ", segment " << i << " has no length";
        const float expected = i < pressed ? 90.0f : 53.13f;  // rounding moves the angle a little
        EXPECT_NEAR(direction(l), expected, 6.0f) << "index " << index << ", segment " << i;
      }
    }
  }
  // The exact segments of "Lines": press, drag, still.
  Brush& brush = Use(kLines);
  surface.Clear();
  brush.BrushBegin(surface, 10, 10, 10, 10);
  brush.BrushMove(surface, 13, 14, 13, 14);
  brush.BrushMove(surface, 13, 14, 13, 14);
  ASSERT_EQ(surface.lines.size(), 3u);
  ExpectSegment(surface.lines[0], {10, 5, 10, 15}, "press");
  // Direction (0.6, 0.8) times the half length 5 is (3, 4), so the ends lie at (13, 14) minus and
  // plus that. The third segment is the same because a move without motion keeps the last
  // direction.
  ExpectSegment(surface.lines[1], {10, 10, 16, 18}, "drag");
  ExpectSegment(surface.lines[2], {10, 10, 16, 18}, "still");
}

TEST_F(BrushTest, EachLineBrushKeepsItsOwnLastTargetPoint) {
  Load(CoordinatePicture(40, 40));
  settings.edgeClipping = 0;
  settings.strokeDirection = DirectionMode::BrushDirection;
  Use(kLines).BrushBegin(surface, 5, 5, 5, 5);
  // If both brushes shared one last point, this press at (30, 5) would turn the next Lines motion
  // into (-25, 10) instead of (0, 10).
  Use(kScatteredLines).BrushBegin(surface, 30, 5, 30, 5);
  surface.Clear();
  Use(kLines).BrushMove(surface, 5, 15, 5, 15);  // from (5, 5): straight up
  ExpectSegment(surface.lines[0], {5, 10, 5, 20}, "Lines");
}

TEST_F(BrushTest, InvalidDirectionModePrintsAndPaintsAZeroSegment) {
  Load(CoordinatePicture(40, 40));
  settings.edgeClipping = 0;
  // No enumerator has this value. The direction stays (0, 0), so both end points fall on the
  // target, and a segment is still recorded.
  settings.strokeDirection = static_cast<DirectionMode>(7);
  testing::internal::CaptureStdout();
  Dab(kLines, 10, 11, 12, 13);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Invalid stroke direction definition\n");
  ExpectSegment(surface.lines[0], {12, 13, 12, 13}, "invalid mode");
}

// Puts a one-pixel-wide vertical edge at column 13 of a 30 by 10 picture, so clipped lengths can
// be counted by hand.
class EdgeClippingTest : public BrushTest {
 protected:
  void SetUp() override {
    // The base SetUp seeds the generator and has to be called explicitly, since this override
    // replaces it.
    BrushTest::SetUp();
    Load(CoordinatePicture(30, 10));
    RgbImage edges(30, 10);
    for (int y = 0; y < 10; ++y) std::fill(edges.at(13, y), edges.at(13, y) + 3, 255);
    // Installed after Load so that this hand-made edge image is the one in use, whatever edges the
    // coordinate picture itself has.
    ASSERT_TRUE(document.SetEdgeImage(edges));
    settings.edgeClipping = 1;
  }
};

TEST_F(EdgeClippingTest, HalvesStopAtEdgesAndAtThePictureBorder) {
  struct Case {
    int size, sx;
    Segment expected;
    const char* what;
  };
  // With clipping the first end point lies along the direction, the reverse of the unclipped
  // order. For size 20 at x = 10 the right half stops at 13 after 3 pixels, while the left half
  // runs its full 10 to 0. For size 10 at x = 29 the right half ends at 30 and the left one at 29
  // - 5 = 24.
  const Case cases[] = {
      {20, 10, {13, 5, 0, 5}, "right half ends on the edge 3 right, left half 10 long"},
      {10, 29, {30, 5, 24, 5}, "last column: right half 1 long"},
      {1, 10, {10, 5, 10, 5}, "size 1: both halves 0"},
      {20, 15, {25, 5, 13, 5}, "right of the edge: the left half reaches into it"},
  };
  for (const Case& c : cases) {
    settings.size = c.size;
    surface.Clear();
    Dab(kLines, c.sx, 5, c.sx, 5);
    ExpectSegment(surface.lines[0], c.expected, c.what);
  }
}

TEST_F(EdgeClippingTest, ClippingWalksTheSourceAndDrawsAroundTheTarget) {
  settings.size = 20;
  // The halves are measured around source x = 10, as 3 and 10 pixels, and then laid around target
  // x = 100, giving 103 and 90.
  Dab(kLines, 10, 5, 100, 50);
  ExpectSegment(surface.lines[0], {103, 50, 90, 50}, "shifted target");
}

TEST_F(EdgeClippingTest, SourceOutsideThePictureShrinksTheSegmentToTheTarget) {
  // Colour and gradient clamp an outside source to the border, but the clipping walk does not:
  // both halves get length 0.
  Dab(kLines, -4, 5, -4, 5);
  ExpectSegment(surface.lines[0], {-4, 5, -4, 5}, "outside: -4 + 0.5 rounds down to -4");
}

TEST_F(BrushTest, ScatteredLinesPaintThreeOrFourSegmentsAroundOffsetSamples) {
  Load(CoordinatePicture(64, 64));
  settings.edgeClipping = 0;
  settings.SetLineAngle(90);
  std::set<size_t> counts;
  for (int dab = 0; dab < 60; ++dab) {
    surface.Clear();
    Dab(kScatteredLines, 20, 22, 40, 41);
    counts.insert(surface.lines.size());
    for (const auto& l : surface.lines) {
      // The lines are vertical and 10 long, so the sample's y is the lower end plus 5 and its x is
      // that of either end.
      const int ox = static_cast<int>(l.x1) - 40, oy = static_cast<int>(l.y1 + 5) - 41;
      EXPECT_TRUE(ox >= -4 && ox <= 5 && oy >= -4 && oy <= 5) << ox << "," << oy;
      EXPECT_EQ(l.x2, l.x1);
      EXPECT_EQ(l.y2, l.y1 + 10);
      EXPECT_EQ(l.color, ColorAt(20 + ox, 22 + oy));
    }
  }
  EXPECT_EQ(counts, (std::set<size_t>{3, 4}));
}

TEST_F(BrushTest, ScatteredLinesSkipSamplesOutsideThePicture) {
  Load(CoordinatePicture(30, 30));
  settings.edgeClipping = 0;
  size_t total = 0;
  const int dabs = 100;
  for (int dab = 0; dab < dabs; ++dab) {
    surface.Clear();
    Dab(kScatteredLines, 0, 0, 0, 0);  // the corner: about 3 samples in 4 fall outside
    total += surface.lines.size();
    for (const auto& l : surface.lines) {
      // At angle 0 the sample lies 5 to the right of the first end point. Source and target are
      // both (0, 0), so a negative offset here would mean a sample outside the picture was drawn.
      const int ox = static_cast<int>(l.x1 + 5), oy = static_cast<int>(l.y1);
      EXPECT_TRUE(ox >= 0 && oy >= 0) << ox << "," << oy;
    }
  }
  EXPECT_GT(total, 0u);
  // Without skipping, every dab would paint at least 3 segments and the total would be 300 or
  // more, so a smaller total proves that samples were dropped.
  EXPECT_LT(total, 3u * dabs);
}

TEST_F(BrushTest, ScatteredLinesTakeTheGradientAtEachSample) {
  Load(VerticalBoundary(40, 40, 20));
  settings.edgeClipping = 0;
  settings.strokeDirection = DirectionMode::Gradient;
  int vertical = 0, horizontal = 0;
  for (int dab = 0; dab < 40; ++dab) {
    surface.Clear();
    // Offsets of -4 to 5 around column 20 reach both the boundary and the flat areas beside it, so
    // one run covers both kinds of direction.
    Dab(kScatteredLines, 20, 20, 20, 20);
    for (const auto& l : surface.lines) {
      // The sample is the segment's centre.
      const int x = static_cast<int>((l.x1 + l.x2) / 2), y = static_cast<int>((l.y1 + l.y2) / 2);
      // The gradient arrays are row by row, 40 entries per row, and NaN marks a pixel without a
      // gradient.
      const bool flat = std::isnan(document.gradientX[y * 40 + x]);
      if (flat) {
        EXPECT_EQ(l.y1, l.y2) << x << "," << y;
        ++horizontal;
      } else {
        EXPECT_EQ(l.x1, l.x2) << x << "," << y;
        ++vertical;
      }
    }
  }
  EXPECT_GT(vertical, 0);
  EXPECT_GT(horizontal, 0);
}

// ---- mouse painting versus the automatic pass ----

TEST_F(BrushTest, MousePaintingNeverJittersAndDrawsAtDepthZero) {
  Load(CoordinatePicture(64, 64));
  // Size variation is requested, but autoPainting is still 0. Both have to be set before any size
  // is jittered.
  settings.sizeRandom = 1;
  settings.edgeClipping = 0;
  settings.lineWidth = 5;
  for (int i = 0; i < 6; ++i)
    for (int dab = 0; dab < 10; ++dab) Dab(i, 30, 30, 30, 30);
  for (const auto& p : surface.points) {
    EXPECT_EQ(p.z, 0.0f);
    // The Points brush records its full size of 10, the scattered one single pixels.
    EXPECT_TRUE(p.size == 10.0f || p.size == 1.0f);
  }
  for (const auto& l : surface.lines) {
    EXPECT_EQ(l.z1, 0.0f);
    EXPECT_EQ(l.z2, 0.0f);
    EXPECT_EQ(l.width, 5.0f);
    EXPECT_EQ(std::hypot(l.x2 - l.x1, l.y2 - l.y1), 10.0f);
  }
  for (const auto& d : surface.discs) {
    EXPECT_EQ(d.z, 0.0f);
    EXPECT_FLOAT_EQ(d.rim[0], 5.0f);
  }
  // The loops above would pass on empty lists, so this makes sure each kind of shape was painted.
  EXPECT_FALSE(surface.points.empty() || surface.lines.empty() || surface.discs.empty());
}

TEST_F(BrushTest, AutomaticPassJittersSizesAndDrawsAtRandomDepths) {
  Load(CoordinatePicture(64, 64));
  settings.autoPainting = 1;
  settings.sizeRandom = 1;
  settings.edgeClipping = 0;
  settings.lineWidth = 5;
  auto inUnit = [](float z) { return z >= 0.0f && z <= 1.0f; };
  for (int dab = 0; dab < 40; ++dab) {
    Dab(kPoints, 30, 30, 30, 30);
    Dab(kCircles, 30, 30, 30, 30);
    Dab(kLines, 30, 30, 30, 30);
  }
  std::set<float> depths, sizes, radii, widths, lengths;
  for (const auto& p : surface.points) {  // jittered per dab, truncated
    EXPECT_TRUE(inUnit(p.z));
    depths.insert(p.z);
    // Size 10 varies by half either way, 5 to 15. Point sizes are then cut to whole numbers, while
    // disc radii keep their fraction, which is why many more distinct radii are expected below.
    EXPECT_TRUE(p.size >= 5.0f && p.size <= 15.0f) << p.size;
    EXPECT_EQ(p.size, std::floor(p.size));
    sizes.insert(p.size);
  }
  for (const auto& d : surface.discs) {
    EXPECT_TRUE(inUnit(d.z));
    depths.insert(d.z);
    EXPECT_TRUE(d.rim[0] >= 2.5f && d.rim[0] <= 7.5f) << d.rim[0];
    radii.insert(d.rim[0]);
  }
  int differentEnds = 0;
  for (const auto& l : surface.lines) {
    EXPECT_TRUE(inUnit(l.z1) && inUnit(l.z2));
    differentEnds += l.z1 != l.z2;
    // Width varies by a fifth only: 5 * 0.8 = 4 up to 5 * 1.2 = 6.
    EXPECT_TRUE(l.width >= 4.0f && l.width <= 6.0f) << l.width;
    widths.insert(l.width);
    const float length = l.x2 - l.x1;  // rounded ends: within a pixel of 5..15
    EXPECT_TRUE(length >= 4.0f && length <= 16.0f) << length;
    lengths.insert(length);
  }
  // Only points and discs went into this set, 40 of each, so at most 80 depths are possible and a
  // few coincidences are tolerated.
  EXPECT_GT(depths.size(), 70u);
  EXPECT_GT(sizes.size(), 5u);
  EXPECT_GT(radii.size(), 20u);
  EXPECT_GT(widths.size(), 20u);
  EXPECT_GT(lengths.size(), 3u);  // centred on a pixel: odd lengths 5..15
  EXPECT_GT(differentEnds, 0);  // each end point draws its own depth

  // The scattered brushes draw every point, segment and disc at its own depth.
  surface.Clear();
  Dab(kScatteredPoints, 30, 30, 30, 30);
  Dab(kScatteredLines, 30, 30, 30, 30);
  Dab(kScatteredCircles, 30, 30, 30, 30);
  depths.clear();
  for (const auto& p : surface.points) depths.insert(p.z);
  for (const auto& l : surface.lines) depths.insert(l.z1);
  for (const auto& d : surface.discs) depths.insert(d.z);
  // A set drops duplicates, so equal counts mean that no two shapes shared a depth. For a segment
  // only the first end is counted.
  EXPECT_EQ(depths.size(), surface.points.size() + surface.lines.size() + surface.discs.size());
  for (float z : depths) EXPECT_TRUE(inUnit(z));
}

TEST_F(BrushTest, AutomaticPassWithoutSizeRandomKeepsSizesButNotDepths) {
  Load(CoordinatePicture(64, 64));
  settings.autoPainting = 1;
  // Turns off the size variation alone. Random depth depends only on autoPainting, so it must
  // remain.
  settings.sizeRandom = 0;
  for (int dab = 0; dab < 20; ++dab) {
    Dab(kPoints, 30, 30, 30, 30);
    Dab(kCircles, 30, 30, 30, 30);
  }
  std::set<float> depths;
  for (const auto& p : surface.points) {
    EXPECT_EQ(p.size, 10.0f);
    depths.insert(p.z);
  }
  for (const auto& d : surface.discs) EXPECT_FLOAT_EQ(d.rim[0], 5.0f);
  EXPECT_GT(depths.size(), 15u);
}

// The random draws come in a fixed order, so a seed replays a pass exactly.
class DrawOrderTest : public BrushTest {
 protected:
  // Looks ahead at the next n draws, then seeds again so that the brush receives the same numbers.
  // No other draw may come between this call and the dab.
  std::vector<float> Units(int n) {
    SeedRandom(777);
    std::vector<float> u(n);
    for (float& v : u) v = RandomUnit();
    SeedRandom(777);
    return u;
  }
  // For s = 10 and j = 0.5, u = 0 gives 15, u = 0.5 leaves 10 and u = 1 gives 5: a larger draw
  // makes a smaller brush.
  static float Jitter(float s, float u, float j) { return s * (1.0f + (1.0f - 2.0f * u) * j); }
  // With s = 10, u = 0.9 gives 4.5 and then 4, and u = 0.1 gives -3.5 and then -3, because the
  // cast cuts toward zero.
  static int Offset(float u, float s) { return static_cast<int>((u - 0.5) * s + 0.5); }
};

TEST_F(DrawOrderTest, PointsDrawTheSizeThenTheDepth) {
  Load(CoordinatePicture(64, 64));
  settings.autoPainting = 1;
  const auto u = Units(2);
  Dab(kPoints, 30, 30, 30, 30);
  // The size is cut to a whole number and kept at 1 or more before it reaches the surface.
  EXPECT_EQ(surface.points[0].size, std::max(1, static_cast<int>(Jitter(10, u[0], 0.5f))));
  EXPECT_EQ(surface.points[0].z, u[1]);
}

TEST_F(DrawOrderTest, ScatteredPointsDrawSizeOffsetsSizeDepthPerPoint) {
  Load(CoordinatePicture(64, 64));
  settings.autoPainting = 1;
  const auto u = Units(200);
  Dab(kScatteredPoints, 30, 30, 30, 30);
  // The running size is never reset to 10 between points: each jitter starts from the previous
  // result, twice per point, and the offsets use the size after the first of the two.
  float s = 10;
  size_t k = 0;
  // Five draws per point, so three points consume 15 of the numbers taken. That is enough to show
  // that the order repeats and the size carries over.
  for (size_t i = 0; i < 3; ++i) {
    s = Jitter(s, u[k++], 0.5f);
    const int ox = Offset(u[k++], s), oy = Offset(u[k++], s);
    s = Jitter(s, u[k++], 0.5f);
    ASSERT_LT(i, surface.points.size());
    EXPECT_EQ(surface.points[i].x, 30.0f + ox);
    EXPECT_EQ(surface.points[i].y, 30.0f + oy);
    EXPECT_EQ(surface.points[i].z, u[k++]);
  }
}

TEST_F(DrawOrderTest, LinesDrawWidthLengthThenOneDepthPerEnd) {
  Load(CoordinatePicture(64, 64));
  settings.autoPainting = 1;
  settings.edgeClipping = 0;
  settings.lineWidth = 10;
  const auto u = Units(4);
  Dab(kLines, 30, 30, 30, 30);
  const auto& l = surface.lines[0];
  EXPECT_EQ(l.width, Jitter(10, u[0], 0.2f));
  const float half = Jitter(10, u[1], 0.5f) / 2;
  // A plain cast equals rounding down here because the coordinates are positive. The jittered
  // length is halved first, so one draw decides both ends.
  EXPECT_EQ(l.x1, static_cast<int>(30 - half + 0.5));
  EXPECT_EQ(l.x2, static_cast<int>(30 + half + 0.5));
  EXPECT_EQ(l.z1, u[2]);
  EXPECT_EQ(l.z2, u[3]);
}

TEST_F(DrawOrderTest, ScatteredCirclesDrawCountThenOffsetsSizeDepthPerDisc) {
  Load(CoordinatePicture(64, 64));
  settings.autoPainting = 1;
  SeedRandom(777);
  // The count is the brush's first draw and decides how many numbers follow, so it has to be taken
  // here before the unit draws to keep the sequence aligned.
  const int count = RandomInt(2) + 3;
  std::vector<float> u(4 * count);
  for (float& v : u) v = RandomUnit();
  SeedRandom(777);
  Dab(kScatteredCircles, 30, 30, 30, 30);
  ASSERT_EQ(surface.discs.size(), static_cast<size_t>(count));
  float s = 10;
  for (int i = 0; i < count; ++i) {
    // Offsets use the size left by the previous disc, since the jitter for this one is drawn only
    // afterwards. The first disc is therefore scattered with the plain 10.
    const int ox = Offset(u[4 * i], s), oy = Offset(u[4 * i + 1], s);
    s = Jitter(s, u[4 * i + 2], 0.5f);
    EXPECT_EQ(surface.discs[i].x, 30.0f + ox);
    EXPECT_EQ(surface.discs[i].y, 30.0f + oy);
    EXPECT_FLOAT_EQ(surface.discs[i].rim[0], s * 0.5f);  // the running size carries on
    EXPECT_EQ(surface.discs[i].z, u[4 * i + 3]);
  }
}

// ---- the automatic pass's grid ----

class GridTest : public BrushTest {
 protected:
  // Keeps the recording order, so comparing with a list checks the path over the picture as well
  // as the positions.
  std::vector<std::pair<float, float>> Dabs() {
    std::vector<std::pair<float, float>> out;
    for (const auto& p : surface.points) out.push_back({p.x, p.y});
    return out;
  }
};

TEST_F(GridTest, DabsColumnByColumnFromTheBottomWithAutoPaintingSet) {
  Load(CoordinatePicture(10, 10));
  settings.size = 1;
  settings.sizeRandom = 0;
  int calls = 0;
  std::vector<double> fractions;
  // The default spacing of 4 on a 10 by 10 picture visits 0, 4 and 8 on each axis, 9 dabs in all.
  // The callback runs after each dab and once more with layerDone set, and returning false lets
  // the pass continue.
  PaintGrid(brushes, surface, [&](const RunProgress& p) {
    fractions.push_back(p.fraction);
    if (p.layerDone) {
      // autoPainting has to be cleared before the final notice, so a listener that paints in
      // response gets normal mouse behaviour.
      EXPECT_EQ(settings.autoPainting, 0);
      EXPECT_EQ(p.strokes, 9);
      return false;
    }
    ++calls;
    EXPECT_EQ(settings.autoPainting, 1);
    EXPECT_EQ(static_cast<int>(surface.points.size()), calls);
    EXPECT_EQ(p.strokes, calls);
    EXPECT_EQ(p.layers, 1);
    return false;
  });
  EXPECT_EQ(calls, 9);
  EXPECT_EQ(settings.autoPainting, 0);
  // Told once per dab and once at the end; the fraction climbs to exactly 1.
  ASSERT_EQ(fractions.size(), 10u);
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_DOUBLE_EQ(fractions.back(), 1.0);
  const std::vector<std::pair<float, float>> expected = {{0, 0}, {0, 4}, {0, 8}, {4, 0}, {4, 4},
                                                         {4, 8}, {8, 0}, {8, 4}, {8, 8}};
  EXPECT_EQ(Dabs(), expected);
  for (const auto& p : surface.points) EXPECT_EQ(p.color, ColorAt(static_cast<int>(p.x), static_cast<int>(p.y)));
}

TEST_F(GridTest, FractionalSpacingAccumulatesAndTruncates) {
  Load(CoordinatePicture(10, 3));
  settings.spacingX = 2.5f;
  settings.spacingY = 10.0f;
  PaintGrid(brushes, surface, nullptr);
  // The position is summed as a fraction, 0, 2.5, 5, 7.5, and cut only for the dab. Cutting the
  // running sum instead would give 0, 2, 4, 6. The y step of 10 exceeds the height of 3, so there
  // is one row.
  const std::vector<std::pair<float, float>> expected = {{0, 0}, {2, 0}, {5, 0}, {7, 0}};
  EXPECT_EQ(Dabs(), expected);
}

TEST_F(GridTest, SpacingBelowOneOrNaNIsTakenAsOne) {
  Load(CoordinatePicture(6, 5));
  // A step of 0 or less would never reach the far border. NaN needs its own case because every
  // ordered comparison with it is false. With a step of 1 the 6 by 5 picture gets 30 dabs.
  for (float spacing : {0.0f, -3.0f, 0.001f, std::numeric_limits<float>::quiet_NaN()}) {
    settings.spacingX = settings.spacingY = spacing;
    surface.Clear();
    PaintGrid(brushes, surface, nullptr);
    EXPECT_EQ(surface.points.size(), 30u) << spacing;
  }
}

TEST_F(GridTest, AStopRequestEndsThePassAfterTheCurrentDab) {
  Load(CoordinatePicture(10, 10));
  settings.size = 1;
  settings.sizeRandom = 0;
  int polls = 0;
  // The request comes on the fourth notice, when that dab is already painted, so four dabs remain.
  // A false result means stopped early, true means completed. Testing layerDone first keeps the
  // closing notice out of the count.
  EXPECT_FALSE(PaintGrid(brushes, surface, [&](const RunProgress& p) { return !p.layerDone && ++polls == 4; }));
  EXPECT_EQ(polls, 4);
  const std::vector<std::pair<float, float>> expected = {{0, 0}, {0, 4}, {0, 8}, {4, 0}};
  EXPECT_EQ(Dabs(), expected);
  EXPECT_EQ(settings.autoPainting, 0);

  surface.Clear();
  EXPECT_TRUE(PaintGrid(brushes, surface, [](const RunProgress&) { return false; }));
  EXPECT_EQ(surface.points.size(), 9u);
}

TEST_F(GridTest, NothingWithoutAPicture) {
  int calls = 0;
  // The condition is never true, so the callback only counts and never asks to stop. Without a
  // picture not even the closing notice may arrive.
  PaintGrid(brushes, surface, [&](const RunProgress&) { return ++calls < 0; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(surface.points.empty());
  EXPECT_EQ(settings.autoPainting, 0);
}

}  // namespace

namespace {

// Sizes the sliders never give but SetSize and jitter can: no brush may divide by zero,
// convert a non-finite value, or hand the surface a point size below one pixel.
TEST_F(BrushTest, DegenerateSizesStayDefined) {
  Load(CoordinatePicture(32, 32));
  // Runs every combination, because size, width, clipping and direction mode meet in the same
  // arithmetic. Size 300 is far larger than the 32 by 32 picture, and the zero and negative values
  // test the lower limits.
  for (int autoPainting : {0, 1})
    for (int size : {0, -7, 1, 300})
      for (int width : {0, -3, 1}) {
        settings.autoPainting = autoPainting;
        settings.size = size;
        settings.lineWidth = width;
        for (int clip : {0, 1}) {
          settings.edgeClipping = clip;
          for (int mode : {0, 1, 2})
            for (int i = 0; i < 6; ++i) {
              settings.strokeDirection = static_cast<DirectionMode>(mode);
              surface.Clear();
              Dab(i, 16, 16, 16, 16);
              // The move goes to a point right of and below the picture, so the drag also covers
              // clamped colour and gradient lookups and a clipping walk that starts outside.
              Use(i).BrushMove(surface, 40, -9, 40, -9);
              for (const auto& p : surface.points) EXPECT_GE(p.size, 1.0f);
              for (const auto& l : surface.lines)
                EXPECT_TRUE(std::isfinite(l.x1) && std::isfinite(l.y1) && std::isfinite(l.x2) && std::isfinite(l.y2));
            }
        }
      }
  // Zero squared times a fifth is 0, so without jitter the scattered brush paints no point at all,
  // rather than one of the minimum size.
  settings.size = 0;
  settings.autoPainting = 0;
  surface.Clear();
  Dab(kScatteredPoints, 16, 16, 16, 16);
  EXPECT_TRUE(surface.points.empty());
}

}  // namespace
