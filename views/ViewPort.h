// ViewPort: the one place where window pixels and picture pixels meet. Both views show
// the same part of the picture. The zoom is a ratio: `num` window pixels span `den`
// picture pixels along each axis (1/2 zoomed out, 2/1 zoomed in, any ratio for "Fit to
// Window"). The picture scaled by that ratio is scrolled: window pixel (ex, ey) is pixel
// (scrollX + ex, scrollY + ey) of the scaled picture, and shows the picture pixel at the
// top-left of its footprint, so zoomed in every picture pixel is a square of window
// pixels and zoomed out a window pixel stands for a block. Window coordinates run down
// from the top edge; picture coordinates are RgbImage's (row 0 at the bottom), as the
// brushes use them. Integer arithmetic only, so the views and the pointer always agree.
// No toolkit, no OpenGL.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

struct PicturePoint {
  int x = 0, y = 0;
};

struct Zoom {
  int num = 1, den = 1;  // window pixels : picture pixels
};

// The steps "Zoom In" and "Zoom Out" go through, from farthest out to nearest in; they
// are also the zoom's bounds.
inline const std::vector<Zoom>& ZoomSteps() {
  static const std::vector<Zoom> steps = {{1, 16}, {1, 12}, {1, 8}, {1, 6}, {1, 4}, {1, 3}, {1, 2}, {2, 3},
                                          {1, 1},  {2, 1},  {3, 1}, {4, 1}, {6, 1}, {8, 1}};
  return steps;
}

struct ViewPort {
  int scrollX = 0, scrollY = 0;
  int num = 1, den = 1;

  bool OneToOne() const { return num == den; }
  // Window pixels a picture pixel spans (below 1 when zoomed out).
  double Scale() const { return static_cast<double>(num) / den; }

  // The picture column shown at window column ex, and the picture row counted from the top
  // at window row ey; either may lie outside the picture.
  int Column(int ex) const { return static_cast<int>(FloorDiv((int64_t{scrollX} + ex) * den, num)); }
  int RowFromTop(int ey) const { return static_cast<int>(FloorDiv((int64_t{scrollY} + ey) * den, num)); }
  // The first window column (row) that shows picture column (row from the top) p or one
  // after it: window columns [FirstColumn(a), FirstColumn(b)) show columns [a, b).
  int FirstColumn(int p) const { return static_cast<int>(CeilDiv(int64_t{p} * num, den) - scrollX); }
  int FirstRow(int p) const { return static_cast<int>(CeilDiv(int64_t{p} * num, den) - scrollY); }

  // The picture pixel shown at window pixel (ex, ey); may lie outside the picture.
  PicturePoint ToPicture(int ex, int ey, int pictureHeight) const {
    return {Column(ex), pictureHeight - 1 - RowFromTop(ey)};
  }
  // The first window pixel showing picture pixel (px, py), or the next one shown (left of
  // or above the window gives negative numbers).
  PicturePoint ToWindow(int px, int py, int pictureHeight) const {
    return {FirstColumn(px), FirstRow(pictureHeight - 1 - py)};
  }
  // A length in window pixels as picture pixels.
  double ToPictureLength(double windowLength) const { return windowLength * den / num; }

  // The scaled picture's size in window pixels.
  int ScaledWidth(int pictureWidth) const { return static_cast<int>(CeilDiv(int64_t{pictureWidth} * num, den)); }
  int ScaledHeight(int pictureHeight) const { return static_cast<int>(CeilDiv(int64_t{pictureHeight} * num, den)); }
  // Columns and rows of the window that show picture pixels.
  int ShownColumns(int pictureWidth, int windowWidth) const {
    return std::clamp(ScaledWidth(pictureWidth) - scrollX, 0, windowWidth);
  }
  int ShownRows(int pictureHeight, int windowHeight) const {
    return std::clamp(ScaledHeight(pictureHeight) - scrollY, 0, windowHeight);
  }

  // Keeps the zoom within ZoomSteps and the scroll where the window still shows as much
  // picture as it can.
  void Clamp(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    const Zoom lo = ZoomSteps().front(), hi = ZoomSteps().back();
    if (num <= 0 || den <= 0 || Less({num, den}, lo)) SetZoom(lo);
    if (Less(hi, {num, den})) SetZoom(hi);
    scrollX = std::clamp(scrollX, 0, std::max(0, ScaledWidth(pictureWidth) - windowWidth));
    scrollY = std::clamp(scrollY, 0, std::max(0, ScaledHeight(pictureHeight) - windowHeight));
  }

  void SetZoom(Zoom z) {
    const int g = std::gcd(z.num, z.den);
    num = z.num / g;
    den = z.den / g;
  }
  // A new zoom about window pixel (ex, ey): the picture point under that pixel's centre
  // stays within it (call Clamp after; at the picture's edges it wins).
  void ZoomAbout(Zoom z, int ex, int ey) {
    const int64_t oldNum = num, oldDen = den;
    SetZoom(z);
    // The centre (s + e + 1/2) / oldScale, scaled anew and floored: all in integers.
    const auto keep = [&](int scroll, int e) {
      const int64_t twice = 2 * (int64_t{scroll} + e) + 1;
      return static_cast<int>(FloorDiv(twice * oldDen * num, 2 * oldNum * den) - e);
    };
    scrollX = keep(scrollX, ex);
    scrollY = keep(scrollY, ey);
  }
  // The zoom about the window's top-left corner: the picture point at that corner stays
  // there, to the nearest window pixel (so steps out and back in return where they were).
  void ZoomAtCorner(Zoom z) {
    const int64_t oldNum = num, oldDen = den;
    SetZoom(z);
    const auto keep = [&](int scroll) {
      return static_cast<int>(FloorDiv(2 * int64_t{scroll} * oldDen * num + oldNum * den, 2 * oldNum * den));
    };
    scrollX = keep(scrollX);
    scrollY = keep(scrollY);
  }

  // The next step nearer in (direction > 0) or farther out from the current zoom, or the
  // current zoom at the end of the steps.
  Zoom NextStep(int direction) const {
    const std::vector<Zoom>& steps = ZoomSteps();
    const Zoom now{num, den};
    if (direction > 0) {
      for (const Zoom& z : steps)
        if (Less(now, z)) return z;
    } else {
      for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        if (Less(*it, now)) return *it;
    }
    return now;
  }

  // The largest zoom (within the steps' bounds) at which a picture fits a window.
  static Zoom FitZoom(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    Zoom z{1, 1};
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) return z;
    // The smaller of windowWidth / pictureWidth and windowHeight / pictureHeight.
    if (int64_t{windowWidth} * pictureHeight <= int64_t{windowHeight} * pictureWidth)
      z = {windowWidth, pictureWidth};
    else
      z = {windowHeight, pictureHeight};
    const Zoom lo = ZoomSteps().front(), hi = ZoomSteps().back();
    if (Less(z, lo)) return lo;
    if (Less(hi, z)) return hi;
    const int g = std::gcd(z.num, z.den);
    return {z.num / g, z.den / g};
  }

  static bool Less(Zoom a, Zoom b) { return int64_t{a.num} * b.den < int64_t{b.num} * a.den; }
  static int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  static int64_t CeilDiv(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }
};

// Window pixels [ex0, ex1) x [ey0, ey1) of a view of an RGB picture (RgbImage layout), one
// sample a window pixel, into `out` in RgbImage layout itself (the lowest window row
// first). Every pixel of the rectangle must show the picture (within ShownColumns x
// ShownRows).
inline void SampleWindowRect(const uint8_t* rgb, int pictureWidth, int pictureHeight, const ViewPort& view, int ex0,
                             int ey0, int ex1, int ey1, std::vector<uint8_t>& out) {
  const int w = std::max(0, ex1 - ex0), h = std::max(0, ey1 - ey0);
  out.resize(static_cast<size_t>(w) * h * 3);
  // Where each column reads from, once; rows that show the same picture row (zoomed in)
  // are copies of the row before.
  std::vector<size_t> offset(static_cast<size_t>(w));
  for (int i = 0; i < w; ++i) offset[static_cast<size_t>(i)] = static_cast<size_t>(view.Column(ex0 + i)) * 3;
  int previousY = -1;
  for (int row = 0; row < h; ++row) {
    const int ey = ey1 - 1 - row;
    const int y = pictureHeight - 1 - view.RowFromTop(ey);
    uint8_t* dst = &out[static_cast<size_t>(row) * w * 3];
    if (y == previousY) {
      std::copy(dst - static_cast<size_t>(w) * 3, dst, dst);
      continue;
    }
    previousY = y;
    const uint8_t* src = rgb + static_cast<size_t>(y) * pictureWidth * 3;
    for (int i = 0; i < w; ++i) {
      const uint8_t* from = src + offset[i];
      uint8_t* to = dst + i * 3;
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
    }
  }
}

// The part of an RGB picture a window shows at this view port: SampleWindowRect of all
// the window pixels that show the picture, `columns` x `rows` (ShownColumns x ShownRows).
inline void SampleView(const uint8_t* rgb, int pictureWidth, int pictureHeight, const ViewPort& view, int windowWidth,
                       int windowHeight, std::vector<uint8_t>& out, int* columns, int* rows) {
  *columns = view.ShownColumns(pictureWidth, windowWidth);
  *rows = view.ShownRows(pictureHeight, windowHeight);
  SampleWindowRect(rgb, pictureWidth, pictureHeight, view, 0, 0, *columns, *rows, out);
}

// The main window for a picture: its two views side by side under the 25-pixel menu bar.
// A picture that fits the work area gets views of its own size and no scrollbars; one that
// does not gets the largest views the work area allows, with scrollbars `scrollbar` wide.
struct ViewLayout {
  int viewWidth = 0, viewHeight = 0;
  bool scrollbars = false;
  int windowWidth = 0, windowHeight = 0;
};

inline ViewLayout LayoutFor(int pictureWidth, int pictureHeight, int workWidth, int workHeight, int scrollbar) {
  constexpr int kMenu = 25;
  ViewLayout l;
  if (2 * pictureWidth <= workWidth && pictureHeight + kMenu <= workHeight) {
    l.viewWidth = pictureWidth;
    l.viewHeight = pictureHeight;
  } else {
    l.scrollbars = true;
    l.viewWidth = std::max(1, std::min(pictureWidth, (workWidth - scrollbar) / 2));
    l.viewHeight = std::max(1, std::min(pictureHeight, workHeight - kMenu - scrollbar));
  }
  l.windowWidth = 2 * l.viewWidth + (l.scrollbars ? scrollbar : 0);
  l.windowHeight = l.viewHeight + kMenu + (l.scrollbars ? scrollbar : 0);
  return l;
}

// Where the two views and the scrollbars go in an area of w x h window pixels for a
// picture that is scaledWidth x scaledHeight window pixels at the current zoom: side by
// side and as large as the area allows, with both scrollbars (`scrollbar` wide, right and
// below) when the picture does not fit the views without them.
struct ViewPlacement {
  int viewWidth = 0, viewHeight = 0;
  bool scrollbars = false;
};

inline ViewPlacement PlaceViews(int w, int h, int scaledWidth, int scaledHeight, int scrollbar) {
  ViewPlacement p;
  p.viewWidth = std::max(1, w / 2);
  p.viewHeight = std::max(1, h);
  if (scaledWidth <= p.viewWidth && scaledHeight <= p.viewHeight) return p;
  p.scrollbars = true;
  p.viewWidth = std::max(1, (w - scrollbar) / 2);
  p.viewHeight = std::max(1, h - scrollbar);
  return p;
}
