#include "canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "canvas/BandWorkers.h"
#include "canvas/LineShape.h"

namespace {
constexpr uint32_t kClearedDepth = 0xffffff;
// A full queue is filled at once: it bounds memory for huge passes, and is large enough
// that waking the threads costs little against the work.
constexpr size_t kMaxQueued = 4096;
// Below this many rows of queued work, one thread fills it (a mouse dab): waking the
// others would cost more than it saves.
constexpr int kMinRowsPerBand = 48;

// The view's projection maps z to window depth (1 - z) / 2: a larger z lies nearer.
double WindowDepth(float z) { return (1.0 - static_cast<double>(z)) * 0.5; }

// Picture coordinate to snapped window coordinate (the views' 0.375 offset, as OpenGL
// added it in single precision).
double Window(float v) { return SnapCoordinate(static_cast<double>(v + 0.375f)); }

int ClampInt(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int>(v);
}
}  // namespace

void PixelRect::Add(const PixelRect& r) {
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

Canvas::Canvas() = default;
Canvas::~Canvas() { WaitForBackground(); }

void Canvas::Batch::Clear() {
  queue.clear();
  vertices.clear();
  for (std::vector<uint32_t>& band : bands) band.clear();
  area = PixelRect();
}

int Canvas::BandOf(int y) const {
  const int n = static_cast<int>(queued_.bands.size());
  return static_cast<int>(static_cast<long long>(y) * n / height_);
}

bool Canvas::Create(int w, int h, std::string* error) {
  Destroy();
  if (w <= 0 || h <= 0) {
    if (error) *error = "The canvas needs a picture of at least one pixel.";
    return false;
  }
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  try {
    rgb_.assign(n * 3, 0);
    depth_.assign(n, kClearedDepth);
  } catch (const std::exception&) {  // bad_alloc, or a length no vector can have
    Destroy();
    if (error)
      *error = "There is not enough memory for a " + std::to_string(w) + " x " + std::to_string(h) + " canvas.";
    return false;
  }
  width_ = w;
  height_ = h;
  MarkAll();
  return true;
}

void Canvas::Destroy() {
  WaitForBackground();
  queued_.Clear();
  background_.Clear();
  changed_ = PixelRect();
  std::vector<uint8_t>().swap(rgb_);
  std::vector<uint32_t>().swap(depth_);
  width_ = height_ = 0;
}

void Canvas::SetThreads(int threads) {
  if (threads <= 0) threads = BandWorkers::HardwareThreads();
  if (this->threads() == threads) return;
  Sync();
  workers_.reset(threads > 1 ? new BandWorkers(threads) : nullptr);
  const size_t bands = threads > 1 ? static_cast<size_t>(threads) : 0;
  queued_.bands.assign(bands, {});
  background_.bands.assign(bands, {});
}

int Canvas::threads() const { return workers_ ? workers_->threads() : 1; }

void Canvas::MarkAll() { changed_ = {0, 0, width_, height_}; }

void Canvas::WaitForBackground() {
  if (workers_) workers_->Wait();
  background_.Clear();
}

void Canvas::Sync() {
  Flush();
  WaitForBackground();
}

void Canvas::Upload(const uint8_t* rgb) {
  if (!valid()) return;
  Sync();
  std::memcpy(rgb_.data(), rgb, rgb_.size());
  MarkAll();
}

void Canvas::ReadBack(uint8_t* rgb) {
  if (!valid()) return;
  Sync();
  std::memcpy(rgb, rgb_.data(), rgb_.size());
}

const uint8_t* Canvas::pixels() {
  Sync();
  return rgb_.data();
}

void Canvas::Fill(uint8_t r, uint8_t g, uint8_t b) {
  if (!valid()) return;
  Sync();
  for (size_t i = 0; i < rgb_.size(); i += 3) {
    rgb_[i] = r;
    rgb_[i + 1] = g;
    rgb_[i + 2] = b;
  }
  MarkAll();
}

void Canvas::ClearDepth() {
  if (!valid()) return;
  Sync();
  std::fill(depth_.begin(), depth_.end(), kClearedDepth);
}

void Canvas::SetDepthTest(bool on) { depthTest_ = on; }

PixelRect Canvas::TakeChanged() {
  Sync();
  PixelRect r = changed_;
  changed_ = PixelRect();
  return r;
}

void Canvas::SetColor(const uint8_t rgba[4]) { std::copy(rgba, rgba + 4, color_); }

void Canvas::SetPointSize(float size) {
  // Aliased points are squares of the size rounded to a whole pixel, at least one.
  pointSize_ = std::max(1.0f, std::floor(size + 0.5f));
}

void Canvas::SetLineWidth(float width) { lineWidth_ = width; }

double* Canvas::BeginPolygon(int count, const DepthPlane& depth) {
  if (queued_.queue.size() >= kMaxQueued) Flush();
  Queued q;
  q.firstVertex = queued_.vertices.size();
  q.shape.count = count;
  std::copy(color_, color_ + 4, q.shape.rgba);
  q.shape.depth = depth;
  q.shape.depthTest = depthTest_;
  queued_.queue.push_back(q);
  queued_.vertices.resize(queued_.vertices.size() + 2 * static_cast<size_t>(count));
  return &queued_.vertices[q.firstVertex];
}

void Canvas::EndPolygon() {
  Queued& q = queued_.queue.back();
  q.shape.xy = &queued_.vertices[q.firstVertex];
  if (!PreparePolygon(q.shape)) {
    queued_.vertices.resize(q.firstVertex);
    queued_.queue.pop_back();
    return;
  }
  q.shape.xy = nullptr;  // the vector may move before it is filled
  const RasterPrimitive& p = q.shape;
  if (!queued_.bands.empty() && height_ > 0) {
    const uint32_t index = static_cast<uint32_t>(queued_.queue.size() - 1);
    const int first = BandOf(ClampInt(std::floor(p.ymin) - 1, 0, height_ - 1));
    const int last = BandOf(ClampInt(std::ceil(p.ymax) + 1, 0, height_ - 1));
    for (int b = first; b <= last; ++b) queued_.bands[b].push_back(index);
  }
  queued_.area.Add({ClampInt(std::floor(p.xmin) - 1, 0, width_), ClampInt(std::floor(p.ymin) - 1, 0, height_),
                    ClampInt(std::ceil(p.xmax) + 1, 0, width_), ClampInt(std::ceil(p.ymax) + 1, 0, height_)});
}

void Canvas::Point(float x, float y, float z) {
  // Its edges fall at .375 / .875 for whole coordinates: never on a pixel centre.
  const float h = pointSize_ * 0.5f;
  double* v = BeginPolygon(4, DepthPlane{WindowDepth(z), 0, 0});
  const double xy[8] = {Window(x - h), Window(y - h), Window(x + h), Window(y - h),
                        Window(x + h), Window(y + h), Window(x - h), Window(y + h)};
  std::copy(xy, xy + 8, v);
  EndPolygon();
}

void Canvas::Line(float x1, float y1, float z1, float x2, float y2, float z2) {
  const float w = std::max(1.0f, std::floor(lineWidth_ + 0.5f));
  // Depth runs along the major axis from one end to the other.
  const bool xMajor = XMajorLine(x1, y1, x2, y2);
  DepthPlane depth{WindowDepth(z1), 0, 0};
  const double d1 = WindowDepth(z1), d2 = WindowDepth(z2);
  const double a = xMajor ? Window(x1) : Window(y1), b = xMajor ? Window(x2) : Window(y2);
  if (d1 != d2 && a != b) {
    const double slope = (d2 - d1) / (b - a);
    depth.d0 = d1 - slope * a;
    (xMajor ? depth.dx : depth.dy) = slope;
  }
  double* v = BeginPolygon(4, depth);
  LineParallelogram(x1 + 0.375f, y1 + 0.375f, x2 + 0.375f, y2 + 0.375f, w, v);
  for (int i = 0; i < 8; ++i) v[i] = SnapCoordinate(v[i]);
  EndPolygon();
}

void Canvas::Disc(float cx, float cy, float z, const float* rimXY, int rimCount) {
  if (rimCount < 2) return;
  // A closed rim (last vertex repeating the first) is the polygon; an open one is
  // closed through the centre, as its triangle fan would be.
  int n = rimCount;
  const bool closed = rimXY[0] == rimXY[2 * (n - 1)] && rimXY[1] == rimXY[2 * (n - 1) + 1];
  if (closed) --n;
  const int count = closed ? n : n + 1;
  if (count < 3) return;
  double* out = BeginPolygon(count, DepthPlane{WindowDepth(z), 0, 0});
  if (!closed) {
    *out++ = Window(cx);
    *out++ = Window(cy);
  }
  for (int i = 0; i < n; ++i) {
    *out++ = Window(cx + rimXY[2 * i]);
    *out++ = Window(cy + rimXY[2 * i + 1]);
  }
  EndPolygon();
}

void Canvas::FillBand(const Batch& batch, int rowBegin, int rowEnd) {
  RasterTarget target;
  target.rgb = rgb_.data();
  target.depth = depth_.data();
  target.width = width_;
  target.height = height_;
  target.rowBegin = rowBegin;
  target.rowEnd = rowEnd;
  const double* vertices = batch.vertices.data();
  for (const Queued& q : batch.queue) {
    if (q.shape.ymax < rowBegin || q.shape.ymin > rowEnd) continue;
    RasterPrimitive p = q.shape;
    p.xy = vertices + q.firstVertex;
    FillPolygon(target, p);
  }
}

void Canvas::FillListed(const Batch& batch, int band) {
  const int n = static_cast<int>(batch.bands.size());
  RasterTarget target;
  target.rgb = rgb_.data();
  target.depth = depth_.data();
  target.width = width_;
  target.height = height_;
  target.rowBegin = static_cast<int>(static_cast<long long>(height_) * band / n);
  target.rowEnd = static_cast<int>(static_cast<long long>(height_) * (band + 1) / n);
  const double* vertices = batch.vertices.data();
  for (uint32_t index : batch.bands[band]) {
    const Queued& q = batch.queue[index];
    RasterPrimitive p = q.shape;
    p.xy = vertices + q.firstVertex;
    FillPolygon(target, p);
  }
}

void Canvas::Flush() {
  if (queued_.queue.empty()) return;
  if (!valid()) {
    queued_.Clear();
    return;
  }
  const PixelRect area = queued_.area;
  changed_.Add(area);
  const int rows = area.y1 - area.y0;
  WaitForBackground();
  if (!workers_ || rows < 2 * kMinRowsPerBand) {
    FillBand(queued_, 0, height_);
    queued_.Clear();
    return;
  }
  // The workers fill this batch while the owner queues the next.
  std::swap(queued_, background_);
  queued_.Clear();
  workers_->Start(static_cast<int>(background_.bands.size()), [this](int band) { FillListed(background_, band); });
}
