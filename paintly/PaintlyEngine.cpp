#include "paintly/PaintlyEngine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "brushes/ClipLength.h"
#include "brushes/Random.h"
#include "paintly/PaintlyGrid.h"
#include "paintly/ReferenceBlur.h"
#include "paintly/StrokeColor.h"
#include "paintly/StrokeRender.h"
#include "paintly/StrokeTrace.h"

namespace {
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Sending a batch every few thousand discs keeps the canvas's vertex buffer small and
// lets the rasteriser work while the grid pass goes on.
constexpr long kDiscsPerBatch = 2048;
constexpr double kPresentInterval = 1.0 / 60.0;

// Adds 0.5 and truncates toward zero, staying in floating point (no int overflow).
float RoundCoordinate(float v) { return std::trunc(v + 0.5f); }
}  // namespace

bool PaintlyEngine::Run(PaintDocument& doc, const PaintlyParams& p, Canvas& canvas, Present present,
                        PaintlyStats* stats) {
  const double runStart = Now();
  const int w = doc.width, h = doc.height;
  if (!doc.HasPicture() || w <= 0 || h <= 0 || canvas.width() != w || canvas.height() != h) return false;
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  if (doc.sourceImage.size() != bytes) return false;
  params_ = p;
  present_ = std::move(present);
  stopped_ = false;

  doc.painting.assign(bytes, 255);
  canvas.Upload(doc.painting.data());
  canvas.SetDepthTest(true);
  std::vector<uint8_t> blackEdges;
  const uint8_t* edges = doc.edgeImage.data();
  if (doc.edgeImage.size() != bytes) {
    blackEdges.assign(bytes, 0);
    edges = blackEdges.data();
  }
  std::vector<float> reference(bytes);
  const PaintlyImages im{doc.sourceImage.data(), doc.painting.data(), reference.data(), edges, w, h};
  if (stats) stats->layers.clear();
  lastPresent_ = Now();

  float radius = p.r0Radius;
  for (int layer = 0; layer < p.layerCount; ++layer) {
    if (!(radius >= 0.75f) || !std::isfinite(radius)) break;
    PaintlyLayerStats ls;
    ls.radius = radius;
    ls.sigma = radius * p.blurFactor;
    ls.kernelSize = static_cast<int>(BlurKernel(ls.sigma).size());

    double t = Now();
    BlurReference(im.source, reference.data(), w, h, ls.sigma);
    ls.blurSeconds = Now() - t;

    t = Now();
    canvas.ClearDepth();
    layer_ = layer;
    PaintLayer(canvas, im, radius, &ls);
    if (present_) {
      canvas.Flush();
      present_();
      lastPresent_ = Now();
    }
    ls.paintSeconds = Now() - t;

    t = Now();
    canvas.ReadBack(doc.painting.data());
    ls.readBackSeconds = Now() - t;
    if (stats) stats->layers.push_back(ls);
    if (stopped_) break;
    radius *= p.radiusRatio;
  }
  canvas.SetDepthTest(false);
  layer_ = 0;
  present_ = nullptr;
  std::vector<float>().swap(error_);  // a picture-sized map not worth keeping between runs
  if (stats) stats->totalSeconds = Now() - runStart;
  return true;
}

void PaintlyEngine::PaintLayer(PaintSurface& s, const PaintlyImages& im, float radius, PaintlyLayerStats* stats) {
  PaintlyLayerStats local;
  PaintlyLayerStats& st = stats ? *stats : local;
  const int w = im.w, h = im.h;
  error_.resize(static_cast<size_t>(w) * h);
  ErrorMap(im.painting, im.reference, w, h, error_.data());

  const float side = radius * params_.gridSize;
  const std::vector<CellBand> colBands = CellBands(side, w);
  const std::vector<CellBand> rowBands = CellBands(side, h);
  long discsSinceFlush = 0;
  for (const CellBand& cols : colBands) {
    for (const CellBand& rows : rowBands) {
      const CellScan cell = ScanCell(error_.data(), w, cols, rows);
      ++st.cells;
      if (!(2.0 * (cell.errorSum / cell.count) > params_.threshold)) continue;
      if (strokeObserver) strokeObserver(cell.bestCol, cell.bestRow, radius);
      const long before = st.discs + st.lines;
      if (strokeDrawn) {
        StrokeCapture capture(s, drawn_);
        PlaceStroke(capture, im, radius, cell.bestCol, cell.bestRow, &st);
        if (!drawn_.xy.empty()) {
          drawn_.layer = layer_;
          drawn_.kind = placedKind_;
          drawn_.radius = radius;
          strokeDrawn(drawn_);
        }
      } else {
        PlaceStroke(s, im, radius, cell.bestCol, cell.bestRow, &st);
      }
      ++st.strokes;
      discsSinceFlush += st.discs + st.lines - before;
      AfterStroke(s, discsSinceFlush);
      if (stopRequested && stopRequested()) {
        stopped_ = true;
        return;
      }
    }
  }
}

void PaintlyEngine::AfterStroke(PaintSurface& s, long& discsSinceFlush) {
  if (present_) {
    const double now = Now();
    if (now - lastPresent_ >= kPresentInterval) {
      s.Flush();
      present_();
      lastPresent_ = Now();
      discsSinceFlush = 0;
    }
  }
  if (discsSinceFlush >= kDiscsPerBatch) {
    s.Flush();
    discsSinceFlush = 0;
  }
}

void PaintlyEngine::PlaceStroke(PaintSurface& s, const PaintlyImages& im, float radius, int col, int row,
                                PaintlyLayerStats* stats) {
  PaintlyLayerStats local;
  PaintlyLayerStats& st = stats ? *stats : local;
  const PaintlyParams& p = params_;
  const int type = p.strokeType;
  // Run never passes such a radius; a direct caller gets nothing rather than infinite geometry.
  if (!(radius > 0.0f) || !std::isfinite(radius)) return;
  if (type < 0 || type > 4) {
    std::printf("Ooops, undefined stroke\n");
    return;
  }
  // Line strokes need a gradient; where the reference is flat they draw nothing and
  // spend no random number, not even on colour.
  float gx = 0, gy = 0, g = 0;
  if (type >= 3) {
    ReferenceGradient(col, row, im.reference, im.w, im.h, gx, gy);
    g = std::sqrt(gx * gx + gy * gy);
    if (!(g > 0.0f)) return;
  }
  uint8_t colour[4];
  StrokeColor(im.source + im.Index(col, row), p, colour);
  const float x = static_cast<float>(col), y = static_cast<float>(row);

  const bool dabOnly = p.minStrokeLength == 0 && p.maxStrokeLength == 0;
  if (type == 2 || (type <= 1 && dabOnly)) {
    const float z = RandomUnit();
    placedKind_ = PaintlyStrokeKind::kDab;
    st.discs += DrawDab(s, x, y, z, radius, colour);
    return;
  }
  if (type <= 1) {
    StrokePoint points[kMaxStrokePoints];
    const int count = TraceStroke(col, row, radius, im, p, points);
    placedKind_ = type == 1 && count >= 4 ? PaintlyStrokeKind::kBSpline : PaintlyStrokeKind::kDiscChain;
    if (type == 1 && count >= 4)
      st.discs += DrawBSplineStroke(s, count, points, radius, colour);
    else
      st.discs += DrawCircleStroke(s, count, points, radius, colour);
    return;
  }
  placedKind_ = PaintlyStrokeKind::kLine;
  if (type == 3) {
    const float dx = -gy / g, dy = gx / g;
    const float reach = radius * 8.0f * 0.5f;
    const float a = ClipLength(col, row, dx, dy, reach, im.edges, im.w, im.h);
    const float b = ClipLength(col, row, -dx, -dy, reach, im.edges, im.w, im.h);
    const float z = RandomUnit();
    DrawLineStroke(s, RoundCoordinate(x + a * dx), RoundCoordinate(y + a * dy), RoundCoordinate(x - b * dx),
                   RoundCoordinate(y - b * dy), z, 2.0f * radius, colour);
  } else {
    const float length = 0.8f * radius;
    const float hx = -0.5f * length * gy / g, hy = 0.5f * length * gx / g;
    const float z = RandomUnit();
    DrawLineStroke(s, x - hx, y - hy, x + hx, y + hy, z, 2.0f * radius, colour);
  }
  ++st.lines;
}
