// PaintingTexture: shows part of an RGB painting (RgbImage layout, row 0 at the bottom)
// in the current OpenGL window. It keeps a texture of the part in view, at most the
// window's size, so any picture size works, and Draw puts it at the window's top-left,
// one texel a window pixel. At 1:1 the texture holds the picture's pixels; at any other
// zoom it holds the window's pixels as the ViewPort samples them (squares zoomed in,
// every n-th pixel zoomed out), so the canvas shows exactly what the pointer mapping
// names. Update sends only the rectangle that changed while the view stays. Call with
// the owning window's context current; Reset when the context or the picture is new.
#pragma once

#include <vector>

#include "canvas/Canvas.h"
#include "views/ViewPort.h"

class PaintingTexture {
 public:
  struct View {
    ViewPort port;
    int width = 0, height = 0;  // the window's size
  };

  void Reset();
  // Brings the texture up to date for `view`; `changed` is in picture pixels.
  void Update(const uint8_t* rgb, int picW, int picH, const View& view, const PixelRect& changed);
  void Draw() const;

 private:
  void BindTexture();  // made at first use; current context
  void UpdateScaled(const uint8_t* rgb, int picW, int picH, const View& view, const PixelRect& changed);

  unsigned texture_ = 0;
  int texW_ = 0, texH_ = 0;       // texture size (the part in view)
  int left_ = -1, bottom_ = -1;   // 1:1: the part's lower-left corner in picture pixels
  int windowH_ = 0;
  // Not at 1:1: the view and picture size the texture was sampled for.
  bool scaled_ = false;
  ViewPort sampledPort_;
  int sampledW_ = 0, sampledH_ = 0;
  std::vector<uint8_t> sampled_;
};
