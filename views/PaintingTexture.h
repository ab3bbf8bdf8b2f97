// PaintingTexture: shows part of an RGB painting (RgbImage layout, row 0 at the bottom)
// in the current OpenGL window. It keeps a texture of the part in view, at most the
// window's size, so any picture size works; Update sends only the rectangle that changed,
// and Draw puts the part at the window's top-left, one pixel per pixel. Zoomed out, the
// part is sampled as ViewPort says (one picture pixel a window pixel) and sent whole. Call with the
// owning window's context current; Reset when the context or the picture is new.
#pragma once

#include <vector>

#include "canvas/Canvas.h"

class PaintingTexture {
 public:
  // The part in view: columns from `left`, rows from `top` counted from the picture's top.
  struct View {
    int left = 0, top = 0;
    int width = 0, height = 0;  // the window's size
    int zoom = 1;               // picture pixels per window pixel along each axis
  };

  void Reset();
  // Brings the texture up to date for `view`; `changed` is in picture pixels.
  void Update(const uint8_t* rgb, int picW, int picH, const View& view, const PixelRect& changed);
  void Draw() const;

 private:
  void BindTexture();  // made at first use; current context
  void UpdateZoomed(const uint8_t* rgb, int picW, int picH, const View& view);

  unsigned texture_ = 0;
  int texW_ = 0, texH_ = 0;       // texture size (the part in view)
  int left_ = -1, bottom_ = -1;   // the part's lower-left corner in picture pixels
  int windowH_ = 0;
  int zoom_ = 1;
  std::vector<uint8_t> sampled_;
};
