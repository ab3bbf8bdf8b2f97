#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "canvas/Raster.h"
#include "paint/Disc.h"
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

// The canvas finds a disc's bounds and winding from its rim once a run; each disc must
// still cover exactly what its own snapped polygon covers, for tiny and large rims, both
// windings, open rims, and centres anywhere on the 1/256 grid.
TEST_F(CanvasTest, DiscsCoverWhatTheirSnappedPolygonCovers) {
  const int w = 48, h = 48;
  MakeCanvas(w, h);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const uint8_t white[4] = {255, 255, 255, 255};
  std::vector<uint8_t> painted(static_cast<size_t>(w) * h * 3), expected(painted.size());
  for (int round = 0; round < 600; ++round) {
    const float radius = round % 4 == 0 ? 0.02f + 0.5f * unit(random) : 0.5f + 20.0f * unit(random);
    float rim[2 * kMaxRimVertices];
    int n = CircleRim(radius, rim);
    if (round % 3 == 1) std::reverse(reinterpret_cast<uint64_t*>(rim), reinterpret_cast<uint64_t*>(rim) + n);
    if (round % 5 == 2) --n;  // open: closed through the centre
    float centres[6];
    for (float& c : centres) c = std::round((4.0f + 40.0f * unit(random)) * 256.0f) / 256.0f + (round % 2 ? 0.125f : 0.0f);
    canvas.Fill(0, 0, 0);
    canvas.SetColor(white);
    canvas.Discs(centres, 3, 0.5f, rim, n);
    canvas.ReadBack(painted.data());

    std::fill(expected.begin(), expected.end(), 0);
    RasterTarget target;
    target.rgb = expected.data();
    target.width = w;
    target.height = h;
    target.rowEnd = h;
    const bool closed = rim[0] == rim[2 * (n - 1)] && rim[1] == rim[2 * (n - 1) + 1];
    for (int d = 0; d < 3; ++d) {
      const float cx = centres[2 * d], cy = centres[2 * d + 1];
      std::vector<double> xy;
      const auto add = [&xy](float x, float y) {
        xy.push_back(SnapCoordinate(static_cast<double>(x + 0.375f)));
        xy.push_back(SnapCoordinate(static_cast<double>(y + 0.375f)));
      };
      if (!closed) add(cx, cy);
      for (int i = 0; i < (closed ? n - 1 : n); ++i) add(cx + rim[2 * i], cy + rim[2 * i + 1]);
      RasterPrimitive p;
      p.xy = xy.data();
      p.count = static_cast<int>(xy.size() / 2);
      std::copy(white, white + 4, p.rgba);
      if (PreparePolygon(p)) FillPolygon(target, p);
    }
    ASSERT_EQ(painted, expected) << "round " << round << ", radius " << radius;
  }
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
