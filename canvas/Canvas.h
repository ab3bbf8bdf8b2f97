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
// the depth calls wait for all queued work first.
// Not thread-safe: one owner calls it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "paint/PaintSurface.h"
#include "canvas/Raster.h"

class BandWorkers;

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

  // The part of the canvas changed since the last call (what a view must show anew).
  PixelRect TakeChanged();

  // Kept for callers that reported driver errors; the memory canvas has none.
  std::string TakeError() { return std::string(); }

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
  // Queued primitives come in runs that share all but their position: the discs of one
  // stroke (colour, depth, rim), or a single polygon (a point or a line, its vertices
  // snapped). A disc costs the owner two floats; the filling threads make its vertices.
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
    uint32_t look = 0;  // discs: 1 + their look's place in the batch's looks; 0 flat
  };
  // The rim last added to a batch, so the discs of one stroke share it.
  struct Rim {
    uint32_t first = 0, count = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0, absMax = 0;
    bool finite = false;
    int8_t winding = 0;  // as Run::winding, for discs whose centres are near the origin
  };
  struct Batch {
    std::vector<Run> runs;
    std::vector<float> centres;  // x, y of each disc
    std::vector<double> vertices;
    std::vector<float> rims;
    std::vector<PaintLook> looks;
    Rim lastRim;
    size_t primitives = 0;
    // Roughly the rows reached, to judge whether waking the workers is worth it.
    float rowLow = std::numeric_limits<float>::infinity();
    float rowHigh = -std::numeric_limits<float>::infinity();
    // What each band (or the one fill) changed, gathered into `changed_` when done.
    std::vector<PixelRect> areas;
    void Clear();
  };

  // Room for `count` vertices of a new polygon in the current colour and depth test.
  double* BeginPolygon(int count, const DepthPlane& depth);
  // Measures the polygon just begun; drops it when it covers nothing.
  void EndPolygon();
  void NoteRows(float low, float high);
  // The run that discs of this rim, depth and the current state join (a new one when the
  // last differs), flushing a full batch first; null when such discs cover nothing.
  Run* DiscRun(float z, const float* rimXY, int rimCount);
  // Queues discs at these centres on `run`, which must be the batch's last.
  void AddDiscs(Run& run, const float* centresXY, int count);
  // Fills the batch's primitives into rows rowBegin .. rowEnd - 1, adding what it changed
  // to *area.
  void FillRows(const Batch& batch, int rowBegin, int rowEnd, PixelRect* area);
  // A disc run with a look (SurfaceFill.h), into the target's rows, growing the bounds.
  void FillLooked(const Batch& batch, const Run& run, const RasterTarget& target, double* xmin, double* ymin,
                  double* xmax, double* ymax);
  // Flushes and waits until every queued primitive is in the pixels.
  void Sync();
  void WaitForBackground();
  void MarkAll();

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgb_;
  std::vector<uint32_t> depth_;
  std::vector<uint16_t> heights_;
  PaintLook look_;
  bool depthTest_ = false;
  float pointSize_ = 1.0f;
  float lineWidth_ = 1.0f;
  uint8_t color_[4] = {0, 0, 0, 255};

  // Submitted batches still being filled (or done but not yet gathered), oldest first
  // from background_[oldest_], with their workers' tickets.
  static constexpr int kInFlight = 3;
  // Waits for the oldest batch in flight, gathers what it changed and frees it.
  void RetireOldest();

  Batch queued_;  // being queued by the owner
  Batch background_[kInFlight];
  uint64_t tickets_[kInFlight] = {};
  int oldest_ = 0, inFlight_ = 0;
  PixelRect changed_;
  std::unique_ptr<BandWorkers> workers_;  // last: its threads stop before the buffers go
};
