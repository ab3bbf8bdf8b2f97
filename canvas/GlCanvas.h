// GlCanvas: the painting canvas as an OpenGL framebuffer object of the picture's size.
// RGBA8 colour (a texture) and 24-bit depth, one unit per pixel, y up, modelview offset
// by 0.375, blending with source alpha. Brushes and Paintly draw into it through
// PaintSurface; Upload/ReadBack move the document's painting (RgbImage layout) in and
// out; PresentTo copies it into the current window's back buffer with the picture's top
// row at the top. Needs a current OpenGL 3.0+ (or ARB_framebuffer_object) context for
// every call; each call binds the framebuffer itself and restores the caller's binding
// and state, so the window's own drawing and the canvas never disturb each other.
// Primitives are batched into vertex arrays and sent on Flush or any state change, in
// order, so the pixels are those of drawing them one by one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "paint/PaintSurface.h"

class GlCanvas : public PaintSurface {
 public:
  GlCanvas() = default;
  ~GlCanvas() override;
  GlCanvas(const GlCanvas&) = delete;
  GlCanvas& operator=(const GlCanvas&) = delete;

  // Largest side the driver's framebuffer can hold (renderbuffer, texture and viewport limits).
  static int MaxSide();
  // (Re)creates the framebuffer for a w x h picture, filled with black. On failure the
  // canvas is left without a framebuffer and *error says why.
  bool Create(int w, int h, std::string* error);
  // Drops the framebuffer; call with the owning context current.
  void Destroy();
  bool valid() const { return fbo_ != 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  void Upload(const uint8_t* rgb);   // the whole painting into the framebuffer
  void ReadBack(uint8_t* rgb);       // the framebuffer into the painting
  void Fill(uint8_t r, uint8_t g, uint8_t b);
  void ClearDepth();
  void SetDepthTest(bool on);

  // Copies the canvas into the bound draw framebuffer of a windowW x windowH window,
  // anchored top-left (the picture's top row at the window's top edge).
  void PresentTo(int windowW, int windowH);

  // The first OpenGL error or framebuffer failure seen since the last call, or "".
  std::string TakeError();

  // PaintSurface
  void SetColor(const uint8_t rgba[4]) override;
  void SetPointSize(float size) override;
  void Point(float x, float y, float z) override;
  void SetLineWidth(float width) override;
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override;
  void Disc(float cx, float cy, float z, const float* rimXY, int rimCount) override;
  void Flush() override;

 private:
  struct Vertex {
    float x, y, z;
    uint8_t rgba[4];
  };
  enum class Batch { kNone, kTriangles, kLines };

  class Binding;  // binds the framebuffer and painting state for one operation

  void Emit(Batch kind, float x, float y, float z);
  Vertex* Reserve(Batch kind, size_t count);  // room for count vertices at the batch's end
  void Quad(const float* xy, float z);  // four corners, counter-clockwise
  void Check(const char* where);

  unsigned fbo_ = 0, colorTex_ = 0, depthRb_ = 0;
  int width_ = 0, height_ = 0;
  bool depthTest_ = false;
  std::string error_;
  float maxLineWidth_ = 1.0f;
  float pointSize_ = 1.0f;
  float lineWidth_ = 1.0f;
  uint8_t color_[4] = {0, 0, 0, 255};
  Batch batch_ = Batch::kNone;
  std::vector<Vertex> vertices_;
};
