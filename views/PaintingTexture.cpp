#include "views/PaintingTexture.h"

#include <GL/gl.h>

#include <algorithm>

void PaintingTexture::BindTexture() {
  // One texel a pixel: no filtering, no wrapping.
  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void PaintingTexture::Reset() {
  // The name may belong to a context that is gone; a new one is made at the next Update.
  texture_ = 0;
  texW_ = texH_ = 0;
  scaled_ = false;
  left_ = bottom_ = -1;
}

void PaintingTexture::Update(const uint8_t* rgb, int picW, int picH, const View& view, const PixelRect& changed) {
  if (!view.port.OneToOne()) {
    UpdateScaled(rgb, picW, picH, view, changed);
    return;
  }
  const int top = view.port.scrollY;
  const int w = std::max(0, std::min(picW - view.port.scrollX, view.width));
  const int h = std::max(0, std::min(picH - top, view.height));
  const int left = view.port.scrollX, bottom = picH - top - h;
  windowH_ = view.height;
  scaled_ = false;  // after window samples, left_ is -1: the whole part is sent
  if (w <= 0 || h <= 0 || !rgb) {
    texW_ = texH_ = 0;
    return;
  }
  PixelRect area = changed;
  if (!texture_ || w != texW_ || h != texH_ || left != left_ || bottom != bottom_) {
    BindTexture();
    if (w != texW_ || h != texH_) glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    texW_ = w;
    texH_ = h;
    left_ = left;
    bottom_ = bottom;
    area = {0, 0, picW, picH};
  }
  // Only the changed part that is in view.
  const int x0 = std::max(area.x0, left), x1 = std::min(area.x1, left + w);
  const int y0 = std::max(area.y0, bottom), y1 = std::min(area.y1, bottom + h);
  if (x0 >= x1 || y0 >= y1) return;
  glBindTexture(GL_TEXTURE_2D, texture_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, picW);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, x0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, y0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x0 - left, y0 - bottom, x1 - x0, y1 - y0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
}

void PaintingTexture::Draw() const {
  if (!texture_ || texW_ <= 0 || texH_ <= 0) return;
  // Window pixels, y up (the views' projection, without its 0.375 offset: a textured
  // quad on whole pixel edges maps each texel to one pixel).
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor3ub(255, 255, 255);
  const float x1 = static_cast<float>(texW_), y0 = static_cast<float>(windowH_ - texH_),
              y1 = static_cast<float>(windowH_);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, y0);
  glTexCoord2f(1, 0);
  glVertex2f(x1, y0);
  glTexCoord2f(1, 1);
  glVertex2f(x1, y1);
  glTexCoord2f(0, 1);
  glVertex2f(0, y1);
  glEnd();
  glPopAttrib();
  glPopMatrix();
}

void PaintingTexture::UpdateScaled(const uint8_t* rgb, int picW, int picH, const View& view,
                                   const PixelRect& changed) {
  windowH_ = view.height;
  left_ = bottom_ = -1;  // back at 1:1 the whole part is sent again
  const ViewPort& port = view.port;
  const int w = rgb ? port.ShownColumns(picW, view.width) : 0, h = rgb ? port.ShownRows(picH, view.height) : 0;
  if (w <= 0 || h <= 0) {
    texW_ = texH_ = 0;
    scaled_ = false;
    return;
  }
  const bool same = texture_ && scaled_ && w == texW_ && h == texH_ && picW == sampledW_ && picH == sampledH_ &&
                    port.scrollX == sampledPort_.scrollX && port.scrollY == sampledPort_.scrollY &&
                    port.num == sampledPort_.num && port.den == sampledPort_.den;
  // The window pixels to sample again: all of them for a new view, else those showing a
  // changed picture pixel (rows of the rectangle counted from the picture's top).
  int ex0 = 0, ey0 = 0, ex1 = w, ey1 = h;
  if (same) {
    if (changed.x0 >= changed.x1 || changed.y0 >= changed.y1) return;
    ex0 = std::max(0, port.FirstColumn(changed.x0));
    ex1 = std::min(w, port.FirstColumn(changed.x1));
    ey0 = std::max(0, port.FirstRow(picH - changed.y1));
    ey1 = std::min(h, port.FirstRow(picH - changed.y0));
    if (ex0 >= ex1 || ey0 >= ey1) return;
  }
  SampleWindowRect(rgb, picW, picH, port, ex0, ey0, ex1, ey1, sampled_);
  BindTexture();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (w != texW_ || h != texH_)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, w, h, 0, GL_RGB, GL_UNSIGNED_BYTE, sampled_.data());
  else  // texture row 0 is the lowest window row shown
    glTexSubImage2D(GL_TEXTURE_2D, 0, ex0, h - ey1, ex1 - ex0, ey1 - ey0, GL_RGB, GL_UNSIGNED_BYTE, sampled_.data());
  texW_ = w;
  texH_ = h;
  scaled_ = true;
  sampledPort_ = port;
  sampledW_ = picW;
  sampledH_ = picH;
}
