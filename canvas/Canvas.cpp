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
// A full queue is filled at once: it bounds memory for huge passes (a few MiB), and is
// large enough that waking the threads costs little against the work, even for tiny
// discs on a virtual machine, where a wake-up is slow.
constexpr size_t kMaxQueued = 65536;
// Below this many rows of queued work, one thread fills it (a mouse dab): waking the
// others would cost more than it saves.
constexpr int kMinRowsPerBand = 48;
// A batch's rims stay within 32-bit indices; only absurd rims come near.
constexpr size_t kMaxRimFloats = size_t{1} << 28;

enum QueuedFlags : uint8_t { kDepthTest = 1, kDisc = 2, kThroughCentre = 4 };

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
  polygons.clear();
  vertices.clear();
  rims.clear();
  lastRim = Rim();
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
  Polygon polygon;
  polygon.depth = depth;
  polygon.first = queued_.vertices.size();
  polygon.count = count;
  queued_.polygons.push_back(polygon);
  queued_.vertices.resize(queued_.vertices.size() + 2 * static_cast<size_t>(count));
  return &queued_.vertices[polygon.first];
}

void Canvas::EndPolygon() {
  const Polygon& polygon = queued_.polygons.back();
  RasterPrimitive p;
  p.xy = &queued_.vertices[polygon.first];
  p.count = polygon.count;
  if (!PreparePolygon(p)) {
    queued_.vertices.resize(polygon.first);
    queued_.polygons.pop_back();
    return;
  }
  Queued q;
  q.first = static_cast<uint32_t>(queued_.polygons.size() - 1);
  std::copy(color_, color_ + 4, q.rgba);
  q.flags = depthTest_ ? kDepthTest : 0;
  Queue(q, p.xmin, p.xmax, p.ymin, p.ymax);
}

void Canvas::Queue(const Queued& q, double xmin, double xmax, double ymin, double ymax) {
  queued_.queue.push_back(q);
  if (!queued_.bands.empty() && height_ > 0) {
    const uint32_t index = static_cast<uint32_t>(queued_.queue.size() - 1);
    const int last = BandOf(ClampInt(std::ceil(ymax) + 1, 0, height_ - 1));
    for (int b = BandOf(ClampInt(std::floor(ymin) - 1, 0, height_ - 1)); b <= last; ++b)
      queued_.bands[b].push_back(index);
  }
  queued_.area.Add({ClampInt(std::floor(xmin) - 1, 0, width_), ClampInt(std::floor(ymin) - 1, 0, height_),
                    ClampInt(std::ceil(xmax) + 1, 0, width_), ClampInt(std::ceil(ymax) + 1, 0, height_)});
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
  if ((closed ? n : n + 1) < 3) return;
  const size_t floats = 2 * static_cast<size_t>(n);
  if (queued_.queue.size() >= kMaxQueued || queued_.rims.size() + floats > kMaxRimFloats) Flush();
  if (floats > kMaxRimFloats) return;

  Batch& batch = queued_;
  Rim& rim = batch.lastRim;
  if (rim.count != static_cast<uint32_t>(n) || batch.rims.empty() ||
      !std::equal(rimXY, rimXY + floats, batch.rims.begin() + static_cast<std::ptrdiff_t>(rim.first))) {
    rim.first = static_cast<uint32_t>(batch.rims.size());
    rim.count = static_cast<uint32_t>(n);
    batch.rims.insert(batch.rims.end(), rimXY, rimXY + floats);
    rim.xmin = rim.xmax = rimXY[0];
    rim.ymin = rim.ymax = rimXY[1];
    rim.finite = true;
    for (int i = 0; i < n; ++i) {
      const float x = rimXY[2 * i], y = rimXY[2 * i + 1];
      rim.finite = rim.finite && std::isfinite(x) && std::isfinite(y);
      rim.xmin = std::min(rim.xmin, x);
      rim.xmax = std::max(rim.xmax, x);
      rim.ymin = std::min(rim.ymin, y);
      rim.ymax = std::max(rim.ymax, y);
    }
  }
  if (!rim.finite) return;
  // Float sums and the snapping both keep order, so the extreme rim offsets give the
  // extreme vertices.
  double xmin = Window(cx + rim.xmin), xmax = Window(cx + rim.xmax);
  double ymin = Window(cy + rim.ymin), ymax = Window(cy + rim.ymax);
  if (!closed) {
    const double x = Window(cx), y = Window(cy);
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  if (!std::isfinite(xmin + xmax + ymin + ymax)) return;

  Queued q;
  q.cx = cx;
  q.cy = cy;
  q.z = z;
  q.first = rim.first;
  q.count = rim.count;
  std::copy(color_, color_ + 4, q.rgba);
  q.flags = kDisc | (closed ? 0 : kThroughCentre) | (depthTest_ ? kDepthTest : 0);
  Queue(q, xmin, xmax, ymin, ymax);
}

bool Canvas::ShapeOf(const Batch& batch, const Queued& q, std::vector<double>& scratch, RasterPrimitive& p) {
  std::copy(q.rgba, q.rgba + 4, p.rgba);
  p.depthTest = (q.flags & kDepthTest) != 0;
  if (!(q.flags & kDisc)) {
    const Polygon& polygon = batch.polygons[q.first];
    p.depth = polygon.depth;
    p.xy = batch.vertices.data() + polygon.first;
    p.count = polygon.count;
    return PreparePolygon(p);
  }
  p.depth = DepthPlane{WindowDepth(q.z), 0, 0};
  const bool throughCentre = (q.flags & kThroughCentre) != 0;
  const size_t count = q.count + (throughCentre ? 1 : 0);
  if (scratch.size() < 2 * count) scratch.resize(2 * count);
  double* out = scratch.data();
  if (throughCentre) {
    *out++ = Window(q.cx);
    *out++ = Window(q.cy);
  }
  const float* rim = batch.rims.data() + q.first;
  for (size_t i = 0; i < q.count; ++i) {
    *out++ = Window(q.cx + rim[2 * i]);
    *out++ = Window(q.cy + rim[2 * i + 1]);
  }
  p.xy = scratch.data();
  p.count = static_cast<int>(count);
  return PreparePolygon(p);
}

void Canvas::FillAll(const Batch& batch) {
  RasterTarget target;
  target.rgb = rgb_.data();
  target.depth = depth_.data();
  target.width = width_;
  target.height = height_;
  target.rowBegin = 0;
  target.rowEnd = height_;
  std::vector<double> scratch;
  for (const Queued& q : batch.queue) {
    RasterPrimitive p;
    if (ShapeOf(batch, q, scratch, p)) FillPolygon(target, p);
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
  std::vector<double> scratch;
  for (uint32_t index : batch.bands[band]) {
    RasterPrimitive p;
    if (ShapeOf(batch, batch.queue[index], scratch, p)) FillPolygon(target, p);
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
    FillAll(queued_);
    queued_.Clear();
    return;
  }
  // The workers fill this batch while the owner queues the next.
  std::swap(queued_, background_);
  queued_.Clear();
  workers_->Start(static_cast<int>(background_.bands.size()), [this](int band) { FillListed(background_, band); });
}
