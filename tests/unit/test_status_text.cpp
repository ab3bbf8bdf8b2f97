// The status line's words and the chooser's reading of a typed path.
#include <gtest/gtest.h>

#include "app/FileChooser.h"
#include "paint/RunProgress.h"
#include "views/StatusText.h"

TEST(StatusText, ZoomNamesBothDirections) {
  const struct {
    // Below 1 the inverse goes on the right, so 0.25 reads 1:4; above 1 the scale goes on the
    // left. One third is not exact in binary, yet has to print as a plain 3. Zero has no inverse
    // and gives "?".
    double scale;
    const char* text;
  } cases[] = {{1, "1:1"}, {0.5, "1:2"}, {0.25, "1:4"}, {1 / 1.5, "1:1.5"}, {1 / 3.0, "1:3"}, {2, "2:1"}, {4, "4:1"},
               {0, "?"}};
  for (const auto& c : cases) EXPECT_EQ(ZoomText(c.scale), c.text) << c.scale;
}

TEST(StatusText, WithoutAPictureShowsHowToLoadOne) {
  StatusInfo info;
  EXPECT_EQ(StatusLineText(info), "Load a picture: File > Load Image... (Ctrl+O), or drop a photo here");
  // Without a picture the event takes the place of the hint, so a failed load is not hidden behind
  // it.
  info.event = "Can't load bitmap file";
  EXPECT_EQ(StatusLineText(info), "Can't load bitmap file");
}

TEST(StatusText, PictureSizePointerAndEvent) {
  StatusInfo info;
  info.picture = true;
  info.width = 640;
  info.height = 480;
  info.scale = 0.5;
  // With no pointer and no event, their parts vanish along with the spaces that would set them
  // apart.
  EXPECT_EQ(StatusLineText(info), "1:2  640 x 480");
  info.pointer = true;
  info.x = 12;
  // Zero is a real coordinate; the pointer flag, not the position, decides whether the pixel is
  // shown.
  info.y = 0;
  info.rgb[0] = 255;
  info.rgb[1] = 0;
  info.rgb[2] = 7;
  info.event = "Saved painting.png";
  EXPECT_EQ(StatusLineText(info), "1:2  640 x 480   Pixel 12, 0: RGB 255 0 7   Saved painting.png");
}

TEST(StatusText, RunEndings) {
  RunProgress p;
  // Layers count from 0 here and from 1 in the text, so layer 1 is shown as "layer 2 of 3".
  p.layer = 1;
  p.layers = 3;
  p.strokes = 3;
  EXPECT_EQ(RunEndedText(RunKind::kPaintly, false, p), "Painted 3 strokes");
  EXPECT_EQ(RunEndedText(RunKind::kPaintly, true, p), "Paintly stopped at layer 2 of 3");
  p.strokes = 1;
  EXPECT_EQ(RunEndedText(RunKind::kPaintly, false, p), "Painted 1 stroke");
  p.strokes = 1200;
  // The kind of run picks the noun, dabs or strokes. When stopped, this kind reports how many were
  // done and names no layer.
  EXPECT_EQ(RunEndedText(RunKind::kAutoPaint, false, p), "Painted 1200 dabs");
  EXPECT_EQ(RunEndedText(RunKind::kAutoPaint, true, p), "Painting stopped after 1200 dabs");
}

TEST(StatusText, VideoEnded) {
  EXPECT_EQ(VideoEndedText("video.mp4", false, 20, 20), "Painted video.mp4: 20 frames");
  // A finished video reports the frames painted, so a total of 0 does not matter.
  EXPECT_EQ(VideoEndedText("v.webm", false, 1, 0), "Painted v.webm: 1 frame");
  // The frame being painted when the user stopped, counted from 1.
  EXPECT_EQ(VideoEndedText("v.mp4", true, 5, 20), "Video stopped at frame 6 of 20");
  EXPECT_EQ(VideoEndedText("v.mp4", true, 0, 20), "Video stopped at frame 1 of 20");
  // All 20 frames are done, so 20 + 1 is held to the total.
  EXPECT_EQ(VideoEndedText("v.mp4", true, 20, 20), "Video stopped at frame 20 of 20");
  // With a total of 0 there is nothing to hold the number to: 3 + 1 gives 4, and the "of" part is
  // left out.
  EXPECT_EQ(VideoEndedText("v.mp4", true, 3, 0), "Video stopped at frame 4");
}

TEST(StatusText, LoadedNamesTheFileAndAnyWarning) {
  EXPECT_EQ(LoadedText("a.jpg", 4, 3, ""), "Loaded a.jpg, 4 x 3");
  // The warning follows as a sentence of its own; an empty one adds no full stop.
  EXPECT_EQ(LoadedText("a.jpg", 4, 3, "the file ends early"), "Loaded a.jpg, 4 x 3. the file ends early");
}

TEST(ResolveTypedPath, TakesWhatWasTypedExactly) {
  const struct {
    const char* typed;
    // Joined to a relative name with exactly one slash, whether or not the folder ends in one; "/"
    // gives "/a.bmp". An absolute path ignores it.
    const char* folder;
    // Spaces are kept as typed, and empty text stays empty instead of turning into the folder.
    const char* expected;
  } cases[] = {
      {"small.jpg", "/work/pics", "/work/pics/small.jpg"},
      {"small.jpg", "/work/pics/", "/work/pics/small.jpg"},
      {"/tmp/out dir/a b.png", "/work/pics", "/tmp/out dir/a b.png"},
      {"sub/x.bmp", "/work", "/work/sub/x.bmp"},
      {"~/x.bmp", "/work", "/home/me/x.bmp"},
      {"~", "/work", "/home/me"},
      {"~x.bmp", "/work", "/work/~x.bmp"},  // not the home folder: a name that starts with ~
      {"a.bmp", "/", "/a.bmp"},
      {"", "/work", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveTypedPath(c.typed, c.folder, "/home/me"), c.expected) << c.typed;
  // A home folder that ends in a slash must not produce a double one.
  EXPECT_EQ(ResolveTypedPath("~/x.bmp", "/work", "/home/me/"), "/home/me/x.bmp");
}
