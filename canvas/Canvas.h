// Canvas: the painting in memory, and the one rasteriser that paints it.
// Colour is RgbImage layout (3 bytes a pixel, row 0 at the bottom); depth is 24 bits a
// pixel. Brushes and Paintly draw through PaintSurface in picture coordinates; the canvas
// adds the 0.375 offset, snaps vertices to 1/256 pixel and fills points (squares of the
// rounded size), lines (parallelograms of the rounded width, depth interpolated) and
// discs (the given convex polygon) by pixel centre, blending source alpha. Primitives are
// queued (a stroke's discs as one run) and filled on Flush, or when the queue is full, in
// horizontal bands; each pixel sees the primitives in the order they were sent, so every
// thread count paints the same bytes. With more than one thread full batches are filled in
// the background, a few bands a thread, while the caller goes on queueing the next (and
// fills bands itself when it has to wait for them); reading the pixels, Upload, Fill and
// the depth calls wait for all queued work first. The set-up of primitives is
// PrimitiveSetup.h, the queue Scene.h, the threads BandSchedule.h, the pixels
// PixelPlanes.h. Discs drawn with a look (PaintSurface::SetLook: soft edges, relief) are
// filled as true circles by SurfaceFill.h and may lay paint height beside colour and
// depth, under the same depth rule. Not thread-safe: one owner calls it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "paint/PaintSurface.h"

// A rectangle of pixels: columns x0 .. x1 - 1, rows y0 .. y1 - 1 (row 0 at the bottom).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Empty() const { return x0 >= x1 || y0 >= y1; }
  // Grows to take in r too.
  void Add(const PixelRect& r) {
    if (r.Empty()) return;
    if (Empty()) {
      *this = r;
      return;
    }
    x0 = std::min(x0, r.x0);
    y0 = std::min(y0, r.y0);
    x1 = std::max(x1, r.x1);
    y1 = std::max(y1, r.y1);
  }
};

class Canvas : public PaintSurface {
 public:
  Canvas();
  ~Canvas() override;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // (Re)makes a black w x h canvas. False, with the canvas left empty and *error saying
  // why, when the sides are not positive or the memory cannot be had.
  bool Create(int w, int h, std::string* error);
  void Destroy();
  bool valid() const { return width_ > 0; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Threads that fill each flush (1 = the caller only); 0 or less means every core.
  void SetThreads(int threads);
  int threads() const;

  void Upload(const uint8_t* rgb);   // the whole painting onto the canvas
  void ReadBack(uint8_t* rgb);       // the canvas into a painting
  const uint8_t* pixels();           // flushed colour, RgbImage layout
  void Fill(uint8_t r, uint8_t g, uint8_t b);
  void ClearDepth();
  void SetDepthTest(bool on);

  // Paint height (relief/HeightField.h) beside colour and depth, kept once a look with
  // relief has been drawn; null while there is none. Drawn under the depth rule as colour.
  const uint16_t* heights();
  // All zero (made if missing), or none at all.
  void ClearHeights();
  void DropHeights();
  // A saved field back onto the canvas (w x h values); null drops it.
  void UploadHeights(const uint16_t* heights);

  // Colour and heights changed in place (undo and redo), then Touched where they were.
  uint8_t* EditPixels();
  uint16_t* EditHeights();  // null while there are none
  void Touched(const PixelRect& r);

  // The part of the canvas changed since the last call (what a view must show anew).
  PixelRect TakeChanged();

  // PaintSurface
  void SetColor(const uint8_t rgba[4]) override;
  void SetPointSize(float size) override;
  void Point(float x, float y, float z) override;
  void SetLineWidth(float width) override;
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override;
  void Disc(float cx, float cy, float z, const float* rimXY, int rimCount) override;
  void Discs(const float* centresXY, int count, float z, const float* rimXY, int rimCount) override;
  void SetLook(const PaintLook& look) override;
  void Flush() override;

 private:
  // The pixels, the scene being queued, the drawing state and the band schedule.
  struct Parts;
  // Flushes and waits until every queued primitive is in the pixels.
  void Sync();
  void MarkAll();

  int width_ = 0, height_ = 0;
  std::unique_ptr<Parts> parts_;
};
