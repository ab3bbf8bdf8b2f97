// ViewPort: the one place where window pixels and picture pixels meet. Both views show
// the same part of the picture: `left` and `top` name the picture pixel at the window's
// top-left corner (columns from the left, rows from the picture's top), and every window
// pixel stands for `zoom` x `zoom` picture pixels, of which it shows the top-left one.
// Window coordinates run down from the top edge; picture coordinates are RgbImage's
// (row 0 at the bottom), as the brushes use them. No toolkit, no OpenGL.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

struct PicturePoint {
  int x = 0, y = 0;
};

struct ViewPort {
  static constexpr int kMaxZoom = 8;

  int left = 0, top = 0;
  int zoom = 1;

  // The picture pixel shown at window pixel (ex, ey); may lie outside the picture.
  PicturePoint ToPicture(int ex, int ey, int pictureHeight) const {
    return {left + ex * zoom, pictureHeight - 1 - (top + ey * zoom)};
  }
  // The window pixel showing picture pixel (px, py) (floor division: left of or above the
  // window gives negative numbers).
  PicturePoint ToWindow(int px, int py, int pictureHeight) const {
    return {FloorDiv(px - left, zoom), FloorDiv(pictureHeight - 1 - py - top, zoom)};
  }
  // Columns and rows of the window that show picture pixels.
  int ShownColumns(int pictureWidth, int windowWidth) const {
    return std::clamp(CeilDiv(pictureWidth - left, zoom), 0, windowWidth);
  }
  int ShownRows(int pictureHeight, int windowHeight) const {
    return std::clamp(CeilDiv(pictureHeight - top, zoom), 0, windowHeight);
  }
  // Keeps the origin where the window still shows as much picture as it can.
  void Clamp(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight) {
    zoom = std::clamp(zoom, 1, kMaxZoom);
    left = std::clamp(left, 0, std::max(0, pictureWidth - windowWidth * zoom));
    top = std::clamp(top, 0, std::max(0, pictureHeight - windowHeight * zoom));
  }

  static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
  static int CeilDiv(int a, int b) { return a <= 0 ? 0 : (a + b - 1) / b; }
};

// The part of an RGB picture (RgbImage layout) a window shows at this view port, one
// sample a window pixel, in RgbImage layout itself (bottom row first), `columns` x `rows`
// (ShownColumns x ShownRows).
inline void SampleView(const uint8_t* rgb, int pictureWidth, int pictureHeight, const ViewPort& view, int windowWidth,
                       int windowHeight, std::vector<uint8_t>& out, int* columns, int* rows) {
  const int w = view.ShownColumns(pictureWidth, windowWidth), h = view.ShownRows(pictureHeight, windowHeight);
  out.resize(static_cast<size_t>(w) * h * 3);
  for (int row = 0; row < h; ++row) {
    const int ey = h - 1 - row;  // out's row 0 is the lowest window row shown
    uint8_t* dst = &out[static_cast<size_t>(row) * w * 3];
    for (int ex = 0; ex < w; ++ex) {
      const PicturePoint p = view.ToPicture(ex, ey, pictureHeight);
      const uint8_t* src = rgb + (static_cast<size_t>(p.y) * pictureWidth + p.x) * 3;
      std::copy(src, src + 3, dst + ex * 3);
    }
  }
  *columns = w;
  *rows = h;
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
