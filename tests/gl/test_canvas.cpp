/*
 * Checks an OpenGL canvas by painting on it and comparing the pixels read back with known bytes,
 * computed squares or a second rendering. A test makes the canvas first, then sets colour and
 * sizes, which hold for the primitives drawn after them, and reads the result through Pixels().
 * ImmediateMode is the reference for batched drawing: it sends the same scene vertex by vertex to
 * a framebuffer of its own. The last tests go past the driver's limits on line width and picture
 * size.
 */
#include <GL/gl.h>

#include "tests/gl/GlFixture.h"

namespace {

class CanvasTest : public GlFixture {
 protected:
  // A failed ASSERT here leaves only this helper; the calling test runs on with the canvas unmade.
  void MakeCanvas(int w, int h) {
    std::string error;
    ASSERT_TRUE(canvas.Create(w, h, &error)) << error;
  }
};

TEST_F(CanvasTest, UploadAndReadBackKeepEveryByteAndRowOrder) {
  // A row is 21 bytes; at GL's default alignment of 4 it would be stepped as 24, and the rows
  // after the first would shift.
  const RgbImage picture = CoordinatePicture(7, 5);  // odd width: rows not 4-byte aligned
  MakeCanvas(7, 5);
  canvas.Upload(picture.pixels.data());
  EXPECT_EQ(Pixels().pixels, picture.pixels);
}

TEST_F(CanvasTest, NewCanvasIsBlackAndFillPaintsEveryPixel) {
  MakeCanvas(6, 4);
  EXPECT_EQ(Pixels().pixels, RgbImage(6, 4, 0).pixels);
  canvas.Fill(255, 255, 255);
  EXPECT_EQ(Pixels().pixels, RgbImage(6, 4, 255).pixels);
}

TEST_F(CanvasTest, PointIsASquareOfItsSizeAroundTheTarget) {
  MakeCanvas(40, 40);
  const uint8_t red[4] = {255, 0, 0, 255};
  for (int size : {1, 2, 5, 10}) {
    canvas.Fill(0, 0, 0);
    canvas.SetColor(red);
    canvas.SetPointSize(static_cast<float>(size));
    canvas.Point(20, 20, 0);
    const RgbImage img = Pixels();
    // An aliased point of even size s covers x - s/2 .. x + s/2 - 1, of odd size x - (s-1)/2 .. x + (s-1)/2.
    const int lo = 20 - size / 2, hi = lo + size - 1;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // Size 5 gives 18..22 and size 10 gives 15..24. Pixels outside are checked too, so a
        // square one pixel too big fails.
        const bool inside = x >= lo && x <= hi && y >= lo && y <= hi;
        EXPECT_EQ(At(img, x, y)[0], inside ? 255 : 0) << "size " << size << " at " << x << "," << y;
      }
  }
}

// Draws `scene` in plain immediate mode into a framebuffer of its own, with the
// canvas's projection, offset and blending, and returns the pixels.
template <class Scene>
RgbImage ImmediateMode(int w, int h, Scene scene) {
  GLuint fbo = 0, rb[2] = {0, 0};
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(2, rb);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[0]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb[0]);
  glBindRenderbuffer(GL_RENDERBUFFER, rb[1]);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb[1]);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, w, 0, h, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Integer vertices would lie on pixel corners, where rounding decides the pixel; the shift puts
  // (3, 5) at (3.375, 5.375), inside pixel (3, 5).
  glTranslatef(0.375f, 0.375f, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  scene();
  RgbImage out(w, h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, out.pixels.data());
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(2, rb);
  return out;
}

TEST_F(CanvasTest, BatchedPrimitivesGiveThePixelsOfImmediateMode) {
  const int w = 64, h = 48;
  MakeCanvas(w, h);
  const uint8_t c1[4] = {200, 40, 10, 255}, c2[4] = {10, 90, 250, 128};
  const float rim[] = {9, 0, 0, 9, -9, 0, 0, -9, 9, 0};
  canvas.SetColor(c1);
  canvas.SetLineWidth(3);
  canvas.Line(3, 5, 0, 50, 30, 0);
  canvas.SetColor(c2);
  canvas.SetLineWidth(1);
  canvas.Line(60, 2, 0, 10, 40, 0);
  canvas.SetPointSize(6);
  canvas.Point(30, 30, 0);
  canvas.SetPointSize(5);
  canvas.Point(8, 40, 0);
  canvas.SetColor(c1);
  canvas.Disc(20, 20, 0, rim, 5);
  const RgbImage batched = Pixels();

  // The order must match the canvas calls above, since the lines cross and the second is
  // translucent: red there becomes about 10 * 0.5 + 200 * 0.5 = 105, but would be 200 if the
  // opaque line came last.
  const RgbImage immediate = ImmediateMode(w, h, [&] {
    glLineWidth(3);
    glColor4ubv(c1);
    glBegin(GL_LINES);
    glVertex2d(3, 5);
    glVertex2d(50, 30);
    glEnd();
    glLineWidth(1);
    glColor4ubv(c2);
    glBegin(GL_LINES);
    glVertex2d(60, 2);
    glVertex2d(10, 40);
    glEnd();
    glPointSize(6);
    glBegin(GL_POINTS);
    glVertex2d(30, 30);
    glEnd();
    glPointSize(5);
    glBegin(GL_POINTS);
    glVertex2d(8, 40);
    glEnd();
    glColor4ubv(c1);
    glPushMatrix();
    glTranslatef(20, 20, 0);
    glBegin(GL_TRIANGLE_FAN);
    glVertex3f(0, 0, 0);
    // The fifth rim point repeats the first, which closes the fan.
    for (int i = 0; i < 5; ++i) glVertex3f(rim[2 * i], rim[2 * i + 1], 0);
    glEnd();
    glPopMatrix();
  });
  int differing = 0;
  // Counts channel bytes, not pixels, and allows no rounding difference.
  for (size_t i = 0; i < batched.pixels.size(); ++i) differing += batched.pixels[i] != immediate.pixels[i];
  EXPECT_EQ(differing, 0);
}

TEST_F(CanvasTest, WideLinesBeyondTheDriverLimitAreStillDrawn) {
  MakeCanvas(600, 600);
  const uint8_t white[4] = {255, 255, 255, 255};
  canvas.SetColor(white);
  canvas.SetLineWidth(400);  // beyond llvmpipe's 255
  canvas.Line(100, 300, 0, 500, 300, 0);
  const RgbImage img = Pixels();
  EXPECT_EQ(At(img, 300, 300)[0], 255);
  // A width cut to 255 would reach only 127 either side, about rows 173 to 427, and miss both this
  // row and 495.
  EXPECT_EQ(At(img, 300, 110)[0], 255);   // 190 below the centre line: inside the 400-wide band
  EXPECT_EQ(At(img, 300, 495)[0], 255);
  EXPECT_EQ(At(img, 300, 80)[0], 0);      // beyond half the width
  EXPECT_EQ(At(img, 50, 300)[0], 0);      // beyond the end
}

TEST_F(CanvasTest, RefusesPicturesLargerThanTheDriverAllows) {
  std::string error;
  const int tooBig = GlCanvas::MaxSide() + 1;
  EXPECT_FALSE(canvas.Create(tooBig, 10, &error));
  EXPECT_NE(error.find("cannot hold"), std::string::npos) << error;
  EXPECT_FALSE(canvas.valid());
}

}  // namespace
