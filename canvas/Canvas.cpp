#include "canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/ParallelRows.h"
#include "canvas/BandWorkers.h"
#include "canvas/LineShape.h"
#include "canvas/SurfaceFill.h"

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

// Coordinates below this, summed, are far below 2^44, where snapping needs no range test.
constexpr float kModest = 1e12f;

// Centres and rim offsets below this are near the origin: there a disc's vertex, summed
// in single precision, offset by 0.375 and snapped, lies within 2^-6 of where it should.
constexpr float kNearOrigin = 65536.0f;

// The winding (+1 counter-clockwise, -1 clockwise) every disc of this rim keeps with
// its centre near the origin, or 0 when moving each vertex by up to 2^-6 could change
// the sign of its area (or make it zero). The change in area is bounded by the perimeter
// times the move, with room to spare. `closed`: an open rim runs through the centre.
int8_t SureWinding(const float* rimXY, int n, bool closed) {
  double area2 = 0, perimeter = 0;
  const int count = closed ? n : n + 1;
  const auto vertex = [&](int i, double& x, double& y) {
    if (!closed && i == n) {
      x = y = 0;
    } else {
      x = rimXY[2 * i];
      y = rimXY[2 * i + 1];
    }
  };
  for (int i = 0; i < count; ++i) {
    double x0, y0, x1, y1;
    vertex(i, x0, y0);
    vertex(i + 1 == count ? 0 : i + 1, x1, y1);
    area2 += x0 * y1 - x1 * y0;
    perimeter += std::hypot(x1 - x0, y1 - y0);
  }
  constexpr double kMove = 1.0 / 64;
  if (!(std::fabs(area2) > 8 * perimeter * kMove + 1e-9)) return 0;
  return area2 > 0 ? 1 : -1;
}

// Whether two float arrays hold the same bits. Written out, not memcmp: a stroke's rim
// is compared with every one of its discs', and the call cost more than the compare.
bool SameFloats(const float* a, const float* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(a + i, b + i, sizeof(float)) != 0) return false;
  return true;
}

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

Canvas::Canvas() = default;
Canvas::~Canvas() { WaitForBackground(); }

void Canvas::Batch::Clear() {
  runs.clear();
  centres.clear();
  vertices.clear();
  rims.clear();
  looks.clear();
  lastRim = Rim();
  primitives = 0;
  rowLow = std::numeric_limits<float>::infinity();
  rowHigh = -std::numeric_limits<float>::infinity();
  std::fill(areas.begin(), areas.end(), PixelRect());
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
  changed_ = PixelRect();
  std::vector<uint8_t>().swap(rgb_);
  std::vector<uint32_t>().swap(depth_);
  std::vector<uint16_t>().swap(heights_);
  width_ = height_ = 0;
}

void Canvas::SetThreads(int threads) {
  if (threads <= 0) threads = HardwareThreads();
  if (this->threads() == threads) return;
  Sync();
  // Two bands a thread, handed out as threads come free, so one busy band does not leave
  // the other threads waiting; with bands running ahead into the next batch, more bands
  // would only cut more discs in two.
  const int bands = std::max(1, threads) * 2;
  // The owner is one of the threads: it fills bands whenever it waits for them.
  workers_.reset(threads > 1 ? new BandWorkers(threads - 1, bands) : nullptr);
  queued_.areas.assign(bands, PixelRect());
  for (Batch& batch : background_) batch.areas.assign(bands, PixelRect());
}

int Canvas::threads() const { return workers_ ? workers_->threads() + 1 : 1; }

void Canvas::MarkAll() { changed_ = {0, 0, width_, height_}; }

void Canvas::RetireOldest() {
  Batch& batch = background_[oldest_];
  workers_->WaitFor(tickets_[oldest_]);
  for (const PixelRect& area : batch.areas) changed_.Add(area);
  batch.Clear();
  oldest_ = (oldest_ + 1) % kInFlight;
  --inFlight_;
}

void Canvas::WaitForBackground() {
  while (inFlight_ > 0) RetireOldest();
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

const uint16_t* Canvas::heights() {
  Sync();
  return heights_.empty() ? nullptr : heights_.data();
}

void Canvas::ClearHeights() {
  if (!valid()) return;
  Sync();
  heights_.assign(static_cast<size_t>(width_) * height_, 0);
}

void Canvas::DropHeights() {
  Sync();
  std::vector<uint16_t>().swap(heights_);
}

void Canvas::UploadHeights(const uint16_t* heights) {
  if (!heights) {
    DropHeights();
    return;
  }
  if (!valid()) return;
  Sync();
  heights_.assign(heights, heights + static_cast<size_t>(width_) * height_);
}

void Canvas::SetLook(const PaintLook& look) {
  look_ = look;
  // A look with relief needs the field; making it waits for the filling threads.
  if (look.relief > 0.0f && heights_.empty()) ClearHeights();
}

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
  if (queued_.primitives >= kMaxQueued) Flush();
  Run run;
  run.first = static_cast<uint32_t>(queued_.vertices.size() / 2);
  run.count = static_cast<uint32_t>(count);
  run.depth = depth;
  std::copy(color_, color_ + 4, run.rgba);
  run.flags = depthTest_ ? kDepthTest : 0;
  queued_.runs.push_back(run);
  queued_.vertices.resize(queued_.vertices.size() + 2 * static_cast<size_t>(count));
  return &queued_.vertices[2 * static_cast<size_t>(run.first)];
}

void Canvas::EndPolygon() {
  Run& run = queued_.runs.back();
  RasterPrimitive p;
  p.xy = &queued_.vertices[2 * static_cast<size_t>(run.first)];
  p.count = static_cast<int>(run.count);
  if (!PreparePolygon(p)) {
    queued_.vertices.resize(2 * static_cast<size_t>(run.first));
    queued_.runs.pop_back();
    return;
  }
  run.ymin = p.ymin;
  run.ymax = p.ymax;
  ++queued_.primitives;
  NoteRows(static_cast<float>(p.ymin), static_cast<float>(p.ymax));
}

void Canvas::NoteRows(float low, float high) {
  queued_.rowLow = std::min(queued_.rowLow, low);
  queued_.rowHigh = std::max(queued_.rowHigh, high);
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

Canvas::Run* Canvas::DiscRun(float z, const float* rimXY, int rimCount) {
  if (rimCount < 2) return nullptr;
  // A closed rim (last vertex repeating the first) is the polygon; an open one is
  // closed through the centre, as its triangle fan would be.
  int n = rimCount;
  const bool closed = rimXY[0] == rimXY[2 * (n - 1)] && rimXY[1] == rimXY[2 * (n - 1) + 1];
  if (closed) --n;
  if ((closed ? n : n + 1) < 3) return nullptr;
  const size_t floats = 2 * static_cast<size_t>(n);
  if (queued_.primitives >= kMaxQueued || queued_.rims.size() + floats > kMaxRimFloats) Flush();
  if (floats > kMaxRimFloats) return nullptr;

  Batch& batch = queued_;
  Rim& rim = batch.lastRim;
  if (rim.count != static_cast<uint32_t>(n) || batch.rims.empty() ||
      !SameFloats(rimXY, batch.rims.data() + rim.first, floats)) {
    rim.first = static_cast<uint32_t>(batch.rims.size());
    rim.count = static_cast<uint32_t>(n);
    batch.rims.insert(batch.rims.end(), rimXY, rimXY + floats);
    rim.xmin = rim.xmax = rimXY[0];
    rim.ymin = rim.ymax = rimXY[1];
    rim.absMax = 0;
    rim.finite = true;
    for (int i = 0; i < n; ++i) {
      const float x = rimXY[2 * i], y = rimXY[2 * i + 1];
      rim.finite = rim.finite && std::isfinite(x) && std::isfinite(y);
      rim.absMax = std::max(rim.absMax, std::max(std::fabs(x), std::fabs(y)));
      rim.xmin = std::min(rim.xmin, x);
      rim.xmax = std::max(rim.xmax, x);
      rim.ymin = std::min(rim.ymin, y);
      rim.ymax = std::max(rim.ymax, y);
    }
    rim.winding = rim.finite && rim.absMax < kNearOrigin ? SureWinding(rimXY, n, closed) : 0;
  }
  // Such a disc has a vertex that is not a number or infinite: it covers nothing.
  if (!rim.finite) return nullptr;

  const uint8_t flags = kDisc | (closed ? 0 : kThroughCentre) | (depthTest_ ? kDepthTest : 0);
  uint32_t look = 0;
  if (!look_.Flat()) {
    const PaintLook* last = batch.looks.empty() ? nullptr : &batch.looks.back();
    if (!last || std::memcmp(last, &look_, sizeof look_) != 0) batch.looks.push_back(look_);
    look = static_cast<uint32_t>(batch.looks.size());
  }
  Run* run = batch.runs.empty() ? nullptr : &batch.runs.back();
  if (!run || run->flags != flags || run->rimFirst != rim.first || run->rimCount != rim.count || run->look != look ||
      std::memcmp(&run->z, &z, sizeof z) != 0 || std::memcmp(run->rgba, color_, 4) != 0) {
    Run next;
    next.first = static_cast<uint32_t>(batch.centres.size() / 2);
    next.rimFirst = rim.first;
    next.rimCount = rim.count;
    next.z = z;
    next.rimYMin = closed ? rim.ymin : std::min(rim.ymin, 0.0f);
    next.rimYMax = closed ? rim.ymax : std::max(rim.ymax, 0.0f);
    next.rimXMin = closed ? rim.xmin : std::min(rim.xmin, 0.0f);
    next.rimXMax = closed ? rim.xmax : std::max(rim.xmax, 0.0f);
    next.modest = rim.absMax < kModest;
    next.winding = rim.winding;
    std::copy(color_, color_ + 4, next.rgba);
    next.flags = flags;
    next.look = look;
    batch.runs.push_back(next);
    run = &batch.runs.back();
  }
  return run;
}

void Canvas::AddDiscs(Run& run, const float* centresXY, int count) {
  Batch& batch = queued_;
  float low = run.rowLow, high = run.rowHigh;
  bool modest = run.modest;
  int8_t winding = run.winding;
  for (int i = 0; i < count; ++i) {
    const float cx = centresXY[2 * i], cy = centresXY[2 * i + 1];
    // A centre that is not a number or infinite covers nothing.
    if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
    batch.centres.push_back(cx);
    batch.centres.push_back(cy);
    ++run.count;
    ++batch.primitives;
    low = std::min(low, cy + run.rimYMin);
    high = std::max(high, cy + run.rimYMax);
    modest = modest && std::fabs(cx) < kModest && std::fabs(cy) < kModest;
    if (!(std::fabs(cx) < kNearOrigin && std::fabs(cy) < kNearOrigin)) winding = 0;
  }
  run.rowLow = low;
  run.rowHigh = high;
  run.modest = modest;
  run.winding = winding;
  NoteRows(low, high);
}

void Canvas::Disc(float cx, float cy, float z, const float* rimXY, int rimCount) {
  if (Run* run = DiscRun(z, rimXY, rimCount)) {
    const float centre[2] = {cx, cy};
    AddDiscs(*run, centre, 1);
  }
}

void Canvas::Discs(const float* centresXY, int count, float z, const float* rimXY, int rimCount) {
  while (count > 0) {
    Run* run = DiscRun(z, rimXY, rimCount);
    if (!run) return;
    // As many as the batch has room for; DiscRun flushed a full one.
    const int room = static_cast<int>(std::min<size_t>(static_cast<size_t>(count), kMaxQueued - queued_.primitives));
    AddDiscs(*run, centresXY, room);
    centresXY += 2 * room;
    count -= room;
  }
}

namespace {
// Snapped window vertices of a disc centred at (cx, cy), for its rim's `count` vertices:
// Window(cx + x) and Window(cy + y) of each, two vertices at a time where SSE2 has them.
// `modest`: every coordinate is far below 2^44, where snapping needs no range test.
void DiscVertices(float cx, float cy, const float* rim, uint32_t count, bool modest, double* out) {
  uint32_t i = 0;
#if defined(__SSE2__)
  if (modest) {
    const __m128 centre = _mm_setr_ps(cx, cy, cx, cy), offset = _mm_set1_ps(0.375f);
    const __m128d scale = _mm_set1_pd(256.0), unscale = _mm_set1_pd(1.0 / 256.0);
    const __m128d round = _mm_set1_pd(6755399441055744.0);
    for (; i + 2 <= count; i += 2, out += 4) {
      const __m128 v = _mm_add_ps(_mm_add_ps(centre, _mm_loadu_ps(rim + 2 * i)), offset);
      const __m128d lo = _mm_mul_pd(_mm_cvtps_pd(v), scale);
      const __m128d hi = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(v, v)), scale);
      _mm_storeu_pd(out, _mm_mul_pd(_mm_sub_pd(_mm_add_pd(lo, round), round), unscale));
      _mm_storeu_pd(out + 2, _mm_mul_pd(_mm_sub_pd(_mm_add_pd(hi, round), round), unscale));
    }
  }
#else
  (void)modest;
#endif
  for (; i < count; ++i) {
    *out++ = Window(cx + rim[2 * i]);
    *out++ = Window(cy + rim[2 * i + 1]);
  }
}
}  // namespace

void Canvas::FillRows(const Batch& batch, int rowBegin, int rowEnd, PixelRect* area) {
  RasterTarget target;
  target.rgb = rgb_.data();
  target.depth = depth_.data();
  target.width = width_;
  target.height = height_;
  target.rowBegin = rowBegin;
  target.rowEnd = rowEnd;
  // The window bounds of what was filled, made a pixel rectangle once at the end.
  double xmin = std::numeric_limits<double>::infinity(), ymin = xmin;
  double xmax = -xmin, ymax = -xmin;
  // A polygon whose bounds and winding are known.
  const auto fillMeasured = [&](const RasterPrimitive& p) {
    FillPolygon(target, p);
    xmin = std::min(xmin, p.xmin);
    ymin = std::min(ymin, p.ymin);
    xmax = std::max(xmax, p.xmax);
    ymax = std::max(ymax, p.ymax);
  };
  const auto fill = [&](RasterPrimitive& p) {
    if (PreparePolygon(p)) fillMeasured(p);
  };
  std::vector<double> scratch;
  for (const Run& run : batch.runs) {
    RasterPrimitive p;
    std::copy(run.rgba, run.rgba + 4, p.rgba);
    p.depthTest = (run.flags & kDepthTest) != 0;
    if (!(run.flags & kDisc)) {
      if (run.ymax < rowBegin || run.ymin > rowEnd) continue;
      p.depth = run.depth;
      p.xy = batch.vertices.data() + 2 * static_cast<size_t>(run.first);
      p.count = static_cast<int>(run.count);
      fill(p);
      continue;
    }
    // Float sums and the snapping keep order, so the extreme offsets give the extreme
    // vertices: a stroke, or a disc, outside the rows is passed over without polygons.
    if (Window(run.rowHigh) < rowBegin || Window(run.rowLow) > rowEnd) continue;
    p.depth = DepthPlane{WindowDepth(run.z), 0, 0};
    if (run.look) {
      FillLooked(batch, run, target, &xmin, &ymin, &xmax, &ymax);
      continue;
    }
    const bool throughCentre = (run.flags & kThroughCentre) != 0;
    const size_t count = run.rimCount + (throughCentre ? 1 : 0);
    if (scratch.size() < 2 * count) scratch.resize(2 * count);
    const float* rim = batch.rims.data() + run.rimFirst;
    const float* centre = batch.centres.data() + 2 * static_cast<size_t>(run.first);
    p.xy = scratch.data();
    p.count = static_cast<int>(count);
    p.counterClockwise = run.winding > 0;
    for (uint32_t k = 0; k < run.count; ++k, centre += 2) {
      const float cx = centre[0], cy = centre[1];
      const double top = Window(cy + run.rimYMax), bottom = Window(cy + run.rimYMin);
      if (top < rowBegin || bottom > rowEnd) continue;
      double* out = scratch.data();
      if (throughCentre) {
        *out++ = Window(cx);
        *out++ = Window(cy);
      }
      DiscVertices(cx, cy, rim, run.rimCount, run.modest, out);
      if (run.winding == 0) {
        fill(p);
        continue;
      }
      // What PreparePolygon would find, known without looking at every vertex.
      p.xmin = Window(cx + run.rimXMin);
      p.xmax = Window(cx + run.rimXMax);
      p.ymin = bottom;
      p.ymax = top;
      fillMeasured(p);
    }
  }
  if (xmin <= xmax)
    area->Add({ClampInt(std::floor(xmin) - 1, 0, width_), ClampInt(std::floor(ymin) - 1, 0, height_),
               ClampInt(std::ceil(xmax) + 1, 0, width_), ClampInt(std::ceil(ymax) + 1, 0, height_)});
}

void Canvas::FillLooked(const Batch& batch, const Run& run, const RasterTarget& target, double* xmin, double* ymin,
                        double* xmax, double* ymax) {
  SurfaceDiscs d;
  d.centres = batch.centres.data() + 2 * static_cast<size_t>(run.first);
  d.count = run.count;
  // The rim's farthest reach is the circle's radius.
  d.radius = std::max(std::max(run.rimXMax, -run.rimXMin), std::max(run.rimYMax, -run.rimYMin));
  d.z = run.z;
  std::copy(run.rgba, run.rgba + 4, d.rgba);
  d.depth = QuantizeDepth(WindowDepth(run.z));
  d.depthTest = (run.flags & kDepthTest) != 0;
  d.look = batch.looks[run.look - 1];
  const FilledBox box = FillSurfaceDiscs(target, heights_.empty() ? nullptr : heights_.data(), d);
  if (box.x0 >= box.x1) return;
  *xmin = std::min(*xmin, static_cast<double>(box.x0));
  *ymin = std::min(*ymin, static_cast<double>(box.y0));
  *xmax = std::max(*xmax, static_cast<double>(box.x1));
  *ymax = std::max(*ymax, static_cast<double>(box.y1));
}

void Canvas::Flush() {
  if (queued_.runs.empty()) return;
  if (!valid()) {
    queued_.Clear();
    return;
  }
  const float rows = queued_.rowHigh - queued_.rowLow;
  if (!workers_ || !(rows >= 2 * kMinRowsPerBand)) {
    WaitForBackground();
    PixelRect area;
    FillRows(queued_, 0, height_, &area);
    changed_.Add(area);
    queued_.Clear();
    return;
  }
  // The workers fill this batch band by band while the owner queues the next.
  static_assert(kInFlight <= BandWorkers::kMaxPending, "Submit would wait on a batch not yet retired");
  if (inFlight_ == kInFlight) RetireOldest();
  const int slot = (oldest_ + inFlight_) % kInFlight;
  Batch* batch = &background_[slot];
  std::swap(queued_, *batch);
  queued_.Clear();
  const int bands = workers_->bands();
  tickets_[slot] = workers_->Submit([this, batch, bands](int band) {
    const int rowBegin = static_cast<int>(static_cast<long long>(height_) * band / bands);
    const int rowEnd = static_cast<int>(static_cast<long long>(height_) * (band + 1) / bands);
    FillRows(*batch, rowBegin, rowEnd, &batch->areas[band]);
  });
  ++inFlight_;
}
