#include <string>
#include <vector>

#include "tests/pixel/CanvasFixture.h"

namespace {

class CanvasTest : public CanvasFixture {
 protected:
  void MakeCanvas(int w, int h) {
    std::string error;
    ASSERT_TRUE(canvas.Create(w, h, &error)) << error;
  }
};

TEST_F(CanvasTest, UploadAndReadBackKeepEveryByteAndRowOrder) {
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
        const bool inside = x >= lo && x <= hi && y >= lo && y <= hi;
        EXPECT_EQ(At(img, x, y)[0], inside ? 255 : 0) << "size " << size << " at " << x << "," << y;
      }
  }
}

// A scene of every primitive kind, translucent and overlapping, some across the band
// boundaries of any thread count; discs with closed and open rims, shared by runs of
// discs and changing. Tall enough, and with enough primitives, that full batches are
// filled by the background threads in bands while the next is queued.
void DrawScene(Canvas& c, bool flushEach) {
  const uint8_t c1[4] = {200, 40, 10, 255}, c2[4] = {10, 90, 250, 128}, c3[4] = {90, 250, 30, 77};
  const float closedRim[] = {9, 0, 0, 9, -9, 0, 0, -9, 9, 0};
  const float openRim[] = {5, -1, 4, 4, -2, 6};
  c.SetDepthTest(true);
  c.ClearDepth();
  for (int i = 0; i < 30000; ++i) {
    c.SetColor(i % 3 == 0 ? c1 : i % 3 == 1 ? c2 : c3);
    const float x = static_cast<float>((i * 37) % 64), y = static_cast<float>((i * 53) % 200);
    const float z = static_cast<float>((i * 7) % 11) / 11.0f;
    c.SetLineWidth(static_cast<float>(1 + i % 5));
    c.Line(x, y, z, 63 - x, y + 0.5f * (i % 9), 1 - z);
    c.SetPointSize(static_cast<float>(1 + i % 7));
    c.Point(y, x * 0.7f, z);
    if ((i / 50) % 2 == 0)
      c.Disc(x + 0.3f, y + 0.6f, z, closedRim, 5);
    else
      c.Disc(x + 0.3f, y + 0.6f, z, openRim, 3);
    if (flushEach && i % 100 == 0) c.Flush();
  }
  c.SetDepthTest(false);
}

TEST_F(CanvasTest, EveryThreadCountAndBatchingPaintTheSameBytes) {
  const int w = 64, h = 200;
  std::vector<uint8_t> first;
  for (int threads : {1, 2, 3})
    for (bool flushEach : {false, true}) {
      Canvas c;
      c.SetThreads(threads);
      std::string error;
      ASSERT_TRUE(c.Create(w, h, &error)) << error;
      DrawScene(c, flushEach);
      std::vector<uint8_t> out(static_cast<size_t>(w) * h * 3);
      c.ReadBack(out.data());
      if (first.empty())
        first = out;
      else
        EXPECT_EQ(out, first) << threads << " threads, flush each: " << flushEach;
    }
  EXPECT_NE(first, std::vector<uint8_t>(first.size(), 0));
}

TEST_F(CanvasTest, VeryWideLinesAreDrawn) {
  MakeCanvas(600, 600);
  const uint8_t white[4] = {255, 255, 255, 255};
  canvas.SetColor(white);
  canvas.SetLineWidth(400);
  canvas.Line(100, 300, 0, 500, 300, 0);
  const RgbImage img = Pixels();
  EXPECT_EQ(At(img, 300, 300)[0], 255);
  EXPECT_EQ(At(img, 300, 110)[0], 255);   // 190 below the centre line: inside the 400-wide band
  EXPECT_EQ(At(img, 300, 495)[0], 255);
  EXPECT_EQ(At(img, 300, 80)[0], 0);      // beyond half the width
  EXPECT_EQ(At(img, 50, 300)[0], 0);      // beyond the end
}

TEST_F(CanvasTest, RefusesEmptyAndUnallocatableSizes) {
  std::string error;
  EXPECT_FALSE(canvas.Create(0, 10, &error));
  EXPECT_FALSE(canvas.valid());
  // More than any address space holds: refused with a reason, no crash.
  EXPECT_FALSE(canvas.Create(2000000000, 2000000000, &error));
  EXPECT_NE(error.find("memory"), std::string::npos) << error;
  EXPECT_FALSE(canvas.valid());
  // Larger than the old 16384-pixel driver limit is fine.
  EXPECT_TRUE(canvas.Create(20000, 2, &error)) << error;
}

}  // namespace
