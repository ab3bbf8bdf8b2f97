// The engine's stroke records: they must describe exactly what was painted, so the SVG
// export (and anything else built on them) can show the same painting.
#include <gtest/gtest.h>

#include <vector>

#include "paint/Disc.h"
#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "tests/common/ShapesPicture.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

struct RecordCase {
  const char* name;
  int style;       // a preset ...
  int strokeType;  // ... with this stroke type, or -1 to keep the preset's
};

// Every preset, and the stroke types no preset uses, so every kind of record is made.
const RecordCase kCases[] = {
    {"Velmorant", 0, -1},  {"Expressionist", 1, -1},
    {"Color Wash", 2, -1}, {"Pointillist", 3, -1},
    {"B-spline", 0, 1},    {"clip line", 0, 3},
    {"line", 1, 4},
};

PaintlyParams ParamsOf(const RecordCase& c) {
  PaintlyParams s;
  ApplyStyle(s, static_cast<PaintlyStyle>(c.style));
  if (c.strokeType >= 0) s.strokeType = static_cast<StrokeKind>(c.strokeType);
  s.PrepareForRun();
  return s;
}

bool IsLine(const PaintlyStroke& s) { return s.shape == StrokeShape::kLine; }

class StrokeRecords : public CanvasFixture {
 protected:
  // Draws the records again, layer by layer as a run does, on a white canvas.
  RgbImage Replay(const std::vector<PaintlyStroke>& records, int layers) {
    canvas.Fill(255, 255, 255);
    canvas.SetDepthTest(true);
    for (int layer = 0; layer < layers; ++layer) {
      canvas.ClearDepth();
      for (const PaintlyStroke& s : records) {
        if (s.layer != layer) continue;
        canvas.SetColor(s.rgba);
        if (IsLine(s)) {
          canvas.SetLineWidth(s.width);
          canvas.Line(s.xy[0], s.xy[1], s.z, s.xy[2], s.xy[3], s.z);
        } else {
          for (int i = 0; i < s.PointCount(); ++i) DrawCircle(canvas, s.xy[2 * i], s.xy[2 * i + 1], s.z, s.radius);
        }
      }
    }
    canvas.SetDepthTest(false);
    return Pixels();
  }
};

TEST_F(StrokeRecords, DescribeEveryStrokeSoThatDrawingThemAgainGivesThePainting) {
  Load(ShapesPicture(96, 64));
  for (const RecordCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const PaintlyParams p = ParamsOf(c);
    PaintlyEngine engine;
    PaintlyStats plainStats;
    SeedRandom(11);
    ASSERT_TRUE(engine.Run(document, p, canvas, nullptr, &plainStats));
    const std::vector<uint8_t> plain = document.painting;

    std::vector<PaintlyStroke> records;
    engine.strokeDrawn = [&](const PaintlyStroke& s) { records.push_back(s); };
    PaintlyStats stats;
    SeedRandom(11);
    ASSERT_TRUE(engine.Run(document, p, canvas, nullptr, &stats));
    EXPECT_EQ(document.painting, plain) << "observing the strokes changed the painting";
    ASSERT_EQ(stats.layers.size(), plainStats.layers.size());

    const int layers = static_cast<int>(stats.layers.size());
    // The colour's alpha is the opacity truncated to a byte.
    const uint8_t alpha = p.opacity >= 1.0f ? 255 : static_cast<uint8_t>(p.opacity * 255.0f);
    std::vector<long> perLayer(layers, 0), discs(layers, 0);
    for (const PaintlyStroke& s : records) {
      ASSERT_GE(s.layer, 0);
      ASSERT_LT(s.layer, layers);
      ++perLayer[s.layer];
      EXPECT_EQ(s.radius, stats.layers[s.layer].radius);
      EXPECT_EQ(s.rgba[3], alpha);
      EXPECT_TRUE(s.z >= 0.0f && s.z <= 1.0f);
      EXPECT_EQ(s.kind, p.strokeType);
      EXPECT_EQ(IsLine(s), p.strokeType == StrokeKind::ClipLine || p.strokeType == StrokeKind::Line);
      if (IsLine(s)) {
        EXPECT_EQ(s.PointCount(), 2);
        EXPECT_EQ(s.width, 2.0f * s.radius);
      } else {
        discs[s.layer] += s.PointCount();
      }
      if (s.kind == StrokeKind::Circle) {
        EXPECT_EQ(s.PointCount(), 1);
      }
    }
    for (int l = 0; l < layers; ++l) {
      const PaintlyLayerStats& ls = stats.layers[l];
      // A line stroke where the reference is flat counts as placed but draws nothing.
      EXPECT_EQ(perLayer[l], static_cast<int>(p.strokeType) >= 3 ? ls.lines : ls.strokes) << "layer " << l;
      EXPECT_EQ(discs[l], ls.discs) << "layer " << l;
    }
    EXPECT_GT(records.size(), 20u);
    EXPECT_EQ(Replay(records, layers).pixels, plain);
  }
}

TEST_F(StrokeRecords, AStoppedRunRecordsTheStrokesItDrew) {
  Load(ShapesPicture());
  PaintlyEngine engine;
  long placed = 0;
  std::vector<PaintlyStroke> records;
  engine.strokeObserver = [&](int, int, float) { ++placed; };
  engine.strokeDrawn = [&](const PaintlyStroke& s) { records.push_back(s); };
  SeedRandom(5);
  ASSERT_TRUE(engine.Run(document, ParamsOf(kCases[0]), canvas, [&](const RunProgress&) { return placed == 7; }));
  ASSERT_TRUE(engine.Stopped());
  EXPECT_EQ(records.size(), 7u);
  EXPECT_EQ(Replay(records, 1).pixels, document.painting);
}

}  // namespace
