// Whether the painting holds unsaved work: only a save that wrote the file, or a new
// picture, makes it saved; a failed save leaves it unsaved, so quitting still asks.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "brushes/BrushSettings.h"
#include "document/PaintDocument.h"
#include "tests/common/DocumentTestHelpers.h"

TEST(PaintingRevision, OnlyAWrittenSaveOrANewPictureMarksItSaved) {
  PaintDocument document;
  RecordingHost host;
  document.SetHost(&host);
  const float threshold = BrushSettings().edgeThreshold;
  ASSERT_EQ(document.SetSourceImage(RgbImage(6, 5, 90), threshold), 1);
  EXPECT_FALSE(document.revision.Unsaved());
  EXPECT_TRUE(document.savedName.empty());

  document.revision.Changed();
  EXPECT_TRUE(document.revision.Unsaved());
  EXPECT_EQ(document.SaveImage("/nonexistent-folder/painting.png"), 0);
  EXPECT_TRUE(document.revision.Unsaved()) << "a failed save must not count as saved";
  EXPECT_TRUE(document.savedName.empty());

  const std::string path = ::testing::TempDir() + "revision-" + std::to_string(getpid()) + ".bmp";
  EXPECT_EQ(document.SaveImage(path), 1);
  EXPECT_FALSE(document.revision.Unsaved());
  EXPECT_EQ(document.savedName, "revision-" + std::to_string(getpid()) + ".bmp");
  unlink(path.c_str());

  document.revision.Changed();
  ASSERT_EQ(document.SetSourceImage(RgbImage(4, 3, 20), threshold), 1);
  EXPECT_FALSE(document.revision.Unsaved()) << "a new picture starts with nothing to lose";
}
