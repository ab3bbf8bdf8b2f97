#include "canvas/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/PrimitiveSetup.h"
#include "canvas/SurfaceFill.h"
#include "relief/HeightField.h"

namespace {
enum RunFlags : uint8_t { kDepthTest = 1, kDisc = 2, kThroughCentre = 4 };
// A slab's thickness at full relief: a stroke's dome at its crown.
constexpr float kSlabThickness = 0.87f * 255.0f;

// Whether two float arrays hold the same bits. Written out, not memcmp: a stroke's rim
// is compared with every one of its discs', and the call cost more than the compare.
bool SameFloats(const float* a, const float* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::memcmp(a + i, b + i, sizeof(float)) != 0) return false;
  return true;
}

int ClampInt(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int>(v);
}
}  // namespace

bool Scene::ReadRim(const float* rimXY, int rimCount, RimShape& shape) {
  if (rimCount < 2) return false;
  // A closed rim (last vertex repeating the first) is the polygon; an open one is
  // closed through the centre, as its triangle fan would be.
  int n = rimCount;
  const bool closed = rimXY[0] == rimXY[2 * (n - 1)] && rimXY[1] == rimXY[2 * (n - 1) + 1];
  if (closed) --n;
  if ((closed ? n : n + 1) < 3) return false;
  shape.vertices = n;
  shape.closed = closed;
  return true;
}

void Scene::Clear() {
  runs_.clear();
  centres_.clear();
  vertices_.clear();
  rims_.clear();
  looks_.clear();
  lastRim_ = Rim();
  primitives_ = 0;
  rowLow_ = std::numeric_limits<float>::infinity();
  rowHigh_ = -std::numeric_limits<float>::infinity();
}

void Scene::NoteRows(float low, float high) {
  rowLow_ = std::min(rowLow_, low);
  rowHigh_ = std::max(rowHigh_, high);
}

uint32_t Scene::LookIndex(const PaintLook& l) {
  if (l.Flat()) return 0;
  const PaintLook* last = looks_.empty() ? nullptr : &looks_.back();
  if (!last || last->softEdges != l.softEdges || last->relief != l.relief || last->level != l.level ||
      last->bristles != l.bristles)
    looks_.push_back(l);
  return static_cast<uint32_t>(looks_.size());
}

void Scene::AddPolygon(const double xy[8], const DepthPlane& depth, const Paint& paint) {
  Run run;
  run.first = static_cast<uint32_t>(vertices_.size() / 2);
  run.count = 4;
  run.depth = depth;
  std::copy(paint.rgba, paint.rgba + 4, run.rgba);
  run.flags = paint.depthTest ? kDepthTest : 0;
  // A point or a line keeps its hard edge; with relief it stands as a slab of paint.
  if (paint.look.relief > 0.0f) run.look = LookIndex(paint.look);
  const size_t at = vertices_.size();
  vertices_.insert(vertices_.end(), xy, xy + 8);
  RasterPrimitive p;
  p.xy = &vertices_[at];
  p.count = 4;
  if (!PreparePolygon(p)) {
    vertices_.resize(at);
    return;
  }
  run.ymin = p.ymin;
  run.ymax = p.ymax;
  runs_.push_back(run);
  ++primitives_;
  NoteRows(static_cast<float>(p.ymin), static_cast<float>(p.ymax));
}

Scene::Run* Scene::DiscRun(float z, const float* rimXY, const RimShape& shape, const Paint& paint) {
  const int n = shape.vertices;
  const size_t floats = shape.Floats();
  Rim& rim = lastRim_;
  if (rim.count != static_cast<uint32_t>(n) || rims_.empty() || !SameFloats(rimXY, rims_.data() + rim.first, floats)) {
    rim.first = static_cast<uint32_t>(rims_.size());
    rim.count = static_cast<uint32_t>(n);
    rims_.insert(rims_.end(), rimXY, rimXY + floats);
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
    rim.winding = rim.finite && rim.absMax < kNearOrigin ? SureWinding(rimXY, n, shape.closed) : 0;
  }
  // Such a disc has a vertex that is not a number or infinite: it covers nothing.
  if (!rim.finite) return nullptr;

  const bool closed = shape.closed;
  const uint8_t flags = kDisc | (closed ? 0 : kThroughCentre) | (paint.depthTest ? kDepthTest : 0);
  const uint32_t look = LookIndex(paint.look);
  Run* run = runs_.empty() ? nullptr : &runs_.back();
  if (!run || run->flags != flags || run->rimFirst != rim.first || run->rimCount != rim.count || run->look != look ||
      std::memcmp(&run->z, &z, sizeof z) != 0 || std::memcmp(run->rgba, paint.rgba, 4) != 0) {
    Run next;
    next.first = static_cast<uint32_t>(centres_.size() / 2);
    next.rimFirst = rim.first;
    next.rimCount = rim.count;
    next.z = z;
    next.rimYMin = closed ? rim.ymin : std::min(rim.ymin, 0.0f);
    next.rimYMax = closed ? rim.ymax : std::max(rim.ymax, 0.0f);
    next.rimXMin = closed ? rim.xmin : std::min(rim.xmin, 0.0f);
    next.rimXMax = closed ? rim.xmax : std::max(rim.xmax, 0.0f);
    if (look) {
      // A textured disc is the true circle of the rim's radius, and a soft edge blends a
      // pixel beyond it: the bands it reaches are found by that, not by the rim polygon.
      const float reach = rim.absMax + 1.5f;
      next.rimXMin = -rim.absMax;
      next.rimXMax = rim.absMax;
      next.rimYMin = -reach;
      next.rimYMax = reach;
    }
    next.modest = rim.absMax < kModest;
    next.winding = rim.winding;
    std::copy(paint.rgba, paint.rgba + 4, next.rgba);
    next.flags = flags;
    next.look = look;
    runs_.push_back(next);
    run = &runs_.back();
  }
  return run;
}

int Scene::AddDiscs(const float* centresXY, int count, float z, const float* rimXY, const RimShape& shape,
                    const Paint& paint) {
  Run* found = DiscRun(z, rimXY, shape, paint);
  if (!found) return 0;
  Run& run = *found;
  // As many as the scene has room for.
  count = static_cast<int>(std::min<size_t>(static_cast<size_t>(count), kMaxPrimitives - primitives_));
  float low = run.rowLow, high = run.rowHigh;
  bool modest = run.modest;
  int8_t winding = run.winding;
  for (int i = 0; i < count; ++i) {
    const float cx = centresXY[2 * i], cy = centresXY[2 * i + 1];
    // A centre that is not a number or infinite covers nothing.
    if (!std::isfinite(cx) || !std::isfinite(cy)) continue;
    centres_.push_back(cx);
    centres_.push_back(cy);
    ++run.count;
    ++primitives_;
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
  return count;
}

void Scene::Fill(const RasterTarget& target, PixelRect* area) const {
  const int rowBegin = target.rowBegin, rowEnd = target.rowEnd;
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
  for (const Run& run : runs_) {
    RasterPrimitive p;
    std::copy(run.rgba, run.rgba + 4, p.rgba);
    p.depthTest = (run.flags & kDepthTest) != 0;
    if (!(run.flags & kDisc)) {
      if (run.ymax < rowBegin || run.ymin > rowEnd) continue;
      p.depth = run.depth;
      p.xy = vertices_.data() + 2 * static_cast<size_t>(run.first);
      p.count = static_cast<int>(run.count);
      fill(p);
      if (run.look && target.heights) {
        const PaintLook& look = looks_[run.look - 1];
        const int thick = static_cast<int>(std::min(1.0f, look.relief) * kSlabThickness + 0.5f);
        FillPolygonHeight(target, p, PackHeight(std::min(255, std::max(0, look.level)), std::max(1, thick)));
      }
      continue;
    }
    // Float sums and the snapping keep order, so the extreme offsets give the extreme
    // vertices: a stroke, or a disc, outside the rows is passed over without polygons.
    if (WindowCoordinate(run.rowHigh) < rowBegin || WindowCoordinate(run.rowLow) > rowEnd) continue;
    if (run.look) {
      FillLooked(run, target, xmin, ymin, xmax, ymax);
      continue;
    }
    p.depth = DepthPlane{WindowDepth(run.z), 0, 0};
    const bool throughCentre = (run.flags & kThroughCentre) != 0;
    const size_t count = run.rimCount + (throughCentre ? 1 : 0);
    if (scratch.size() < 2 * count) scratch.resize(2 * count);
    const float* rim = rims_.data() + run.rimFirst;
    const float* centre = centres_.data() + 2 * static_cast<size_t>(run.first);
    p.xy = scratch.data();
    p.count = static_cast<int>(count);
    p.counterClockwise = run.winding > 0;
    for (uint32_t k = 0; k < run.count; ++k, centre += 2) {
      const float cx = centre[0], cy = centre[1];
      const double top = WindowCoordinate(cy + run.rimYMax), bottom = WindowCoordinate(cy + run.rimYMin);
      if (top < rowBegin || bottom > rowEnd) continue;
      double* out = scratch.data();
      if (throughCentre) {
        *out++ = WindowCoordinate(cx);
        *out++ = WindowCoordinate(cy);
      }
      DiscVertices(cx, cy, rim, run.rimCount, run.modest, out);
      if (run.winding == 0) {
        fill(p);
        continue;
      }
      // What PreparePolygon would find, known without looking at every vertex.
      p.xmin = WindowCoordinate(cx + run.rimXMin);
      p.xmax = WindowCoordinate(cx + run.rimXMax);
      p.ymin = bottom;
      p.ymax = top;
      fillMeasured(p);
    }
  }
  if (xmin <= xmax)
    area->Add({ClampInt(std::floor(xmin) - 1, 0, target.width), ClampInt(std::floor(ymin) - 1, 0, target.height),
               ClampInt(std::ceil(xmax) + 1, 0, target.width), ClampInt(std::ceil(ymax) + 1, 0, target.height)});
}

void Scene::FillLooked(const Run& run, const RasterTarget& target, double& xmin, double& ymin, double& xmax,
                       double& ymax) const {
  SurfaceDiscs d;
  d.centres = centres_.data() + 2 * static_cast<size_t>(run.first);
  d.count = run.count;
  d.radius = run.rimXMax;  // the rim's farthest reach (see DiscRun)
  d.z = run.z;
  std::copy(run.rgba, run.rgba + 4, d.rgba);
  d.depth = QuantizeDepth(WindowDepth(run.z));
  d.depthTest = (run.flags & kDepthTest) != 0;
  d.look = looks_[run.look - 1];
  const FilledBox box = FillSurfaceDiscs(target, target.heights, d);
  if (box.x0 >= box.x1) return;
  xmin = std::min(xmin, static_cast<double>(box.x0));
  ymin = std::min(ymin, static_cast<double>(box.y0));
  xmax = std::max(xmax, static_cast<double>(box.x1));
  ymax = std::max(ymax, static_cast<double>(box.y1));
}
