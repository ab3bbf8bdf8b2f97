// The one pointer-to-picture mapping of the two views, the zoomed-out sampling that must
// agree with it, and the window layout for pictures that do and do not fit the screen.
#include <gtest/gtest.h>

#include <vector>

#include "views/ViewPort.h"

namespace {
struct MappingCase {
  const char* what;
  ViewPort port;
  int ex, ey;
  int px, py;  // picture coordinates, row 0 at the bottom
};

constexpr int kPictureHeight = 2000;

const MappingCase kMappingCases[] = {
    {"window top-left is the picture's top row", {0, 0, 1}, 0, 0, 0, kPictureHeight - 1},
    {"one row down is one picture row down", {0, 0, 1}, 0, 1, 0, kPictureHeight - 2},
    {"the window's last row at 1:1", {0, 0, 1}, 7, kPictureHeight - 1, 7, 0},
    {"scrolled right and down", {1200, 700, 1}, 5, 9, 1205, kPictureHeight - 1 - 709},
    {"zoom 1:2 takes every second pixel", {0, 0, 2}, 3, 4, 6, kPictureHeight - 1 - 8},
    {"zoom 1:8 scrolled", {16, 24, 8}, 1, 1, 24, kPictureHeight - 1 - 32},
};

TEST(ViewPort, MapsWindowPixelsToPicturePixelsAndBack) {
  for (const MappingCase& c : kMappingCases) {
    SCOPED_TRACE(c.what);
    const PicturePoint p = c.port.ToPicture(c.ex, c.ey, kPictureHeight);
    EXPECT_EQ(p.x, c.px);
    EXPECT_EQ(p.y, c.py);
    const PicturePoint back = c.port.ToWindow(p.x, p.y, kPictureHeight);
    EXPECT_EQ(back.x, c.ex);
    EXPECT_EQ(back.y, c.ey);
  }
}

TEST(ViewPort, PixelsLeftOfOrAboveTheViewMapToNegativeWindowPixels) {
  const ViewPort port{100, 50, 4};
  const PicturePoint left = port.ToWindow(99, kPictureHeight - 1 - 50, kPictureHeight);
  EXPECT_EQ(left.x, -1);
  EXPECT_EQ(left.y, 0);
  const PicturePoint above = port.ToWindow(100, kPictureHeight - 50, kPictureHeight);
  EXPECT_EQ(above.x, 0);
  EXPECT_EQ(above.y, -1);
}

struct ClampCase {
  const char* what;
  ViewPort in;
  ViewPort out;
};

TEST(ViewPort, ClampKeepsTheViewInsideThePicture) {
  // A 3000 x 2000 picture in 792 x 1160 views.
  const ClampCase cases[] = {
      {"inside stays", {100, 200, 1}, {100, 200, 1}},
      {"negative goes to the corner", {-5, -40, 1}, {0, 0, 1}},
      {"past the end stops at the last full view", {5000, 5000, 1}, {3000 - 792, 2000 - 1160, 1}},
      {"zoomed out, the whole height fits", {0, 300, 2}, {0, 0, 2}},
      {"zoomed out, width still scrolls", {5000, 0, 2}, {3000 - 1584, 0, 2}},
      {"zoom below 1:1 is 1:1", {0, 0, 0}, {0, 0, 1}},
      {"zoom past 1:8 is 1:8", {0, 0, 16}, {0, 0, 8}},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewPort port = c.in;
    port.Clamp(3000, 2000, 792, 1160);
    EXPECT_EQ(port.left, c.out.left);
    EXPECT_EQ(port.top, c.out.top);
    EXPECT_EQ(port.zoom, c.out.zoom);
  }
}

// Every pixel its own colour, so a sample from the wrong place shows.
std::vector<uint8_t> Distinct(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x * 7 + y * 13);
    }
  return rgb;
}

TEST(SampleView, EveryWindowPixelShowsThePixelTheMappingNames) {
  const int w = 37, h = 29;
  const std::vector<uint8_t> rgb = Distinct(w, h);
  const ViewPort ports[] = {{0, 0, 1}, {5, 3, 1}, {0, 0, 2}, {3, 1, 3}, {0, 0, 8}};
  for (const ViewPort& port : ports) {
    SCOPED_TRACE(testing::Message() << "left " << port.left << " top " << port.top << " zoom " << port.zoom);
    std::vector<uint8_t> out;
    int columns = 0, rows = 0;
    SampleView(rgb.data(), w, h, port, 10, 6, out, &columns, &rows);
    EXPECT_EQ(columns, port.ShownColumns(w, 10));
    EXPECT_EQ(rows, port.ShownRows(h, 6));
    ASSERT_EQ(out.size(), static_cast<size_t>(columns) * rows * 3);
    for (int ey = 0; ey < rows; ++ey)
      for (int ex = 0; ex < columns; ++ex) {
        const PicturePoint p = port.ToPicture(ex, ey, h);
        const uint8_t* want = &rgb[(static_cast<size_t>(p.y) * w + p.x) * 3];
        const uint8_t* got = &out[(static_cast<size_t>(rows - 1 - ey) * columns + ex) * 3];
        ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << "at window " << ex << "," << ey;
      }
  }
}

TEST(SampleView, ShowsOnlyWhatIsLeftOfThePicture) {
  const ViewPort port{30, 20, 4};
  EXPECT_EQ(port.ShownColumns(37, 10), 2);  // columns 30 and 34
  EXPECT_EQ(port.ShownRows(29, 6), 3);      // rows 20, 24 and 28
  EXPECT_EQ((ViewPort{40, 0, 1}).ShownColumns(37, 10), 0);
}

struct LayoutCase {
  const char* what;
  int w, h;
  ViewLayout want;
};

TEST(LayoutFor, PicturesThatFitKeepTheirSizeLargerOnesFillTheWorkArea) {
  const int bar = 15;
  const LayoutCase cases[] = {
      {"a small picture", 120, 90, {120, 90, false, 240, 115}},
      {"exactly the work area", 800, 1175, {800, 1175, false, 1600, 1200}},
      {"one pixel too wide", 801, 100, {792, 100, true, 1599, 140}},
      {"one pixel too high", 100, 1176, {100, 1160, true, 215, 1200}},
      {"a 3000 x 2000 photo", 3000, 2000, {792, 1160, true, 1599, 1200}},
      {"a 1024 x 768 photo", 1024, 768, {792, 768, true, 1599, 808}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ViewLayout l = LayoutFor(c.w, c.h, 1600, 1200, bar);
    EXPECT_EQ(l.viewWidth, c.want.viewWidth);
    EXPECT_EQ(l.viewHeight, c.want.viewHeight);
    EXPECT_EQ(l.scrollbars, c.want.scrollbars);
    EXPECT_EQ(l.windowWidth, c.want.windowWidth);
    EXPECT_EQ(l.windowHeight, c.want.windowHeight);
    EXPECT_LE(l.windowWidth, 1600);
    EXPECT_LE(l.windowHeight, 1200);
  }
}
}  // namespace
