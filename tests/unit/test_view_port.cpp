// The one pointer-to-picture mapping of the two views at every zoom, zooming about a point
// and to fit, the sampling that must agree with the mapping, and the window layout for
// pictures that do and do not fit the screen or the views.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "views/ViewPort.h"

namespace {
// The expected picture point is written out by hand and not computed, so a fault in the mapping
// cannot hide in the table.
struct MappingCase {
  const char* what;
  ViewPort port;  // scrollX, scrollY, num, den
  int ex, ey;
  int px, py;  // picture coordinates, row 0 at the bottom
};

constexpr int kPictureHeight = 2000;

// The zoom num:den is window pixels to picture pixels: a column is (scrollX + ex) * den / num,
// rounded down, and rows go the same way from the top. For 99:500, 10 * 500 / 99 = 50.5 gives
// column 50. The row is then turned over, as in 1999 - 5.
const MappingCase kMappingCases[] = {
    {"window top-left is the picture's top row", {0, 0, 1, 1}, 0, 0, 0, kPictureHeight - 1},
    {"one row down is one picture row down", {0, 0, 1, 1}, 0, 1, 0, kPictureHeight - 2},
    {"the window's last row at 1:1", {0, 0, 1, 1}, 7, kPictureHeight - 1, 7, 0},
    {"scrolled right and down", {1200, 700, 1, 1}, 5, 9, 1205, kPictureHeight - 1 - 709},
    {"zoom 1:2 takes every second pixel", {0, 0, 1, 2}, 3, 4, 6, kPictureHeight - 1 - 8},
    {"zoom 1:8 scrolled", {2, 3, 1, 8}, 1, 1, 24, kPictureHeight - 1 - 32},
    {"zoom 1:1.5 skips every third pixel", {0, 0, 2, 3}, 3, 4, 4, kPictureHeight - 1 - 6},
    {"zoom 2:1 shows a pixel as a 2 x 2 square", {0, 0, 2, 1}, 5, 3, 2, kPictureHeight - 1 - 1},
    {"zoom 4:1 scrolled by part of a square", {6, 3, 4, 1}, 1, 0, 1, kPictureHeight - 1 - 0},
    {"a fitted zoom, 99:500", {0, 0, 99, 500}, 10, 1, 50, kPictureHeight - 1 - 5},
};

TEST(ViewPort, MapsWindowPixelsToPicturePixelsAndBack) {
  for (const MappingCase& c : kMappingCases) {
    SCOPED_TRACE(c.what);
    const PicturePoint p = c.port.ToPicture(c.ex, c.ey, kPictureHeight);
    EXPECT_EQ(p.x, c.px);
    EXPECT_EQ(p.y, c.py);
    // Back to the first window pixel that shows it: at or before (ex, ey), and it shows p.
    const PicturePoint back = c.port.ToWindow(p.x, p.y, kPictureHeight);
    EXPECT_LE(back.x, c.ex);
    EXPECT_LE(back.y, c.ey);
    // Several window pixels may show one picture pixel, so the way back need not return (ex, ey),
    // but it must land on a window pixel that shows the same point. At 2:1, window column 5 shows
    // pixel 2, whose first column is 4.
    const PicturePoint again = c.port.ToPicture(back.x, back.y, kPictureHeight);
    EXPECT_EQ(again.x, p.x);
    EXPECT_EQ(again.y, p.y);
    // One step up and to the left must show another column and row, or `back` was not the first.
    // At 4:1 with scrollY 3 the row here is -1 / 4, which has to round down to -1; cut off towards
    // zero, it would be row 0 again.
    const PicturePoint before = c.port.ToPicture(back.x - 1, back.y - 1, kPictureHeight);
    EXPECT_NE(before.x, p.x);
    EXPECT_NE(before.y, p.y);
  }
}

TEST(ViewPort, PixelsLeftOfOrAboveTheViewMapToNegativeWindowPixels) {
  const ViewPort port{25, 12, 1, 4};  // picture pixel (100, 48 from the top) at the corner
  const PicturePoint left = port.ToWindow(99, kPictureHeight - 1 - 48, kPictureHeight);
  EXPECT_EQ(left.x, 0);  // 99 is not shown at 1:4: the next shown column is 100
  // 96 is shown at 1:4, as 24 * 4, one step before the corner's 25 * 4. Unlike 99, it really lies
  // to the left of the view.
  const PicturePoint farLeft = port.ToWindow(96, kPictureHeight - 1 - 48, kPictureHeight);
  EXPECT_EQ(farLeft.x, -1);
  EXPECT_EQ(farLeft.y, 0);
  const PicturePoint above = port.ToWindow(100, kPictureHeight - 1 - 44, kPictureHeight);
  EXPECT_EQ(above.y, -1);
}

struct ClampCase {
  const char* what;
  ViewPort in;
  ViewPort out;
};

TEST(ViewPort, ClampKeepsTheViewInsideThePictureAndTheZoomWithinItsSteps) {
  // A 3000 x 2000 picture in 792 x 1160 views.
  const ClampCase cases[] = {
      {"inside stays", {100, 200, 1, 1}, {100, 200, 1, 1}},
      {"negative goes to the corner", {-5, -40, 1, 1}, {0, 0, 1, 1}},
      {"past the end stops at the last full view", {5000, 5000, 1, 1}, {3000 - 792, 2000 - 1160, 1, 1}},
      {"zoomed out, the whole height fits", {0, 300, 1, 2}, {0, 0, 1, 2}},
      {"zoomed out, width still scrolls", {5000, 0, 1, 2}, {1500 - 792, 0, 1, 2}},
      {"zoomed in 4:1, the picture is four times as large", {99999, 99999, 4, 1}, {12000 - 792, 8000 - 1160, 4, 1}},
      {"a zoom of nothing is the farthest out", {0, 0, 0, 1}, {0, 0, 1, 16}},
      {"past 1:16 is 1:16", {0, 0, 1, 50}, {0, 0, 1, 16}},
      {"past 8:1 is 8:1", {0, 0, 16, 1}, {0, 0, 8, 1}},
  };
  for (const ClampCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewPort port = c.in;
    // The farthest scroll is the scaled size less the view, so it depends on the zoom: at 1:2 the
    // picture is 1500 x 1000, leaving 1500 - 792 = 708 across and 0 down, as 1000 rows fit in
    // 1160.
    port.Clamp(3000, 2000, 792, 1160);
    EXPECT_EQ(port.scrollX, c.out.scrollX);
    EXPECT_EQ(port.scrollY, c.out.scrollY);
    EXPECT_EQ(port.num, c.out.num);
    EXPECT_EQ(port.den, c.out.den);
  }
}

TEST(ViewPort, StepsGoThroughTheZoomsBetweenThePowersOfTwo) {
  ViewPort port;
  std::vector<std::pair<int, int>> in, out;
  for (int i = 0; i < 6; ++i) {
    // NextStep only names the neighbouring zoom; SetZoom applies it. A new port starts at 1:1, so
    // the first step in is 2:1. The sixth step repeats 8:1, as there is nothing beyond it.
    port.SetZoom(port.NextStep(1));
    in.push_back({port.num, port.den});
  }
  EXPECT_EQ(in, (std::vector<std::pair<int, int>>{{2, 1}, {3, 1}, {4, 1}, {6, 1}, {8, 1}, {8, 1}}));
  port.SetZoom({1, 1});
  for (int i = 0; i < 4; ++i) {
    port.SetZoom(port.NextStep(-1));
    out.push_back({port.num, port.den});
  }
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{2, 3}, {1, 2}, {1, 3}, {1, 4}}));
  // From a fitted zoom between two steps, to the steps beside it.
  port.SetZoom({792, 4000});
  EXPECT_EQ(port.NextStep(1).den, 4);
  EXPECT_EQ(port.NextStep(-1).den, 6);
}

TEST(ViewPort, ZoomAboutAPointKeepsThatPointUnderIt) {
  // The picture point under the centre of window pixel (ex, ey) stays inside that window
  // pixel's footprint, zooming in and out, from any scroll position.
  const Zoom zooms[] = {{1, 8}, {1, 3}, {1, 2}, {2, 3}, {1, 1}, {2, 1}, {3, 1}, {8, 1}, {99, 500}};
  const int points[][2] = {{0, 0}, {1, 7}, {333, 120}, {791, 1159}};
  for (const Zoom& from : zooms)
    for (const Zoom& to : zooms)
      for (const auto& e : points) {
        ViewPort port{137, 41, from.num, from.den};
        // The point, twice over: 2 (scroll + e) + 1 in units of 1 / (2 num) picture pixels.
        const int64_t twiceX = 2 * (port.scrollX + e[0]) + 1, twiceY = 2 * (port.scrollY + e[1]) + 1;
        // The old zoom is kept because ZoomAbout overwrites the port, and the point is still
        // expressed in the old zoom's units.
        const int64_t n0 = port.num, d0 = port.den;
        const double x = static_cast<double>(twiceX) * d0 / (2 * n0), y = static_cast<double>(twiceY) * d0 / (2 * n0);
        port.ZoomAbout(to, e[0], e[1]);
        SCOPED_TRACE(testing::Message() << from.num << ":" << from.den << " to " << to.num << ":" << to.den << " at "
                                        << e[0] << "," << e[1]);
        // (s + e) den / num <= point < (s + e + 1) den / num, cross-multiplied.
        const auto inside = [&](int64_t scroll, int64_t ee, int64_t twice) {
          // Whole numbers keep the comparison exact at the borders, where a double could fall on
          // either side. Going from 1:1 to 2:1 at e = 0, the point is 137.5; scroll 275 covers
          // 137.5 up to 138 and passes, while 274 ends at 137.5 and fails.
          const int64_t lhs = twice * d0 * port.num;
          return 2 * n0 * (scroll + ee) * port.den <= lhs && lhs < 2 * n0 * (scroll + ee + 1) * port.den;
        };
        EXPECT_TRUE(inside(port.scrollX, e[0], twiceX));
        EXPECT_TRUE(inside(port.scrollY, e[1], twiceY));
        // Zoomed in from 1:1 or nearer, the pointer shows the very pixel it showed.
        if (from.num >= from.den && to.num >= to.den && to.num % to.den == 0) {
          EXPECT_EQ(port.Column(e[0]), static_cast<int>(x));
          EXPECT_EQ(port.RowFromTop(e[1]), static_cast<int>(y));
        }
      }
}

TEST(ViewPort, ZoomAtTheCornerKeepsTheCornerPixel) {
  ViewPort port{200, 120, 1, 1};
  // The scroll counts in window pixels, so it has to change with the zoom to keep the corner: 200
  // at 1:1 becomes 100 at 1:2 and then 800 at 4:1. There, columns 800 to 803 show pixel 200 and
  // column 804 shows 201.
  port.ZoomAtCorner({1, 2});
  EXPECT_EQ(port.Column(0), 200);
  EXPECT_EQ(port.RowFromTop(0), 120);
  port.ZoomAtCorner({4, 1});
  EXPECT_EQ(port.Column(0), 200);
  EXPECT_EQ(port.RowFromTop(0), 120);
  EXPECT_EQ(port.Column(3), 200);
  EXPECT_EQ(port.Column(4), 201);
  // Out through 1:1.5 to 1:2 and back in: the same corner.
  port = ViewPort{200, 120, 1, 1};
  // Column 200 is one of those left out at 2:3: scroll 133 starts at column 199 and scroll 134 at
  // 201. The trip must still end exactly on 200, so the rounding at this step may not add up over
  // the later ones.
  port.ZoomAtCorner({2, 3});
  port.ZoomAtCorner({1, 2});
  EXPECT_EQ(port.Column(0), 200);
  EXPECT_EQ(port.RowFromTop(0), 120);
  port.ZoomAtCorner({2, 3});
  port.ZoomAtCorner({1, 1});
  EXPECT_EQ(port.scrollX, 200);
  EXPECT_EQ(port.scrollY, 120);
}

TEST(ViewPort, FitIsTheLargestZoomThatShowsTheWholePicture) {
  struct Case {
    const char* what;
    int pw, ph, ww, wh;
    Zoom want;
  } const cases[] = {
      {"a 12-megapixel photo: the width decides", 4000, 3000, 792, 1159, {99, 500}},
      {"a tall picture: the height decides", 1000, 3000, 792, 1000, {1, 3}},
      {"a picture that fits exactly", 120, 90, 120, 90, {1, 1}},
      {"a small picture in a large window is zoomed in", 100, 50, 350, 400, {7, 2}},
      {"a tiny picture stops at 8:1", 10, 10, 800, 800, {8, 1}},
      {"a huge one stops at 1:16", 100000, 10, 100, 100, {1, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The smaller of the two ratios wins, in lowest terms. For the photo, 792 / 4000 = 0.198 is
    // below 1159 / 3000 = 0.386, and dividing by 8 gives 99:500. For the small picture, 350 / 100
    // = 3.5 is below 400 / 50 = 8, giving 7:2.
    const Zoom z = ViewPort::FitZoom(c.pw, c.ph, c.ww, c.wh);
    EXPECT_EQ(z.num, c.want.num);
    EXPECT_EQ(z.den, c.want.den);
    ViewPort port;
    port.SetZoom(z);
    // At the 1:16 bound the 100000-wide picture still measures 6250 pixels and cannot fit in 100,
    // so the checks for fitting are left out there.
    if (z.num * 16 > z.den) {  // within the bounds: the whole picture shows, and no more zoom would
      EXPECT_LE(port.ScaledWidth(c.pw), c.ww);
      EXPECT_LE(port.ScaledHeight(c.ph), c.wh);
      EXPECT_TRUE(port.ScaledWidth(c.pw) == c.ww || port.ScaledHeight(c.ph) == c.wh || z.num == 8 * z.den);
    }
  }
}

// Every pixel its own colour, so a sample from the wrong place shows.
std::vector<uint8_t> Distinct(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // Column and row are stored in a byte each, so colours stay distinct up to 256 x 256. The
      // picture used below is 37 x 29.
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x * 7 + y * 13);
    }
  return rgb;
}

TEST(SampleView, EveryWindowPixelShowsThePixelTheMappingNames) {
  const int w = 37, h = 29;
  const std::vector<uint8_t> rgb = Distinct(w, h);
  const ViewPort ports[] = {{0, 0, 1, 1}, {5, 3, 1, 1}, {0, 0, 1, 2}, {1, 0, 1, 3}, {0, 0, 1, 8},
                            {2, 1, 2, 3}, {0, 0, 2, 1}, {7, 5, 4, 1}, {3, 2, 7, 10}};
  for (const ViewPort& port : ports) {
    SCOPED_TRACE(testing::Message() << "scroll " << port.scrollX << "," << port.scrollY << " zoom " << port.num << ":"
                                    << port.den);
    std::vector<uint8_t> out;
    int columns = 0, rows = 0;
    SampleView(rgb.data(), w, h, port, 10, 6, out, &columns, &rows);
    EXPECT_EQ(columns, port.ShownColumns(w, 10));
    EXPECT_EQ(rows, port.ShownRows(h, 6));
    ASSERT_EQ(out.size(), static_cast<size_t>(columns) * rows * 3);
    for (int ey = 0; ey < rows; ++ey)
      for (int ex = 0; ex < columns; ++ex) {
        const PicturePoint p = port.ToPicture(ex, ey, h);
        // Asserted before indexing: the counts SampleView returns must not include window pixels
        // that map outside the picture.
        ASSERT_TRUE(p.x >= 0 && p.x < w && p.y >= 0 && p.y < h);
        const uint8_t* want = &rgb[(static_cast<size_t>(p.y) * w + p.x) * 3];
        // The sampled rows start at the bottom like the picture's, while ey counts from the top.
        // With 6 rows, window row 0 is stored as row 5.
        const uint8_t* got = &out[(static_cast<size_t>(rows - 1 - ey) * columns + ex) * 3];
        ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2]) << "at window " << ex << "," << ey;
      }
    // A part of the window sampled alone is that part of the whole.
    if (columns < 3 || rows < 3) continue;
    std::vector<uint8_t> part;
    // The right and bottom limits are not included, so this takes the window less a border of one
    // pixel: columns - 2 by rows - 2. That is why views under 3 pixels on a side are skipped.
    SampleWindowRect(rgb.data(), w, h, port, 1, 1, columns - 1, rows - 1, part);
    for (int ey = 1; ey < rows - 1; ++ey)
      for (int ex = 1; ex < columns - 1; ++ex) {
        const uint8_t* whole = &out[(static_cast<size_t>(rows - 1 - ey) * columns + ex) * 3];
        // The part has its own origin: its top row is window row 1. With 6 rows the part has 4,
        // and ey = 1 is found at row 6 - 2 - 1 = 3, its last stored one.
        const uint8_t* got = &part[(static_cast<size_t>(rows - 2 - ey) * (columns - 2) + ex - 1) * 3];
        ASSERT_TRUE(got[0] == whole[0] && got[1] == whole[1] && got[2] == whole[2]) << "at window " << ex << "," << ey;
      }
  }
}

TEST(SampleView, ShowsOnlyWhatIsLeftOfThePicture) {
  const ViewPort port{30, 20, 1, 4};
  EXPECT_EQ(port.ShownColumns(130, 10), 3);  // columns 120, 124 and 128
  EXPECT_EQ(port.ShownRows(89, 6), 3);       // rows 80, 84 and 88
  // The view starts past the picture's 37 columns, and the count must be 0, not -3.
  EXPECT_EQ((ViewPort{40, 0, 1, 1}).ShownColumns(37, 10), 0);
  EXPECT_EQ((ViewPort{70, 0, 2, 1}).ShownColumns(37, 10), 4);  // columns 35 and 36, two each
}

TEST(PlaceViews, ScrollbarsOnlyWhenThePictureAtItsZoomDoesNotFit) {
  struct Case {
    const char* what;
    int w, h, sw, sh;
    ViewPlacement want;
  } const cases[] = {
      {"a picture that fits: views of half the width each", 240, 90, 120, 90, {120, 90, false}},
      {"a window made larger: views grow, grey around the picture", 1000, 700, 120, 90, {500, 700, false}},
      {"a window made smaller than the picture: bars", 200, 80, 120, 90, {92, 64, true}},
      {"one pixel too high is enough for bars", 240, 89, 120, 90, {112, 73, true}},
      {"zoomed out, the same window needs no bars", 200, 80, 60, 45, {100, 80, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The two views share one vertical bar, so its width is taken off before halving: (200 - 16) /
    // 2 = 92, and the height is 80 - 16 = 64. Being too large in one direction costs room in both,
    // as 240 x 89 shows with views of 112 x 73.
    const ViewPlacement p = PlaceViews(c.w, c.h, c.sw, c.sh, 16);
    EXPECT_EQ(p.viewWidth, c.want.viewWidth);
    EXPECT_EQ(p.viewHeight, c.want.viewHeight);
    EXPECT_EQ(p.scrollbars, c.want.scrollbars);
  }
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
    // With bars, a view can be at most (1600 - 15) / 2 = 792 wide, and the window is 2 * 792 + 15
    // = 1599. The window is 25 higher than the views without bars and 40 with them, the bar's 15
    // being the difference, so 1175 rows just fit and 1176 do not.
    const ViewLayout l = LayoutFor(c.w, c.h, 1600, 1200, bar);
    EXPECT_EQ(l.viewWidth, c.want.viewWidth);
    EXPECT_EQ(l.viewHeight, c.want.viewHeight);
    EXPECT_EQ(l.scrollbars, c.want.scrollbars);
    EXPECT_EQ(l.windowWidth, c.want.windowWidth);
    EXPECT_EQ(l.windowHeight, c.want.windowHeight);
    // Checked apart from the table, so a new case with a wrong expected size still fails if the
    // window would leave the work area.
    EXPECT_LE(l.windowWidth, 1600);
    EXPECT_LE(l.windowHeight, 1200);
  }
}
}  // namespace
