// PaintlyEngine: repaints the whole picture in layers of strokes, coarse to fine.
// Run whitens the painting and the canvas, then per layer (radius r0Radius, times
// radiusRatio each layer, while at least 0.75 and finite, at most layerCount layers):
// blurs the source into a reference (sigma = radius * blurFactor), clears the depth
// buffer, places a stroke in every grid cell whose error against the canvas of the
// previous layer exceeds the threshold, and reads the canvas back into the painting.
// Strokes stack by random depth; all randomness comes from the shared generator, so the
// painting depends only on the parameters and the generator's state, never on the
// progress callback, which hears of every stroke and every layer end and may stop the
// run. A Grid Size of 0 paints with one-pixel cells (see PaintlyGrid.h).
// Line strokes lie across the reference's gradient, and along x where it is flat.
// With relief or soft edges, disc strokes carry a look (PaintLook): the canvas's height
// field is cleared at the start (dropped with relief 0), and a stroke's level rises with
// its layer and depth. Line strokes stay flat.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "paint/PaintSurface.h"
#include "paint/RunProgress.h"
#include "paintly/PaintlyGrid.h"
#include "paintly/PaintlyImages.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStroke.h"
#include "paintly/StrokeTrace.h"

struct PaintlyLayerStats {
  float radius = 0;
  float sigma = 0;
  int kernelSize = 0;        // n, the weights kept on one side including the centre
  double blurSeconds = 0;
  double paintSeconds = 0;   // grid pass and stroke drawing (sending to OpenGL)
  double readBackSeconds = 0;  // includes finishing the drawing still queued
  long cells = 0;            // non-empty cells examined
  long strokes = 0;          // cells that placed a stroke
  long discs = 0;
  long lines = 0;
};

struct PaintlyStats {
  std::vector<PaintlyLayerStats> layers;
  double totalSeconds = 0;
};

class PaintlyEngine {
 public:
  // Paints `doc`'s source into `canvas` (of the picture's size) and leaves the result in
  // doc.painting. False, with nothing changed, when the document has no picture or the
  // canvas is not of its size. When `progress` asks to stop, what is painted so far
  // becomes the painting and Stopped() says so until the next Run.
  bool Run(PaintDocument& doc, const PaintlyParams& p, Canvas& canvas, const RunCallback& progress = nullptr,
           PaintlyStats* stats = nullptr);
  // Paint over: as Run, but the painting is not whitened: the layers paint over
  // doc.painting as it is (a video's previous frame). When `changed` is given (one byte a
  // pixel, RgbImage rows, non-zero: the source changed there), a cell with no changed
  // pixel gets no stroke, whatever its error, and a cell's stroke starts at its changed
  // pixel farthest from the reference (ScanChangedCell). With `madeFor` as well (the
  // source the paint in place was made for, as the picture's bytes), a cell needs, besides
  // the threshold, an error grown since then by 0.3 times the threshold, measured with the
  // painting as the run began against each layer's reference of `madeFor`; a cell holding
  // a pixel marked kPaintFresh that no stroke has reached gets a stroke there. With relief the
  // strokes stand on the canvas's heights as they are (flat when it has none).
  bool RunOver(PaintDocument& doc, const PaintlyParams& p, Canvas& canvas, const uint8_t* changed,
               const uint8_t* madeFor = nullptr, const RunCallback& progress = nullptr,
               PaintlyStats* stats = nullptr);
  // The layers Run paints with these parameters (radii from r0 while at least 0.75).
  static int LayerCount(const PaintlyParams& p);

  // The steps below draw through any PaintSurface and need no OpenGL.
  void SetParams(const PaintlyParams& p) { params_ = p; }
  const PaintlyParams& params() const { return params_; }
  // The grid pass of one layer.
  void PaintLayer(PaintSurface& s, const PaintlyImages& im, float radius, PaintlyLayerStats* stats = nullptr);
  // Colours, shapes and draws one stroke starting at pixel (col, row). A curved stroke's
  // path may come traced ahead (TracePath, any z): `traced` points, `tracedCount` of them.
  void PlaceStroke(PaintSurface& s, const PaintlyImages& im, float radius, int col, int row,
                   PaintlyLayerStats* stats = nullptr, const StrokePoint* traced = nullptr, int tracedCount = 0);

  // Optional: told the start pixel and radius of every stroke the grid pass places.
  std::function<void(int col, int row, float radius)> strokeObserver;
  // Optional: told the shape of every stroke after it is drawn (none for a line stroke
  // that drew nothing), with Run's layer index (0 when PaintLayer is called directly).
  // The record is reused; copy what is kept. When unset, strokes go straight to the surface.
  std::function<void(const PaintlyStroke&)> strokeDrawn;
  bool Stopped() const { return stopped_; }
  // Keeps a run's picture-sized buffers (12 bytes a pixel, twice that painting over) for
  // the next run instead of giving them back: for runs one after another on pictures of
  // one size, a video's frames, where fresh pages cost more than some of the passes.
  bool keepBuffers = false;

 private:
  bool Paint(PaintDocument& doc, const PaintlyParams& p, Canvas& canvas, bool over, const uint8_t* changed,
             const uint8_t* madeFor,
             const RunCallback& progress, PaintlyStats* stats);
  // Whether paint over leaves the cell alone: no changed pixel in it.
  bool Unchanged(const CellBand& cols, const CellBand& rows) const;
  bool Report(bool layerDone, double layerFraction);
  // The look of the stroke about to be drawn at depth z, when relief or soft edges are on.
  void SetLook(PaintSurface& s, float z) const;
  // Whether a cell's mean error earns it a stroke.
  bool NeedsStroke(const CellScan& cell) const;

  PaintlyParams params_;
  const RunCallback* progress_ = nullptr;
  RunProgress state_;
  double runStart_ = 0;
  bool stopped_ = false;
  PaintlyStroke drawn_;
  // Cells scanned ahead, and the paths of their curved strokes, a list per row of cells.
  struct CellPlan {
    CellScan scan;
    uint32_t pathFirst = 0;
    int pathCount = 0;  // 0: trace when placed (or not a curved stroke)
    bool unchanged = false;  // paint over leaves it alone
  };
  std::vector<CellPlan> plans_;
  // Paint over's changed pixels summed from the bottom left, (w + 1) x (h + 1); empty: all changed.
  std::vector<uint32_t> changedSums_;
  const uint8_t* changed_ = nullptr;  // paint over's changed pixels, during a run
  const uint8_t* startPainting_ = nullptr;
  const float* before_ = nullptr;     // and the layer's reference of the source the paint was made for
  int plansWidth_ = 0;
  // A layer's reference, and painting over the reference of the source the paint was made
  // for and the painting as the run began.
  std::vector<float> referenceBuffer_, beforeBuffer_;
  std::vector<uint8_t> startBuffer_;
  std::vector<std::vector<StrokePoint>> paths_;
};
