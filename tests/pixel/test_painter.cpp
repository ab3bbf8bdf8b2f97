// The painter's commands as the window and the batch tool give them: what each leaves on
// the canvas and in the document's painting, the undo steps they make, the stroke records
// an SVG save needs, and whether the painting counts as changed since it was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
#include "paint/Random.h"
#include "painter/Painter.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlyStyle.h"
#include "tests/common/ShapesPicture.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

namespace fs = std::filesystem;
using Phase = Painter::StrokePhase;

class PainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(document.SetSourceImage(CoordinatePicture(40, 30), settings.edgeThreshold));
    painter.SetThreads(2);
    std::string error;
    ASSERT_TRUE(painter.PictureChanged(&error)) << error;
    dir = fs::temp_directory_path() / ("velmorant-painter-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<uint8_t> CanvasPixels() {
    std::vector<uint8_t> out(document.painting.size());
    painter.canvas().ReadBack(out.data());
    return out;
  }

  static PaintlyParams Velmorant() {
    PaintlyParams p;
    ApplyStyle(p, PaintlyStyle::Velmorant);
    p.PrepareForRun();
    return p;
  }

  BrushSettings settings;
  PaintDocument document;
  BrushTable brushes{document, settings};
  Painter painter{document};
  fs::path dir;
};

TEST_F(PainterTest, AStrokeReachesThePaintingAtItsReleaseAsOneUndoStep) {
  settings.size = 4;
  brushes.Select(BrushKind::Points);
  const std::vector<uint8_t> black = document.painting;
  painter.Stroke(Phase::kBegin, brushes, 10, 10);
  painter.Stroke(Phase::kMove, brushes, 20, 12);
  EXPECT_TRUE(painter.StrokeOpen());
  EXPECT_EQ(document.painting, black);  // the canvas is ahead until the release
  EXPECT_FALSE(painter.Undo());         // and nothing is undone mid-stroke
  painter.Stroke(Phase::kEnd, brushes, 20, 12);
  EXPECT_FALSE(painter.StrokeOpen());
  EXPECT_NE(document.painting, black);
  EXPECT_EQ(CanvasPixels(), document.painting);
  const std::vector<uint8_t> stroke = document.painting;

  ASSERT_TRUE(painter.Undo());
  EXPECT_EQ(document.painting, black);
  EXPECT_EQ(CanvasPixels(), black);
  EXPECT_FALSE(painter.Undo());
  ASSERT_TRUE(painter.Redo());
  EXPECT_EQ(document.painting, stroke);
  EXPECT_EQ(CanvasPixels(), stroke);
}

// The painted pixels of the painting (RgbImage layout, row 0 at the bottom).
std::vector<std::pair<int, int>> PaintedPixels(const PaintDocument& doc) {
  std::vector<std::pair<int, int>> painted;
  for (int y = 0; y < doc.paintHeight; ++y)
    for (int x = 0; x < doc.paintWidth; ++x) {
      const uint8_t* p = &doc.painting[(static_cast<size_t>(y) * doc.paintWidth + x) * 3];
      if (p[0] || p[1] || p[2]) painted.push_back({x, y});
    }
  return painted;
}

TEST_F(PainterTest, SmoothStrokesFillTheGapBetweenEventsAndTheOldWayDabsOnceAnEvent) {
  settings.size = 1;
  brushes.Select(BrushKind::Points);
  // A jump of 25 pixels in one move, then a release 4 pixels on: one-pixel dabs along
  // the whole way, each pixel once.
  painter.Stroke(Phase::kBegin, brushes, 5, 7);
  painter.Stroke(Phase::kMove, brushes, 30, 7);
  painter.Stroke(Phase::kEnd, brushes, 34, 7);
  std::vector<std::pair<int, int>> want;
  for (int x = 5; x <= 34; ++x) want.push_back({x, 7});
  EXPECT_EQ(PaintedPixels(document), want);

  // "Smooth Strokes" off: the press and the move dab, the release does not.
  ASSERT_TRUE(painter.Undo());
  settings.smoothStrokes = 0;
  painter.Stroke(Phase::kBegin, brushes, 5, 7);
  painter.Stroke(Phase::kMove, brushes, 30, 7);
  painter.Stroke(Phase::kEnd, brushes, 34, 7);
  EXPECT_EQ(PaintedPixels(document), (std::vector<std::pair<int, int>>{{5, 7}, {30, 7}}));
}

TEST_F(PainterTest, APaintlyRunPaintsWhatTheEngineAlonePaints) {
  SeedRandom(7);
  ASSERT_TRUE(painter.Paintly(Velmorant()));
  const std::vector<uint8_t> painted = document.painting;
  EXPECT_EQ(CanvasPixels(), painted);

  PaintDocument other;
  ASSERT_TRUE(other.SetSourceImage(CoordinatePicture(40, 30), settings.edgeThreshold));
  Canvas canvas;
  std::string error;
  ASSERT_TRUE(canvas.Create(40, 30, &error)) << error;
  SeedRandom(7);
  PaintlyEngine engine;
  ASSERT_TRUE(engine.Run(other, Velmorant(), canvas));
  EXPECT_EQ(other.painting, painted);
}

TEST_F(PainterTest, AStoppedRunKeepsWhatItPaintedAndIsOneUndoStep) {
  int calls = 0;
  const bool finished = painter.Paintly(Velmorant(), [&calls](const RunProgress&) { return ++calls == 5; });
  EXPECT_FALSE(finished);
  EXPECT_TRUE(painter.PaintlyStopped());
  EXPECT_EQ(CanvasPixels(), document.painting);
  ASSERT_TRUE(painter.Undo());
  EXPECT_EQ(document.painting, std::vector<uint8_t>(document.painting.size(), 0));
}

TEST_F(PainterTest, APaintingMadeElsewhereIsOneUndoStepAndUnsaved) {
  SeedRandom(3);
  ASSERT_TRUE(painter.Paintly(Velmorant()));
  std::string reason;
  ASSERT_TRUE(painter.Save((dir / "run.png").string(), &reason)) << reason;
  const std::vector<uint8_t> before = document.painting;
  const std::vector<uint8_t> other = CoordinatePicture(40, 30).pixels;
  ASSERT_TRUE(painter.ReplacePainting(other.data()));
  EXPECT_EQ(document.painting, other);
  EXPECT_EQ(CanvasPixels(), other);
  EXPECT_TRUE(painter.Modified());
  // The run's strokes no longer show the painting.
  EXPECT_FALSE(painter.Save((dir / "after.svg").string(), &reason));
  ASSERT_TRUE(painter.Undo());
  EXPECT_EQ(document.painting, before);
  EXPECT_EQ(CanvasPixels(), before);
  EXPECT_FALSE(painter.ReplacePainting(nullptr));
}

TEST_F(PainterTest, SvgSavesOnlyAPaintingOfStrokes) {
  std::string reason;
  EXPECT_FALSE(painter.Save((dir / "none.svg").string(), &reason));
  EXPECT_NE(reason.find("none has been painted"), std::string::npos) << reason;

  SeedRandom(3);
  ASSERT_TRUE(painter.Paintly(Velmorant()));
  ASSERT_TRUE(painter.Save((dir / "run.svg").string(), &reason)) << reason;
  EXPECT_TRUE(fs::exists(dir / "run.svg"));

  // Brush work on top, or an undo, leaves a painting the strokes do not show.
  painter.Stroke(Phase::kBegin, brushes, 5, 5);
  painter.Stroke(Phase::kEnd, brushes, 5, 5);
  EXPECT_FALSE(painter.Save((dir / "after-brush.svg").string(), &reason));
  EXPECT_NE(reason.find("brush work"), std::string::npos) << reason;
  EXPECT_FALSE(fs::exists(dir / "after-brush.svg"));
  EXPECT_TRUE(painter.Save((dir / "after-brush.png").string(), &reason)) << reason;
}

TEST_F(PainterTest, ChangedSinceSavedOrLoaded) {
  EXPECT_FALSE(painter.Modified());
  painter.Stroke(Phase::kBegin, brushes, 5, 5);
  EXPECT_FALSE(painter.Modified());  // not until the stroke is in the painting
  painter.Stroke(Phase::kEnd, brushes, 5, 5);
  EXPECT_TRUE(painter.Modified());

  std::string reason;
  ASSERT_TRUE(painter.Save((dir / "a.bmp").string(), &reason)) << reason;
  EXPECT_FALSE(painter.Modified());
  EXPECT_FALSE(painter.Save((dir / "a.tiff").string(), &reason));  // a failed save changes nothing
  ASSERT_TRUE(painter.Undo());
  EXPECT_TRUE(painter.Modified());

  ASSERT_TRUE(document.SetSourceImage(CoordinatePicture(8, 6), settings.edgeThreshold));
  ASSERT_TRUE(painter.PictureChanged(&reason)) << reason;
  EXPECT_FALSE(painter.Modified());
  EXPECT_FALSE(painter.Undo());  // the old picture's steps are gone
  EXPECT_EQ(painter.canvas().width(), 8);
}

TEST_F(PainterTest, WithoutUndoOrStrokeRecordsThePaintingIsTheSame) {
  SeedRandom(11);
  ASSERT_TRUE(painter.Paintly(Velmorant()));
  const std::vector<uint8_t> painted = document.painting;

  PaintDocument doc2;
  ASSERT_TRUE(doc2.SetSourceImage(CoordinatePicture(40, 30), settings.edgeThreshold, false));
  PainterOptions lean;
  lean.keepUndo = false;
  lean.keepStrokes = false;
  Painter batch(doc2, lean);
  std::string reason;
  ASSERT_TRUE(batch.PictureChanged(&reason)) << reason;
  SeedRandom(11);
  ASSERT_TRUE(batch.Paintly(Velmorant()));
  EXPECT_EQ(doc2.painting, painted);
  EXPECT_FALSE(batch.Undo());
  EXPECT_FALSE(batch.Save((dir / "lean.svg").string(), &reason));
}

}  // namespace
