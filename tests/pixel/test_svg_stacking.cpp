// The SVG stacks two overlapping strokes as the canvas does: the one the depth test
// leaves on top in the raster comes last in the SVG, for depths far apart, equal, and
// so close that the canvas's stored depth cannot tell them apart.
#include <cmath>
#include <string>

#include "paint/Disc.h"
#include "export/SvgPainting.h"
#include "tests/pixel/CanvasFixture.h"

namespace {

class SvgStacking : public CanvasFixture {};

TEST_F(SvgStacking, TheStrokeOnTopInTheRasterComesLast) {
  const float z = 0.3f;
  const struct {
    float first, second;  // depths of the stroke drawn first and of the one drawn second
  } cases[] = {
      {0.2f, 0.7f}, {0.7f, 0.2f}, {0.5f, 0.5f}, {0.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f},
      {z, std::nextafter(z, 1.0f)}, {std::nextafter(z, 1.0f), z},
      {z, std::nextafter(std::nextafter(std::nextafter(z, 1.0f), 1.0f), 1.0f)},
      {0.5f, 0.5f + 1.0f / 32768}, {0.5f + 1.0f / 32768, 0.5f},
  };
  Load(SolidPicture(9, 9, {255, 255, 255}));
  const uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  for (const auto& c : cases) {
    canvas.Fill(255, 255, 255);
    canvas.SetDepthTest(true);
    canvas.ClearDepth();
    canvas.SetColor(red);
    DrawCircle(canvas, 4, 4, c.first, 3);
    canvas.SetColor(blue);
    DrawCircle(canvas, 4, 4, c.second, 3);
    canvas.SetDepthTest(false);
    const Rgb centre = At(Pixels(), 4, 4);
    ASSERT_TRUE(centre == (Rgb{255, 0, 0}) || centre == (Rgb{0, 0, 255}));
    const bool redOnTop = centre[0] == 255;

    SvgPainting svg(9, 9);
    PaintlyStroke s;
    s.shape = StrokeShape::kDiscs;
    s.radius = 3;
    s.xy = {4, 4};
    std::copy(red, red + 4, s.rgba);
    s.z = c.first;
    svg.Add(s);
    std::copy(blue, blue + 4, s.rgba);
    s.z = c.second;
    svg.Add(s);
    const std::string text = svg.Text();
    const bool redLast = text.find("#ff0000") > text.find("#0000ff");
    EXPECT_EQ(redLast, redOnTop) << "depths " << c.first << " then " << c.second;
  }
}

}  // namespace
