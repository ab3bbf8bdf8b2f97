#include "paintly/PaintlyEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "analysis/ParallelRows.h"
#include "paintly/PaintlyGrid.h"
#include "paintly/ReferenceBlur.h"
#include "paintly/StrokeColor.h"
#include "paintly/StrokeKind.h"
#include "paintly/StrokeTrace.h"
#include "relief/HeightField.h"

namespace {
// Cells scanned ahead at a time: about kChunksPerLayer chunks a layer, within these
// bounds. Small chunks keep their records in cache and start the filling threads early;
// large ones keep the cost of starting threads small against a big picture's work.
constexpr size_t kMinCellsAhead = 1 << 12, kMaxCellsAhead = 1 << 15, kChunksPerLayer = 64;
// Rows of cells worth a thread of their own.
constexpr int kMinCellRowsPerThread = 8;
// Painting over, the share of the threshold by which a cell's error must have grown.
constexpr double kOverRise = 0.3;

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int PaintlyEngine::LayerCount(const PaintlyParams& p) {
  int layers = 0;
  float radius = p.r0Radius;
  for (int layer = 0; layer < p.layerCount; ++layer, radius *= p.radiusRatio) {
    if (!(radius >= 0.75f) || !std::isfinite(radius)) break;
    ++layers;
  }
  return layers;
}

bool PaintlyEngine::Report(bool layerDone, double layerFraction) {
  if (!progress_ || !*progress_) return false;
  state_.layerDone = layerDone;
  state_.fraction = state_.layers > 0 ? (state_.layer + layerFraction) / state_.layers : 1.0;
  state_.seconds = Now() - runStart_;
  return (*progress_)(state_);
}

bool PaintlyEngine::Run(PaintDocument& doc, const PaintlyParams& p, Canvas& canvas, const RunCallback& progress,
                        PaintlyStats* stats) {
  return Paint(doc, p, canvas, false, nullptr, nullptr, progress, stats);
}

bool PaintlyEngine::RunOver(PaintDocument& doc, const PaintlyParams& p, Canvas& canvas, const uint8_t* changed,
                            const uint8_t* madeFor, const RunCallback& progress, PaintlyStats* stats) {
  return Paint(doc, p, canvas, true, changed, madeFor, progress, stats);
}

bool PaintlyEngine::Unchanged(const CellBand& cols, const CellBand& rows) const {
  if (changedSums_.empty()) return false;
  const size_t stride = static_cast<size_t>(plansWidth_) + 1;
  const auto at = [&](int x, int y) { return changedSums_[static_cast<size_t>(y) * stride + x]; };
  return at(cols.hi, rows.hi) - at(cols.lo, rows.hi) - at(cols.hi, rows.lo) + at(cols.lo, rows.lo) == 0;
}

bool PaintlyEngine::Paint(PaintDocument& doc, const PaintlyParams& p, Canvas& canvas, bool over,
                          const uint8_t* changed, const uint8_t* madeFor, const RunCallback& progress,
                          PaintlyStats* stats) {
  runStart_ = Now();
  const int w = doc.width, h = doc.height;
  if (!doc.HasPicture() || w <= 0 || h <= 0 || canvas.width() != w || canvas.height() != h) return false;
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  if (doc.sourceImage.size() != bytes) return false;
  params_ = p;
  progress_ = &progress;
  stopped_ = false;
  state_ = RunProgress();
  state_.layers = LayerCount(p);

  if (!over || doc.painting.size() != bytes) doc.painting.assign(bytes, 255);
  changedSums_.clear();
  changed_ = over ? changed : nullptr;
  plansWidth_ = w;
  if (over && changed) {
    const size_t stride = static_cast<size_t>(w) + 1;
    changedSums_.assign(stride * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
      uint32_t row = 0;
      for (int x = 0; x < w; ++x) {
        row += changed[static_cast<size_t>(y) * w + x] != 0;
        changedSums_[(y + 1) * stride + x + 1] = changedSums_[y * stride + x + 1] + row;
      }
    }
  }
  // Painting over where nothing changed paints nothing.
  if (!changedSums_.empty() && changedSums_.back() == 0) {
    changedSums_.clear();
    changed_ = nullptr;
    progress_ = nullptr;
    return true;
  }
  canvas.Upload(doc.painting.data());
  if (!(p.relief > 0.0f))
    canvas.DropHeights();
  else if (!over || !canvas.heights())
    canvas.ClearHeights();  // painting over, the paint below keeps its relief
  canvas.SetLook(PaintLook());  // a brush's look must not reach the strokes
  canvas.SetDepthTest(true);
  std::vector<uint8_t> blackEdges;
  const uint8_t* edges = doc.edgeImage.data();
  if (doc.edgeImage.size() != bytes) {
    blackEdges.assign(bytes, 0);
    edges = blackEdges.data();
  }
  // Every float of the references is written by each layer's blur before it is read.
  std::vector<float>& reference = referenceBuffer_;
  reference.resize(bytes);
  // Painting over, a cell is measured also against what its paint was made for, with the
  // paint as the frame began.
  const bool measureBefore = changed_ && madeFor;
  std::vector<float>& before = beforeBuffer_;
  std::vector<uint8_t>& startPainting = startBuffer_;
  if (measureBefore) {
    before.resize(bytes);
    startPainting = doc.painting;
  }
  const PaintlyImages im{doc.sourceImage.data(), doc.painting.data(), reference.data(), edges, w, h, changed_ != nullptr};
  if (stats) stats->layers.clear();

  float radius = p.r0Radius;
  for (int layer = 0; layer < state_.layers; ++layer, radius *= p.radiusRatio) {
    state_.layer = layer;
    PaintlyLayerStats ls;
    ls.radius = radius;
    ls.sigma = radius * p.blurFactor;
    ls.kernelSize = static_cast<int>(BlurKernel(ls.sigma).size());

    double t = Now();
    BlurReference(im.source, reference.data(), w, h, ls.sigma);
    if (measureBefore) BlurReference(madeFor, before.data(), w, h, ls.sigma);
    before_ = measureBefore ? before.data() : nullptr;
    startPainting_ = measureBefore ? startPainting.data() : nullptr;
    ls.blurSeconds = Now() - t;

    t = Now();
    canvas.ClearDepth();
    PaintLayer(canvas, im, radius, &ls);
    canvas.Flush();
    ls.paintSeconds = Now() - t;

    t = Now();
    canvas.ReadBack(doc.painting.data());
    ls.readBackSeconds = Now() - t;
    if (stats) stats->layers.push_back(ls);
    // The layer is whole on the canvas now, stopped or not: show it.
    if (Report(true, 1.0)) stopped_ = true;
    if (stopped_) break;
  }
  canvas.SetDepthTest(false);
  changedSums_.clear();
  changed_ = nullptr;
  before_ = nullptr;
  startPainting_ = nullptr;
  if (!keepBuffers) {
    std::vector<float>().swap(referenceBuffer_);
    std::vector<float>().swap(beforeBuffer_);
    std::vector<uint8_t>().swap(startBuffer_);
  }
  canvas.SetLook(PaintLook());
  progress_ = nullptr;
  if (stats) stats->totalSeconds = Now() - runStart_;
  return true;
}

void PaintlyEngine::PaintLayer(PaintSurface& s, const PaintlyImages& im, float radius, PaintlyLayerStats* stats) {
  PaintlyLayerStats local;
  PaintlyLayerStats& st = stats ? *stats : local;
  // The painting is the previous layer's, so every cell's error is fixed for the layer.
  const int w = im.w, h = im.h;

  const float side = radius * params_.gridSize;
  const std::vector<CellBand> colBands = CellBands(side, w);
  const std::vector<CellBand> rowBands = CellBands(side, h);
  const double cellCount = static_cast<double>(colBands.size()) * static_cast<double>(rowBands.size());
  // The cells' errors and the curved strokes' paths read only the previous layer's
  // painting, so a chunk of columns is scanned and traced ahead on every core; the
  // strokes then follow one by one in cell order, drawing their random numbers as before.
  const size_t rowCount = rowBands.size();
  const size_t cellsAhead =
      std::min(kMaxCellsAhead, std::max(kMinCellsAhead, colBands.size() * rowCount / kChunksPerLayer));
  const size_t chunkCols = std::max<size_t>(1, cellsAhead / std::max<size_t>(1, rowCount));
  // A path of no steps is only its start pixel: nothing to trace ahead.
  const StrokeKindRow* kind = StrokeKindRowOf(params_.strokeType);
  const bool traceAhead = kind && kind->followsReference && params_.maxStrokeLength > 0;
  paths_.resize(rowCount);
  for (size_t c0 = 0; c0 < colBands.size(); c0 += chunkCols) {
    const size_t c1 = std::min(colBands.size(), c0 + chunkCols);
    plans_.resize((c1 - c0) * rowCount);
    ParallelRows(
        static_cast<int>(rowCount),
        [&](int begin, int end) {
          for (int r = begin; r < end; ++r) paths_[r].clear();
          // Strokes are traced a group at a time, several side by side.
          constexpr int kGroup = 64;
          TraceStart traces[kGroup];
          size_t traced[kGroup];  // the plan of each
          std::vector<StrokePoint> points(kGroup * kMaxStrokePoints);
          int pending = 0;
          const auto trace = [&] {
            TracePaths(pending, traces, radius, im, params_, 0.0f);
            for (int k = 0; k < pending; ++k) {
              CellPlan& plan = plans_[traced[k]];
              std::vector<StrokePoint>& path = paths_[traced[k] % rowCount];
              plan.pathFirst = static_cast<uint32_t>(path.size());
              plan.pathCount = traces[k].count;
              path.insert(path.end(), traces[k].points, traces[k].points + traces[k].count);
            }
            pending = 0;
          };
          for (size_t c = c0; c < c1; ++c)
            for (int r = begin; r < end; ++r) {
              const size_t i = (c - c0) * rowCount + r;
              CellPlan& plan = plans_[i];
              plan.pathCount = 0;
              plan.unchanged = Unchanged(colBands[c], rowBands[r]);
              if (plan.unchanged) continue;
              plan.scan = changed_
                              ? ScanChangedCell(im.painting, im.reference, changed_, w, colBands[c], rowBands[r], before_, startPainting_)
                              : ScanCell(im.painting, im.reference, w, colBands[c], rowBands[r]);
              if (!traceAhead || !NeedsStroke(plan.scan)) continue;
              traces[pending].col = plan.scan.bestCol;
              traces[pending].row = plan.scan.bestRow;
              traces[pending].points = points.data() + pending * kMaxStrokePoints;
              traced[pending] = i;
              if (++pending == kGroup) trace();
            }
          trace();
        },
        kMinCellRowsPerThread);
    for (size_t i = 0; i < plans_.size(); ++i) {
      const CellPlan& plan = plans_[i];
      const CellScan& cell = plan.scan;
      ++st.cells;
      if (plan.unchanged || !NeedsStroke(cell)) continue;
      const StrokePoint* traced = plan.pathCount ? paths_[i % rowCount].data() + plan.pathFirst : nullptr;
      if (strokeObserver) strokeObserver(cell.bestCol, cell.bestRow, radius);
      if (strokeDrawn) {
        StrokeCapture capture(s, drawn_);
        PlaceStroke(capture, im, radius, cell.bestCol, cell.bestRow, &st, traced, plan.pathCount);
        if (!drawn_.xy.empty()) {
          drawn_.layer = state_.layer;
          drawn_.kind = params_.strokeType;
          drawn_.radius = radius;
          strokeDrawn(drawn_);
        }
      } else {
        PlaceStroke(s, im, radius, cell.bestCol, cell.bestRow, &st, traced, plan.pathCount);
      }
      ++st.strokes;
      ++state_.strokes;
      if (Report(false, st.cells / cellCount)) {
        stopped_ = true;
        return;
      }
    }
  }
}

void PaintlyEngine::SetLook(PaintSurface& s, float z) const {
  const PaintlyParams& p = params_;
  if (!(p.relief > 0.0f) && !p.softEdges) return;  // flat: the surface's default, never changed
  PaintLook look;
  look.softEdges = p.softEdges != 0;
  look.relief = p.relief;
  look.bristles = p.bristles;
  // Later layers, and within a layer the nearer strokes, stand higher; relief scales it all.
  look.level = static_cast<int>(PaintlyLevel(state_.layer, z) * std::min(1.0f, p.relief) + 0.5f);
  s.SetLook(look);
}

bool PaintlyEngine::NeedsStroke(const CellScan& cell) const {
  // Painting over, the error must also have grown since the paint was made: error the
  // paint always had is its style, and repainting it would only stack fine strokes up.
  // What came into view needs paint, however close the white it was given is.
  if (cell.fresh > 0) return true;
  return 2.0 * (cell.errorSum / cell.count) > params_.threshold &&
         (!before_ || 2.0 * (cell.errorSum - cell.beforeSum) / cell.count > kOverRise * params_.threshold);
}

void PaintlyEngine::PlaceStroke(PaintSurface& s, const PaintlyImages& im, float radius, int col, int row,
                                PaintlyLayerStats* stats, const StrokePoint* traced, int tracedCount) {
  // Run never passes such a radius; a direct caller gets nothing rather than infinite geometry.
  if (!(radius > 0.0f) || !std::isfinite(radius)) return;
  const StrokeKindRow* kind = StrokeKindRowOf(params_.strokeType);
  if (!kind) {
    std::printf("Ooops, undefined stroke\n");
    return;
  }
  uint8_t colour[4];
  StrokeColor(im.source + im.Index(col, row), params_, colour);
  StrokeStart start;
  start.col = col;
  start.row = row;
  start.radius = radius;
  start.im = &im;
  start.params = &params_;
  if (kind->followsReference) {
    start.traced = traced;
    start.tracedCount = tracedCount;
  }
  StrokePoint points[kMaxStrokePoints];
  const int count = kind->trace(start, points);
  if (count > 0) SetLook(s, points[0].z);
  const StrokeDrawn drawn = kind->draw(s, points, count, radius, colour);
  if (stats) {
    stats->discs += drawn.discs;
    stats->lines += drawn.lines;
  }
}
