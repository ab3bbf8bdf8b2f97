/*
 * Collects points, lines and discs in a queued scene and has BandSchedule fill them into the pixel
 * planes, perhaps on other threads. Drawing calls only append, flushing when the scene is full.
 * Code that touches the planes directly must call Sync first, which flushes the queue and waits
 * for the bands. The changed rectangle grows until TakeChanged empties it.
 */
#include "canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/ParallelRows.h"
#include "canvas/BandSchedule.h"
#include "canvas/PixelPlanes.h"
#include "canvas/PrimitiveSetup.h"
#include "canvas/Scene.h"

struct Canvas::Parts {
  PixelPlanes pixels;
  Scene queued;  // being queued by the owner
  Scene::Paint paint;
  float pointSize = 1.0f;
  float lineWidth = 1.0f;
  // Lags behind the bands: what they fill is added here only by Sync.
  PixelRect changed;
  BandSchedule bands;  // last: its threads stop before the pixels go
};

Canvas::Canvas() : parts_(new Parts) {}
Canvas::~Canvas() = default;

bool Canvas::Create(int w, int h, std::string* error) {
  // The old picture goes first, so a failed Create leaves an empty canvas, not the previous one.
  Destroy();
  if (w <= 0 || h <= 0) {
    if (error) *error = "The canvas needs a picture of at least one pixel.";
    return false;
  }
  if (!parts_->pixels.Allocate(w, h)) {
    Destroy();
    if (error)
      *error = "There is not enough memory for a " + std::to_string(w) + " x " + std::to_string(h) + " canvas.";
    return false;
  }
  // Set only once the planes exist; MarkAll below needs both values.
  width_ = w;
  height_ = h;
  MarkAll();
  return true;
}

void Canvas::Destroy() {
  // Background fills write through a pointer to the planes, so they must end before Release.
  // Queued primitives are discarded unpainted.
  parts_->bands.WaitAll();
  parts_->queued.Clear();
  parts_->changed = PixelRect();
  parts_->pixels.Release();
  width_ = height_ = 0;
}

void Canvas::SetThreads(int threads) {
  if (threads <= 0) threads = HardwareThreads();
  // An unchanged count returns before Sync and so costs no wait.
  if (this->threads() == threads) return;
  Sync();
  parts_->bands.SetThreads(threads);
}

int Canvas::threads() const { return parts_->bands.threads(); }

void Canvas::MarkAll() { parts_->changed = {0, 0, width_, height_}; }

void Canvas::Sync() {
  // Comes first because WaitAll covers only scenes already handed to the bands.
  Flush();
  parts_->changed.Add(parts_->bands.WaitAll());
}

void Canvas::Upload(const uint8_t* rgb) {
  if (!valid()) return;
  Sync();
  // The caller's buffer must hold as many bytes as the colour plane.
  std::memcpy(parts_->pixels.rgb.data(), rgb, parts_->pixels.rgb.size());
  MarkAll();
}

void Canvas::ReadBack(uint8_t* rgb) {
  if (!valid()) return;
  Sync();
  std::memcpy(rgb, parts_->pixels.rgb.data(), parts_->pixels.rgb.size());
}

const uint8_t* Canvas::pixels() {
  Sync();
  return parts_->pixels.rgb.data();
}

void Canvas::Fill(uint8_t r, uint8_t g, uint8_t b) {
  if (!valid()) return;
  Sync();
  std::vector<uint8_t>& rgb = parts_->pixels.rgb;
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = r;
    rgb[i + 1] = g;
    rgb[i + 2] = b;
  }
  MarkAll();
}

void Canvas::ClearDepth() {
  if (!valid()) return;
  Sync();
  // Nothing is marked as changed, since the colours stay as they are.
  parts_->pixels.ClearDepth();
}

void Canvas::SetDepthTest(bool on) { parts_->paint.depthTest = on; }

const uint16_t* Canvas::heights() {
  Sync();
  return parts_->pixels.heights.empty() ? nullptr : parts_->pixels.heights.data();
}

void Canvas::ClearHeights() {
  if (!valid()) return;
  Sync();
  parts_->pixels.heights.assign(static_cast<size_t>(width_) * height_, 0);
}

void Canvas::DropHeights() {
  Sync();
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<uint16_t>().swap(parts_->pixels.heights);
}

void Canvas::UploadHeights(const uint16_t* heights) {
  if (!heights) {
    DropHeights();
    return;
  }
  if (!valid()) return;
  Sync();
  // Reads width * height values from the caller's array.
  parts_->pixels.heights.assign(heights, heights + static_cast<size_t>(width_) * height_);
}

// Does not mark anything as changed; writes are reported through Touched. Drawing and flushing
// again can start background fills into this same memory, so the pointer should be fetched anew
// after that.
uint8_t* Canvas::EditPixels() {
  Sync();
  return parts_->pixels.rgb.data();
}

uint16_t* Canvas::EditHeights() {
  Sync();
  return parts_->pixels.heights.empty() ? nullptr : parts_->pixels.heights.data();
}

void Canvas::Touched(const PixelRect& r) { parts_->changed.Add(r); }

void Canvas::SetLook(const PaintLook& look) {
  parts_->paint.look = look;
  // A look with relief needs the field; making it waits for the filling threads.
  if (look.relief > 0.0f && parts_->pixels.heights.empty()) ClearHeights();
}

PixelRect Canvas::TakeChanged() {
  // Brings in queued and background work, so the rectangle covers everything drawn before this
  // call.
  Sync();
  PixelRect r = parts_->changed;
  parts_->changed = PixelRect();
  return r;
}

void Canvas::SetColor(const uint8_t rgba[4]) { std::copy(rgba, rgba + 4, parts_->paint.rgba); }

void Canvas::SetPointSize(float size) {
  // Aliased points are squares of the size rounded to a whole pixel, at least one.
  parts_->pointSize = std::max(1.0f, std::floor(size + 0.5f));
}

void Canvas::SetLineWidth(float width) { parts_->lineWidth = width; }

void Canvas::Point(float x, float y, float z) {
  if (parts_->queued.Full()) Flush();
  double xy[8];
  PointPolygon(x, y, parts_->pointSize, xy);
  parts_->queued.AddPolygon(xy, DepthPlane{WindowDepth(z), 0, 0}, parts_->paint);
}

void Canvas::Line(float x1, float y1, float z1, float x2, float y2, float z2) {
  // Rounds to a whole width of at least one: 2.5 becomes 3, and 0.3 becomes 0 and then 1.
  const float w = std::max(1.0f, std::floor(parts_->lineWidth + 0.5f));
  const DepthPlane depth = LineDepth(x1, y1, z1, x2, y2, z2);
  if (parts_->queued.Full()) Flush();
  double xy[8];
  LinePolygon(x1, y1, x2, y2, w, xy);
  parts_->queued.AddPolygon(xy, depth, parts_->paint);
}

void Canvas::Disc(float cx, float cy, float z, const float* rimXY, int rimCount) {
  const float centre[2] = {cx, cy};
  Discs(centre, 1, z, rimXY, rimCount);
}

void Canvas::Discs(const float* centresXY, int count, float z, const float* rimXY, int rimCount) {
  Scene::RimShape rim;
  // The rim is read once for the whole batch; one that cannot be read draws nothing.
  if (!Scene::ReadRim(rimXY, rimCount, rim)) return;
  while (count > 0) {
    if (parts_->queued.Full(rim.Floats())) Flush();
    // An oversized rim drops the whole batch.
    if (rim.Floats() > Scene::kMaxRimFloats) return;
    // May take only part of the batch: if 60 of 100 centres are taken, the pointer moves on 120
    // floats and the next round offers the other 40.
    const int taken = parts_->queued.AddDiscs(centresXY, count, z, rimXY, rim, parts_->paint);
    // Without this return count would never fall and the loop would not end.
    if (taken == 0) return;  // a rim that covers nothing
    centresXY += 2 * taken;
    count -= taken;
  }
}

void Canvas::Flush() {
  if (parts_->queued.Empty()) return;
  if (!valid()) {
    // Without a picture the queue is emptied, so these primitives cannot turn up in a canvas
    // created later.
    parts_->queued.Clear();
    return;
  }
  // Leaves the queue empty but may return before the pixels are written; only Sync waits for them.
  parts_->bands.Fill(parts_->queued, parts_->pixels);
}
