/*
 * Turns drawing calls into coloured vertices and draws them into an off-screen framebuffer with
 * fixed-function OpenGL. Points, discs and over-wide lines become triangles, other lines stay GL
 * lines; Reserve collects both in one array and flushes it when the kind changes or the array is
 * full. Whatever reads, overwrites or shows the pixels flushes first, so queued shapes land before
 * it. Colour travels in each vertex and may change within a batch, while the depth test and the
 * line width hold for a whole batch and flush it when they change.
 */
#include "canvas/GlCanvas.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
const char* GlErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM: return "invalid enum";
    case GL_INVALID_VALUE: return "invalid value";
    case GL_INVALID_OPERATION: return "invalid operation";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
    case GL_OUT_OF_MEMORY: return "out of memory";
    case GL_STACK_OVERFLOW: return "stack overflow";
    case GL_STACK_UNDERFLOW: return "stack underflow";
    default: return "unknown error";
  }
}
}  // namespace

// Binds the canvas framebuffer with the painting state (one unit per pixel, y up,
// 0.375 offset, source-alpha blending) and puts everything back when it goes.
class GlCanvas::Binding {
 public:
  explicit Binding(const GlCanvas& c) {
    // The attribute stacks do not hold framebuffer bindings, so both are kept by hand.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw_);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_);
    // GL_CURRENT_BIT is in the list because drawing with a colour array leaves the current colour
    // undefined.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_LINE_BIT |
                 GL_SCISSOR_BIT | GL_CURRENT_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT | GL_CLIENT_VERTEX_ARRAY_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, c.fbo_);
    glViewport(0, 0, c.width_, c.height_);
    // A scissor left on by the caller would clip glClear as well as the drawing.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CLIP_PLANE0);
    glDisable(GL_CLIP_PLANE1);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POINT_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With the test on, a shape at the same depth as what is already there is not drawn, so shapes
    // sharing one z do not blend over each other.
    glDepthFunc(GL_LESS);
    // The masks also govern glClear: ClearDepth needs the depth mask open, Fill the colour mask.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (c.depthTest_)
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Larger z is nearer: window depth is (1 - z) / 2, so z 0 gives 0.5 and z 0.5 gives 0.25.
    glOrtho(0, c.width_, 0, c.height_, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.375f, 0.375f, 0.0f);
  }
  ~Binding() {
    // Each matrix mode has its own stack, outside the attribute stacks, so the two are popped
    // separately.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopClientAttrib();
    glPopAttrib();
    // The constructor's GL_FRAMEBUFFER bind replaced both targets, and the caller may have had a
    // different framebuffer on each.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, read_);
  }
  Binding(const Binding&) = delete;
  Binding& operator=(const Binding&) = delete;

 private:
  GLint draw_ = 0, read_ = 0;
};

GlCanvas::~GlCanvas() {
  // The owning context may be gone at exit; deleting names in another context is harmless
  // only when one is current, so leave cleanup to Destroy().
}

int GlCanvas::MaxSide() {
  GLint rb = 0, vp[2] = {0, 0};
  GLint tex = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &tex);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, vp);
  // A side has to fit every limit, and either side may be the long one, so the smaller viewport
  // dimension counts.
  return std::min<int>(std::min(rb, tex), std::min(vp[0], vp[1]));
}

bool GlCanvas::Create(int w, int h, std::string* error) {
  Flush();
  Destroy();
  // Drops errors raised earlier, so that the glGetError after the set-up reports on this canvas
  // alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  const int maxSide = MaxSide();
  if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
    if (error)
      *error = "The canvas cannot hold a " + std::to_string(w) + " x " + std::to_string(h) +
               " picture (this OpenGL allows at most " + std::to_string(maxSide) + " pixels a side).";
    return false;
  }
  GLint draw = 0, read = 0, rb = 0, tex = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &rb);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex);
  glGenFramebuffers(1, &fbo_);
  glGenTextures(1, &colorTex_);
  glGenRenderbuffers(1, &depthRb_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // The colour is a texture so the painting can be put in with glTexSubImage2D, which
  // needs no picture-sized staging copy (glDrawPixels keeps one).
  glBindTexture(GL_TEXTURE_2D, colorTex_);
  // The default minifying filter expects mipmaps, and only level 0 is given storage.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, tex);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex_, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  // Read while the new framebuffer is still bound. Storage that cannot be had shows as a GL error,
  // an unusable pair of attachments as the status; either one fails the call.
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  const GLenum err = glGetError();
  glBindRenderbuffer(GL_RENDERBUFFER, rb);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
  if (status != GL_FRAMEBUFFER_COMPLETE || err != GL_NO_ERROR) {
    if (error) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "Could not create a %d x %d canvas (framebuffer status 0x%x, %s).", w, h,
                    status, err != GL_NO_ERROR ? GlErrorName(err) : "no error");
      *error = buf;
    }
    Destroy();
    return false;
  }
  // Set only on success, and before Fill, whose Binding takes the viewport and projection from
  // them.
  width_ = w;
  height_ = h;
  // Fresh storage has undefined contents.
  Fill(0, 0, 0);
  ClearDepth();
  return true;
}

// Queued vertices are dropped undrawn. Zeroed names make a second call harmless, and Create can
// use this on a half-made canvas. Colour, sizes and the depth test setting carry over to the next
// canvas.
void GlCanvas::Destroy() {
  vertices_.clear();
  batch_ = Batch::kNone;
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorTex_) glDeleteTextures(1, &colorTex_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  fbo_ = colorTex_ = depthRb_ = 0;
  width_ = height_ = 0;
}

void GlCanvas::Check(const char* where) {
  const GLenum e = glGetError();
  // Only the first error is kept until TakeError; later ones are drained unreported, so they
  // cannot be blamed on a later operation.
  if (e != GL_NO_ERROR && error_.empty()) error_ = std::string("OpenGL ") + GlErrorName(e) + " while " + where;
  while (glGetError() != GL_NO_ERROR) {
  }
}

std::string GlCanvas::TakeError() {
  std::string e;
  // The swap empties error_, which lets Check record again.
  e.swap(error_);
  return e;
}

void GlCanvas::Upload(const uint8_t* rgb) {
  if (!fbo_) return;
  Flush();
  {
    GLint tex = 0, unpackBuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &tex);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // With an unpack buffer bound, rgb would be taken as an offset into that buffer.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    // Rows are packed without padding: a 5 pixel row is 15 bytes, where the default alignment of 4
    // would step 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    glBindTexture(GL_TEXTURE_2D, tex);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpackBuffer);
    glPopClientAttrib();
  }
  Check("putting the painting on the canvas");
}

void GlCanvas::ReadBack(uint8_t* rgb) {
  if (!fbo_) return;
  Flush();
  {
    // The block ends before Check, so errors from putting the state back are caught too. Binding
    // also restores the pack settings changed below.
    Binding bind(*this);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  }
  Check("reading the canvas back");
}

void GlCanvas::Fill(uint8_t r, uint8_t g, uint8_t b) {
  if (!fbo_) return;
  Flush();
  {
    Binding bind(*this);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  Check("filling the canvas");
}

void GlCanvas::ClearDepth() {
  if (!fbo_) return;
  Flush();
  {
    Binding bind(*this);
    // 1.0 is the farthest depth, so under GL_LESS any z above -1 can be drawn after this, as far
    // as the 24 bits tell them apart.
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  Check("clearing the depth buffer");
}

void GlCanvas::SetDepthTest(bool on) {
  if (on == depthTest_) return;
  // Binding reads the flag when the batch is drawn, so shapes queued under the old setting must go
  // first.
  Flush();
  depthTest_ = on;
}

void GlCanvas::PresentTo(int windowW, int windowH) {
  if (!fbo_) return;
  Flush();
  GLint draw = 0, read = 0;
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
  glPushAttrib(GL_SCISSOR_BIT);
  // The scissor would clip the blit.
  glDisable(GL_SCISSOR_TEST);
  // Only the read side changes; the caller's draw framebuffer stays bound as the target.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  // Both rectangles are the same size, so nothing is scaled. Row 0 is at the bottom: a 400 row
  // picture in a 600 row window lands on rows 200 to 599. A 700 row picture starts at -100 and
  // loses its lowest 100 rows.
  glBlitFramebuffer(0, 0, width_, height_, 0, windowH - height_, width_, windowH - height_ + height_, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
  glPopAttrib();
  (void)windowW;
  Check("showing the canvas");
}

// No flush is needed, as queued vertices hold their own copy of the colour.
void GlCanvas::SetColor(const uint8_t rgba[4]) { std::copy(rgba, rgba + 4, color_); }

void GlCanvas::SetPointSize(float size) {
  // Aliased points are squares of the size rounded to a whole pixel, at least one.
  pointSize_ = std::max(1.0f, std::floor(size + 0.5f));
}

void GlCanvas::Point(float x, float y, float z) {
  // A quad covers exactly the pixels an aliased point of this size would: its edges sit
  // at .375 / .875, never on a pixel centre, and it has no size limit.
  const float h = pointSize_ * 0.5f;
  // Size 3 at x 10 spans 8.5 to 11.5, or 8.875 to 11.875 after the offset, which takes in the
  // centres of pixels 9, 10 and 11.
  const float xy[8] = {x - h, y - h, x + h, y - h, x + h, y + h, x - h, y + h};
  Quad(xy, z);
}

void GlCanvas::SetLineWidth(float width) {
  if (width == lineWidth_) return;
  // Flush reads the width when it draws, so queued lines need the old one; queued triangles
  // already have their size in their corners.
  if (batch_ == Batch::kLines) Flush();
  lineWidth_ = width;
}

void GlCanvas::Line(float x1, float y1, float z1, float x2, float y2, float z2) {
  const float w = std::max(1.0f, std::floor(lineWidth_ + 0.5f));
  // The limit can only be asked for with a context current. Where it is 1, the question is
  // repeated for each line.
  if (maxLineWidth_ <= 1.0f) {
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
    maxLineWidth_ = std::max(1.0f, range[1]);
  }
  if (w <= maxLineWidth_) {
    Emit(Batch::kLines, x1, y1, z1);
    Emit(Batch::kLines, x2, y2, z2);
    return;
  }
  // Wider than the driver draws: the same parallelogram an aliased wide line covers,
  // widened along the minor axis.
  const float h = w * 0.5f;
  const bool xMajor = std::fabs(x2 - x1) >= std::fabs(y2 - y1);
  // A line from (0, 0) to (10, 4) of width 8 is x-major and gets the corners (0, -4), (10, 0),
  // (10, 8) and (0, 4).
  const float ox = xMajor ? 0.0f : h, oy = xMajor ? h : 0.0f;
  const float xy[8] = {x1 - ox, y1 - oy, x2 - ox, y2 - oy, x2 + ox, y2 + oy, x1 + ox, y1 + oy};
  // Quad takes a single depth, so a wide line lies flat at the mean of its ends, while a GL line
  // interpolates.
  const float zm = 0.5f * (z1 + z2);
  Quad(xy, zm);
}

void GlCanvas::Disc(float cx, float cy, float z, const float* rimXY, int rimCount) {
  // One rim point makes no triangle, and for none the count below would wrap to a huge size.
  if (rimCount < 2) return;
  // Paintly sends hundreds of thousands of these: fill the triangles in place.
  Vertex* v = Reserve(Batch::kTriangles, 3 * static_cast<size_t>(rimCount - 1));
  // Nothing else may reserve until the loop is done, because growing the array can move it and
  // leave v dangling.
  const Vertex centre{cx, cy, z, {color_[0], color_[1], color_[2], color_[3]}};
  Vertex rim = centre;
  rim.x = cx + rimXY[0];
  rim.y = cy + rimXY[1];
  // The fan is not closed from the last rim point to the first; a full circle has to repeat its
  // first point. Five points give 4 triangles, 12 vertices.
  for (int i = 1; i < rimCount; ++i) {
    *v++ = centre;
    *v++ = rim;
    rim.x = cx + rimXY[2 * i];
    rim.y = cy + rimXY[2 * i + 1];
    *v++ = rim;
  }
}

void GlCanvas::Quad(const float* xy, float z) {
  // Both triangles share the edge 0-2, and OpenGL fills pixels on a shared edge once, so a
  // translucent quad shows no seam.
  static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
  for (int i : kOrder) Emit(Batch::kTriangles, xy[2 * i], xy[2 * i + 1], z);
}

void GlCanvas::Emit(Batch kind, float x, float y, float z) {
  *Reserve(kind, 1) = {x, y, z, {color_[0], color_[1], color_[2], color_[3]}};
}

GlCanvas::Vertex* GlCanvas::Reserve(Batch kind, size_t count) {
  // A bounded batch keeps memory flat for huge dabs and suits llvmpipe's binning. A
  // multiple of 6 so a batch only ever ends between whole triangles or lines.
  constexpr size_t kMaxBatch = 6 * 5461;
  // The size is tested before adding, so a large disc may run past the limit; the next call then
  // flushes.
  if (batch_ != kind || vertices_.size() >= kMaxBatch) {
    Flush();
    // Set after Flush, which still needs the old kind to choose lines or triangles.
    batch_ = kind;
  }
  const size_t at = vertices_.size();
  vertices_.resize(at + count);
  return &vertices_[at];
}

void GlCanvas::Flush() {
  // Without a framebuffer the queued shapes are discarded.
  if (vertices_.empty() || !fbo_) {
    vertices_.clear();
    return;
  }
  {
    Binding bind(*this);
    if (batch_ == Batch::kLines) glLineWidth(std::max(1.0f, std::floor(lineWidth_ + 0.5f)));
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    // An array left enabled by the caller would be read through the caller's pointer for all of
    // these vertices.
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    // With a buffer bound, the two pointers below would be taken as offsets into it.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &vertices_[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), vertices_[0].rgba);
    glDrawArrays(batch_ == Batch::kLines ? GL_LINES : GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
  }
  // Keeps the capacity, so the next batch need not grow the array again.
  vertices_.clear();
  Check("painting");
}
