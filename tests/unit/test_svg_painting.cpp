// The SVG text of a painting built from hand-made stroke records: the elements, where
// the coordinates land, colours and opacity, the groups and stacking, and the file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "export/SvgPainting.h"
#include "tests/common/DocumentTestHelpers.h"

namespace {

namespace fs = std::filesystem;

PaintlyStroke Stroke(StrokeShape shape, std::vector<float> xy, float radius = 2, int layer = 0,
                     std::vector<uint8_t> rgba = {0x12, 0xab, 0x0f, 255}, float z = 0.5f) {
  PaintlyStroke s;
  s.shape = shape;
  s.xy = std::move(xy);
  s.radius = radius;
  s.width = 2 * radius;
  s.layer = layer;
  s.z = z;
  for (int i = 0; i < 4; ++i) s.rgba[i] = rgba[i];
  return s;
}

// The element lines (those of shapes, not the document's frame).
std::vector<std::string> Shapes(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("<path", 0) == 0 || line.rfind("<circle", 0) == 0 || line.rfind("<line", 0) == 0)
      out.push_back(line);
  return out;
}

TEST(SvgPainting, SmallPaintingAsText) {
  // 6 x 5: the flip (h - y) and the 0.375 offset show in every coordinate.
  SvgPainting svg(6, 5);
  svg.Add(Stroke(StrokeShape::kDiscs, {1, 1, 3, 1, 3, 1, 3, 4}, 1.5f, 1, {255, 0, 128, 178}));
  svg.Add(Stroke(StrokeShape::kDiscs, {0, 0}));
  svg.Add(Stroke(StrokeShape::kLine, {0, 0, 5, 4}, 1.2f, 2));
  EXPECT_EQ(svg.Text(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"5\" viewBox=\"0 0 6 5\">\n"
            "<rect width=\"6\" height=\"5\" fill=\"#ffffff\"/>\n"
            "<g id=\"layer0\" fill=\"none\" stroke-width=\"4\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
            "<circle cx=\"0.4\" cy=\"4.6\" r=\"2\" fill=\"#12ab0f\"/>\n"
            "</g>\n"
            "<g id=\"layer1\" fill=\"none\" stroke-width=\"3\" stroke-linecap=\"round\" stroke-linejoin=\"round\""
            " fill-opacity=\"0.698\" stroke-opacity=\"0.698\">\n"
            "<path stroke=\"#ff0080\" d=\"M1.4 3.6l2 0 0-3\"/>\n"
            "</g>\n"
            "<g id=\"layer2\" fill=\"none\" stroke-width=\"2.4\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
            "<line x1=\"0.4\" y1=\"4.6\" x2=\"5.4\" y2=\"0.6\" stroke=\"#12ab0f\" stroke-width=\"2\""
            " stroke-linecap=\"butt\"/>\n"
            "</g>\n"
            "</svg>\n");
  EXPECT_EQ(svg.StrokesPerLayer(), (std::vector<long>{1, 1, 1}));
}

TEST(SvgPainting, CoordinatesLandWhereTheRasterFillsTheDisc) {
  // Picture (x, y) is window (x + 0.375, y + 0.375) with y up; SVG y = h - window y.
  struct Case {
    float x, y;
    const char* expected;
  };
  const Case cases[] = {
      {0, 0, "cx=\"0.4\" cy=\"9.6\""},         // bottom-left pixel, near the bottom edge in SVG
      {19, 9, "cx=\"19.4\" cy=\"0.6\""},       // top-right pixel
      {2.5f, 1.25f, "cx=\"2.9\" cy=\"8.4\""},  // 2.875 and 8.375 round half up
      {-1, 12, "cx=\"-0.6\" cy=\"-2.4\""},     // outside the picture, signs kept
      {7.02f, 3.96f, "cx=\"7.4\" cy=\"5.7\""},
  };
  for (const Case& c : cases) {
    SvgPainting svg(20, 10);
    svg.Add(Stroke(StrokeShape::kDiscs, {c.x, c.y}));
    const std::vector<std::string> shapes = Shapes(svg.Text());
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NE(shapes[0].find(c.expected), std::string::npos) << c.x << ", " << c.y << ": " << shapes[0];
  }
}

TEST(SvgPainting, ElementForEachKindOfStroke) {
  struct Case {
    const char* name;
    PaintlyStroke stroke;
    const char* expected;
  };
  const Case cases[] = {
      {"one-disc chain", Stroke(StrokeShape::kDiscs, {3, 3}), "<circle cx=\"3.4\" cy=\"6.6\" r=\"2\""},
      {"chain whose centres round together",
       Stroke(StrokeShape::kDiscs, {3, 3, 3.01f, 3.02f, 3.03f, 2.99f}), "<circle cx=\"3.4\" cy=\"6.6\""},
      {"B-spline trail", Stroke(StrokeShape::kDiscs, {1, 1, 1.5f, 1.2f, 2.1f, 1.3f}),
       "<path stroke=\"#12ab0f\" d=\"M1.4 8.6l0.5-0.2 0.6-0.1"},
      {"odd radius", Stroke(StrokeShape::kDiscs, {3, 3}, 0.75f), "r=\"0.8\""},
      {"line of width 2.4 drawn 2 wide", Stroke(StrokeShape::kLine, {1, 2, 8, 2}, 1.2f),
       "stroke-width=\"2\" stroke-linecap=\"butt\""},
      {"line of width 3.5 drawn 4 wide", Stroke(StrokeShape::kLine, {1, 2, 8, 2}, 1.75f),
       "stroke-width=\"4\" stroke-linecap=\"butt\""},
      {"thin line drawn 1 wide", Stroke(StrokeShape::kLine, {1, 2, 8, 2}, 0.2f), "stroke-width=\"1\""},
  };
  for (const Case& c : cases) {
    SvgPainting svg(10, 10);
    svg.Add(c.stroke);
    const std::vector<std::string> shapes = Shapes(svg.Text());
    ASSERT_EQ(shapes.size(), 1u) << c.name;
    EXPECT_NE(shapes[0].find(c.expected), std::string::npos) << c.name << ": " << shapes[0];
  }
}

TEST(SvgPainting, RecordsThatCannotBeShownAreLeftOut) {
  SvgPainting svg(10, 10);
  svg.Add(Stroke(StrokeShape::kDiscs, {}));
  svg.Add(Stroke(StrokeShape::kLine, {1, 2, 3}));
  svg.Add(Stroke(StrokeShape::kDiscs, {1, 2, NAN, 4}));
  svg.Add(Stroke(StrokeShape::kDiscs, {1, 2, INFINITY, 4}));
  EXPECT_EQ(svg.strokes(), 0);
  EXPECT_TRUE(Shapes(svg.Text()).empty());
  // Far outside the picture is still a number the text can hold.
  svg.Add(Stroke(StrokeShape::kDiscs, {3e38f, -3e38f}));
  EXPECT_EQ(svg.strokes(), 1);
  EXPECT_NE(svg.Text().find("cx=\"20000000\" cy=\"20000000\""), std::string::npos);
}

TEST(SvgPainting, OpacityIsSaidOnlyBelowOne) {
  struct Case {
    std::vector<uint8_t> alphas;  // one stroke each, in one layer
    const char* group;            // expected on the <g>, or "" for none
    std::vector<const char*> shapes;
  };
  const Case cases[] = {
      {{255, 255}, "", {"", ""}},
      {{128, 128}, " fill-opacity=\"0.502\" stroke-opacity=\"0.502\"", {"", ""}},
      {{0}, " fill-opacity=\"0.0\" stroke-opacity=\"0.0\"", {""}},
      // Mixed opacities (not from one run): each shape says its own.
      {{255, 51}, "", {"", " stroke-opacity=\"0.2\""}},
  };
  for (const Case& c : cases) {
    SvgPainting svg(10, 10);
    for (size_t i = 0; i < c.alphas.size(); ++i)
      svg.Add(Stroke(StrokeShape::kDiscs, {1, 1, 4, 4}, 2, 0, {9, 9, 9, c.alphas[i]},
                     0.1f * static_cast<float>(i + 1)));
    const std::string text = svg.Text();
    const size_t g = text.find("<g ");
    const std::string groupLine = text.substr(g, text.find('\n', g) - g);
    const std::string expectedGroup =
        std::string("<g id=\"layer0\" fill=\"none\" stroke-width=\"4\" stroke-linecap=\"round\" "
                    "stroke-linejoin=\"round\"") + c.group + ">";
    EXPECT_EQ(groupLine, expectedGroup);
    const std::vector<std::string> shapes = Shapes(text);
    ASSERT_EQ(shapes.size(), c.shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i)
      EXPECT_EQ(shapes[i], std::string("<path stroke=\"#090909\"") + c.shapes[i] + " d=\"M1.4 8.6l3-3\"/>");
  }
}

TEST(SvgPainting, LayersComeCoarseToFineAndStackByDepthWithin) {
  // Strokes told out of layer order; colours name them (red byte = the name).
  SvgPainting svg(10, 10);
  const struct {
    uint8_t name;
    int layer;
    float z;
  } strokes[] = {{1, 1, 0.2f}, {2, 0, 0.9f}, {3, 1, 0.9f}, {4, 0, 0.1f}, {5, 1, 0.2f}, {6, 1, 0.5f}};
  for (const auto& s : strokes)
    svg.Add(Stroke(StrokeShape::kDiscs, {2, 2}, 2, s.layer, {s.name, 0, 0, 255}, s.z));
  std::string names;
  for (const std::string& shape : Shapes(svg.Text())) names += shape.substr(shape.find("#") + 2, 1);
  // Layer 0: far (z 0.1) then near (0.9). Layer 1: the two at 0.2 with the later first
  // (the depth test keeps the first drawn on top), then 0.5, then 0.9.
  EXPECT_EQ(names, "42" "5163");
  EXPECT_EQ(svg.StrokesPerLayer(), (std::vector<long>{2, 4}));
}

// Enough strokes and points to fill several of the records' chunks, with moves of every
// size (one to five bytes packed, signs both ways, points that round together), read
// back against the text worked out here from the floats.
TEST(SvgPainting, ManyLongStrokesComeBackExactly) {
  const int h = 1000;
  SvgPainting svg(1000, h);
  uint32_t state = 7;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const float steps[] = {0.0f, 0.01f, 0.3f, 6.0f, -6.0f, 900.0f, -2500.0f, 1e6f, -3e7f};
  std::vector<std::string> expected;
  for (int k = 0; k < 5000; ++k) {
    std::vector<float> xy;
    float x = static_cast<float>(next() % 1000), y = static_cast<float>(next() % 1000);
    for (int i = 0; i < 30; ++i) {
      xy.push_back(x), xy.push_back(y);
      x += steps[next() % 9], y += steps[next() % 9];
    }
    xy.push_back(x + 1), xy.push_back(y);  // never a single disc
    svg.Add(Stroke(StrokeShape::kDiscs, xy));
    std::string d;
    long lastX = 0, lastY = 0;
    for (size_t i = 0; i < xy.size(); i += 2) {
      // Tenths, held within +-2e8 (far past any picture).
      auto tenths = [](double v) { return std::lround(std::clamp(std::floor(v * 10.0 + 0.5), -2e8, 2e8)); };
      const long tx = tenths(xy[i] + 0.375f), ty = tenths(h - static_cast<double>(xy[i + 1] + 0.375f));
      if (i > 0 && tx == lastX && ty == lastY) continue;
      const long vx = i == 0 ? tx : tx - lastX, vy = i == 0 ? ty : ty - lastY;
      for (long v : {vx, vy}) {
        if (!d.empty() && d.back() != 'l' && v >= 0) d += ' ';
        if (v < 0) d += '-';
        d += std::to_string(std::labs(v) / 10);
        if (std::labs(v) % 10) d += "." + std::to_string(std::labs(v) % 10);
      }
      if (i == 0) d += 'l';
      lastX = tx, lastY = ty;
    }
    expected.push_back("<path stroke=\"#12ab0f\" d=\"M" + d + "\"/>");
  }
  const std::vector<std::string> shapes = Shapes(svg.Text());
  ASSERT_EQ(shapes.size(), expected.size());
  // One depth: the first drawn comes last.
  for (size_t i = 0; i < shapes.size(); ++i) ASSERT_EQ(shapes[i], expected[expected.size() - 1 - i]) << i;
}

class SvgSave : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fs::path(::testing::TempDir()) / "svgXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir = templ;
    svg.Add(Stroke(StrokeShape::kDiscs, {1, 1, 4, 4}));
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir;
  SvgPainting svg{10, 10};
};

TEST_F(SvgSave, ReplacesTheFileWholeKeepingItsModeAndLink) {
  const fs::path target = dir / "painting.svg", link = dir / "link.svg";
  { std::ofstream(target) << "old"; }
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  fs::create_symlink(target, link);
  std::string reason;
  ASSERT_TRUE(svg.Save(link.string(), &reason)) << reason;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(target.string()), svg.Text());
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);  // no temporary left
}

TEST_F(SvgSave, FailureNamesThePathAndLeavesNothing) {
  const std::string cases[] = {(dir / "missing" / "painting.svg").string(), dir.string()};
  for (const std::string& path : cases) {
    std::string reason;
    EXPECT_FALSE(svg.Save(path, &reason)) << path;
    EXPECT_NE(reason.find(path), std::string::npos) << reason;
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
