// Scene (private to canvas/): the primitives queued on the canvas and not yet filled.
// Runs share all but their position: the discs of one stroke (colour, depth, rim), or a
// single polygon (a point or a line, its vertices snapped). A disc costs the owner two
// floats; Fill makes its vertices, band by band (a run with a look goes to SurfaceFill.h). Fill reads the scene only, so several
// threads may fill disjoint bands of one scene at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "canvas/Canvas.h"
#include "canvas/Raster.h"

class Scene {
 public:
  // A full scene is filled at once: it bounds memory for huge passes (a few MiB), and is
  // large enough that waking the threads costs little against the work, even for tiny
  // discs on a virtual machine, where a wake-up is slow.
  static constexpr size_t kMaxPrimitives = 65536;
  // A scene's rims stay within 32-bit indices; only absurd rims come near.
  static constexpr size_t kMaxRimFloats = size_t{1} << 28;

  // What every primitive queued next carries besides its place.
  struct Paint {
    uint8_t rgba[4] = {0, 0, 0, 255};
    bool depthTest = false;
    PaintLook look;  // discs: flat, or filled by SurfaceFill.h; points and lines: a slab
  };

  // A rim as the surface gave it: `vertices` offsets, closed (the polygon) or open (closed
  // through the centre, as its triangle fan would be). False when it covers nothing.
  struct RimShape {
    int vertices = 0;  // without a closing repeat of the first
    bool closed = false;
    size_t Floats() const { return 2 * static_cast<size_t>(vertices); }
  };
  static bool ReadRim(const float* rimXY, int rimCount, RimShape& shape);

  bool Empty() const { return runs_.empty(); }
  size_t primitives() const { return primitives_; }
  // Whether a primitive, with this many rim floats, must wait for a flush.
  bool Full(size_t rimFloats = 0) const {
    return primitives_ >= kMaxPrimitives || rims_.size() + rimFloats > kMaxRimFloats;
  }
  // The rows the queued primitives reach, roughly: whether waking the workers is worth it.
  float RowSpan() const { return rowHigh_ - rowLow_; }

  // Queues a polygon of four snapped window vertices; dropped when it covers nothing.
  void AddPolygon(const double xy[8], const DepthPlane& depth, const Paint& paint);
  // Queues discs of this rim at `count` centres; a centre or rim that is not finite
  // covers nothing. The caller makes room first (Full); returns how many it took.
  int AddDiscs(const float* centresXY, int count, float z, const float* rimXY, const RimShape& rim,
               const Paint& paint);

  // Fills every primitive into the target's band, in queued order, and adds what it
  // changed to *area.
  void Fill(const RasterTarget& target, PixelRect* area) const;
  void Clear();

 private:
  struct Run {
    uint32_t first = 0;  // discs: first centre; polygon: first vertex
    uint32_t count = 0;  // discs: centres; polygon: vertices
    uint32_t rimFirst = 0, rimCount = 0;
    float z = 0;
    // Discs: the lowest and highest rim offsets (the centre counted for an open rim), and
    // the lowest and highest rows of those over the run's discs.
    float rimXMin = 0, rimXMax = 0, rimYMin = 0, rimYMax = 0;
    float rowLow = std::numeric_limits<float>::infinity();
    float rowHigh = -std::numeric_limits<float>::infinity();
    bool modest = true;  // every centre and rim offset small enough for quick snapping
    // +1 or -1: every disc of the run winds this way, counter-clockwise or not, whatever
    // snapping does to it (its rim is large against the snapping and its centres near
    // the origin), so its bounds come from the extreme offsets; 0: measure each disc.
    int8_t winding = 0;
    // Polygon: its depth and window bounds.
    DepthPlane depth;
    double ymin = 0, ymax = 0;
    uint8_t rgba[4] = {0, 0, 0, 255};
    uint8_t flags = 0;  // kDepthTest | kDisc | kThroughCentre
    uint32_t look = 0;  // 1 + the look's place in looks_; 0 flat
  };
  // The rim last added, so the discs of one stroke share it.
  struct Rim {
    uint32_t first = 0, count = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, absMax = 0;
    bool finite = false;
    int8_t winding = 0;  // as Run::winding, for discs whose centres are near the origin
  };

  // The run that discs of this rim, depth and paint join (a new one when the last
  // differs); null when such discs cover nothing.
  Run* DiscRun(float z, const float* rimXY, const RimShape& shape, const Paint& paint);
  void NoteRows(float low, float high);
  // 1 + the look's place in looks_ (a new entry when it differs from the last); 0 flat.
  uint32_t LookIndex(const PaintLook& look);
  // A disc run with a look, into the target's band, growing the bounds filled.
  void FillLooked(const Run& run, const RasterTarget& target, double& xmin, double& ymin, double& xmax,
                  double& ymax) const;

  std::vector<Run> runs_;
  std::vector<float> centres_;  // x, y of each disc
  std::vector<double> vertices_;
  std::vector<float> rims_;
  std::vector<PaintLook> looks_;
  Rim lastRim_;
  size_t primitives_ = 0;
  float rowLow_ = std::numeric_limits<float>::infinity();
  float rowHigh_ = -std::numeric_limits<float>::infinity();
};
