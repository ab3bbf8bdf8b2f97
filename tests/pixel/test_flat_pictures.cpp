// Flat areas of a photo (a black background, a grey wall) have no gradient direction and
// no pointer motion in the automatic pass. Every brush, direction mode and Paintly stroke
// must still paint them: the tests look for the canvas's white left where the photo is not white.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "brushes/AutoPaint.h"
#include "brushes/BrushKind.h"
#include "brushes/DirectionMode.h"
#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

// A black background with a small orange block: flat almost everywhere.
RgbImage BlackWithABlock() {
  RgbImage img(48, 40, 0);
  for (int y = 14; y < 22; ++y)
    for (int x = 18; x < 28; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = 230, p[1] = 120, p[2] = 30;
    }
  return img;
}

struct FlatPicture {
  const char* name;
  RgbImage (*make)();
};
const FlatPicture kPictures[] = {
    {"black with a block", BlackWithABlock},
    {"uniform grey", [] { return SolidPicture(40, 30, {90, 90, 90}); }},
};

const char* const kBrushNames[6] = {"Points", "Lines", "Circles", "Scattered Points", "Scattered Lines",
                                    "Scattered Circles"};
const char* const kModeNames[3] = {"slider", "gradient", "brush direction"};

class FlatPictureTest : public CanvasFixture {
 protected:
  // Where the painting still shows the canvas's white but the photo is not white.
  std::vector<std::string> Holes(const RgbImage& painting, const RgbImage& photo, size_t shown = 5) {
    std::vector<std::string> holes;
    for (int y = 0; y < photo.height; ++y)
      for (int x = 0; x < photo.width; ++x)
        if (At(painting, x, y) == Rgb{255, 255, 255} && At(photo, x, y) != Rgb{255, 255, 255}) {
          if (holes.size() < shown) holes.push_back(std::to_string(x) + "," + std::to_string(y));
          else if (holes.size() == shown) holes.push_back("...");
        }
    return holes;
  }
  static std::string Join(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += s + " ";
    return out;
  }
};

// The automatic pass on a white canvas with a grid dense enough, and sizes steady enough,
// that the dabs around a pixel cover it: a hole means dabs that paint nothing or miss their
// own pixel.
TEST_F(FlatPictureTest, AutomaticPassLeavesNoHoleWithAnyBrushOrDirection) {
  for (const FlatPicture& picture : kPictures) {
    const RgbImage photo = picture.make();
    Load(photo);
    settings.spacingX = settings.spacingY = 1;
    settings.size = 10;
    settings.sizeRandom = 0;
    settings.SetLineAngle(0);
    for (int brush = 0; brush < 6; ++brush)
      for (int mode = 0; mode < 3; ++mode)
        for (int clip : {0, 1}) {
          settings.strokeDirection = static_cast<DirectionMode>(mode);
          settings.edgeClipping = clip;
          brushes.Select(static_cast<BrushKind>(brush));
          canvas.Fill(255, 255, 255);
          SeedRandom(17);
          AutoPaint(document, brushes, canvas);
          EXPECT_EQ(Join(Holes(Pixels(), photo)), "")
              << picture.name << ", " << kBrushNames[brush] << ", " << kModeNames[mode] << ", clipping " << clip;
        }
  }
}

// A slanted slider angle must be what the automatic pass uses in "Brush Direction" mode:
// a lone dab on a flat picture is the same segment in both modes.
TEST_F(FlatPictureTest, BrushDirectionWithoutMotionDrawsTheSliderSegment) {
  const RgbImage photo = SolidPicture(40, 40, {90, 90, 90});
  Load(photo);
  settings.size = 16;
  settings.edgeClipping = 0;
  settings.SetLineAngle(45);
  for (int brush : {1, 4}) {
    RgbImage byMode[2];
    for (int i = 0; i < 2; ++i) {
      settings.strokeDirection = i == 0 ? DirectionMode::Slider : DirectionMode::BrushDirection;
      brushes.Select(static_cast<BrushKind>(brush));
      canvas.Fill(255, 255, 255);
      SeedRandom(3);
      brushes.Current().BrushBegin(canvas, 20, 20, 20, 20);
      byMode[i] = Pixels();
    }
    EXPECT_EQ(byMode[1].pixels, byMode[0].pixels) << kBrushNames[brush];
    int painted = 0;
    for (size_t i = 0; i < byMode[1].pixels.size(); i += 3) painted += byMode[1].pixels[i] == 90;
    EXPECT_GE(painted, 10) << kBrushNames[brush];
  }
}

PaintlyParams WithStroke(int strokeType) {
  PaintlyParams s;
  ApplyStyle(s, PaintlyStyle::Velmorant);
  s.strokeType = static_cast<StrokeKind>(strokeType);
  s.PrepareForRun();
  return s;
}

// A dark portrait: a face and hair on a pure black background, as a photo clips it.
RgbImage Portrait() {
  RgbImage img(160, 120, 0);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const double fx = (x - 80) / 26.0, fy = (y - 55) / 36.0, hx = (x - 80) / 30.0, hy = (y - 85) / 14.0;
      uint8_t* p = img.at(x, y);
      if (hx * hx + hy * hy < 1) p[0] = 64, p[1] = 32, p[2] = 16;
      else if (fx * fx + fy * fy < 1) p[0] = static_cast<uint8_t>(200 + y / 4), p[1] = 160, p[2] = 128;
    }
  return img;
}

// Paintly starts from white. The last column and row belong to no cell and stay white
// where no stroke reaches them; every other pixel must be painted. "Line Brush" strokes
// are 0.8 radius long in cells one radius wide, so thin gaps between them are its nature;
// a missing stroke leaves a patch.
TEST_F(FlatPictureTest, PaintlyLeavesNoHoleWithAnyStroke) {
  const struct {
    const char* name;
    int type;
    int widestGap;  // side of the largest all-white square allowed inside the cells
  } strokes[] = {{"curve", 0, 0}, {"B-spline", 1, 0}, {"circle", 2, 0}, {"clip line", 3, 0}, {"line", 4, 2}};
  const FlatPicture pictures[] = {kPictures[0], kPictures[1], {"portrait", Portrait}};
  for (const FlatPicture& picture : pictures) {
    const RgbImage photo = picture.make();
    Load(photo);
    const int w = photo.width, h = photo.height;
    for (const auto& stroke : strokes) {
      SeedRandom(11);
      PaintlyEngine engine;
      ASSERT_TRUE(engine.Run(document, WithStroke(stroke.type), canvas));
      auto white = [&](int x, int y) {
        const uint8_t* p = &document.painting[(static_cast<size_t>(y) * w + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
      };
      // Side of the largest all-white square ending at each pixel, inside the cells.
      std::vector<int> square(static_cast<size_t>(w) * h, 0);
      int widest = 0;
      for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
          if (!white(x, y)) continue;
          const size_t i = static_cast<size_t>(y) * w + x;
          const int below = y > 0 ? square[i - w] : 0, left = x > 0 ? square[i - 1] : 0;
          const int diagonal = x > 0 && y > 0 ? square[i - w - 1] : 0;
          square[i] = 1 + std::min({below, left, diagonal});
          widest = std::max(widest, square[i]);
        }
      EXPECT_LE(widest, stroke.widestGap) << picture.name << ", " << stroke.name;
      std::printf("[ info     ] %-18s %-9s widest white square %d\n", picture.name, stroke.name, widest);
    }
    canvas.Destroy();
  }
}

}  // namespace
