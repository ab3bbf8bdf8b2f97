#include "paintly/StrokeTrace.h"

#include <cmath>

#include "analysis/ImageAnalysis.h"
#include "paint/Random.h"

void ReferenceGradient(int x, int y, const float* reference, int w, int h, float& gx, float& gy) {
  const auto luminance = [reference, w](int px, int py) {
    const float* c = reference + (static_cast<size_t>(py) * w + px) * 3;
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
  };
  double dx = 0, dy = 0;
  PixelGradientOf(x, y, w, h, luminance, dx, dy);
  gx = static_cast<float>(dx);
  gy = static_cast<float>(dy);
}

int TraceStroke(int col, int row, float radius, const PaintlyImages& im, const PaintlyParams& p,
                StrokePoint points[kMaxStrokePoints]) {
  const float z = RandomUnit();
  return TracePath(col, row, radius, im, p, z, points);
}

namespace {
// One stroke being traced, a step at a time, so that several can be stepped in turn.
class Tracer {
 public:
  Tracer() = default;
  Tracer(int col, int row, float radius, const PaintlyImages& im, const PaintlyParams& p, float z,
         StrokePoint* points)
      : im_(&im), p_(&p), radius_(radius), z_(z), points_(points) {
    // The reference holds 0..255, so truncating it to int is always defined.
    const float* start = im.reference + im.Index(col, row);
    const uint8_t* canvas = im.painting + im.Index(col, row);
    for (int c = 0; c < 3; ++c) {
      rs_[c] = static_cast<int>(start[c]);
      cs_[c] = canvas[c];
    }
    x_ = static_cast<float>(col);
    y_ = static_cast<float>(row);
    points[0] = {x_, y_, z};
    right_ = static_cast<float>(im.w - 1);
    top_ = static_cast<float>(im.h - 1);
    done_ = p.maxStrokeLength < 1;
  }

  bool done() const { return done_; }
  int count() const { return count_; }

  // Adds the next point, or finds the stroke ends here.
  void Step() {
    if (count_ >= kMaxStrokePoints) {
      done_ = true;
      return;
    }
    // (x, y) always lies inside the picture here, so the rounding cannot overflow.
    const int px = static_cast<int>(x_ + 0.5f), py = static_cast<int>(y_ + 0.5f);
    const float* ref = im_->reference + im_->Index(px, py);
    int canvasDiff = 0, strokeDiff = 0;
    const uint8_t* under = im_->painting + im_->Index(px, py);
    for (int c = 0; c < 3; ++c) {
      const int rc = static_cast<int>(ref[c]);
      const int cc = im_->over ? under[c] : cs_[c];
      canvasDiff += (rc - cc) * (rc - cc);
      strokeDiff += (rc - rs_[c]) * (rc - rs_[c]);
    }
    if (count_ > p_->minStrokeLength && canvasDiff < strokeDiff) {
      done_ = true;
      return;
    }

    float gx, gy;
    ReferenceGradient(px, py, im_->reference, im_->w, im_->h, gx, gy);
    if (gx == 0.0f && gy == 0.0f) {
      done_ = true;
      return;
    }
    const float g = std::sqrt(gx * gx + gy * gy);
    float dx = -gy / g, dy = gx / g;
    // Turned to keep the way the stroke goes; a multiply rather than a branch, which
    // would go either way at random.
    const float keep = dx * lx_ + dy * ly_ < 0.0f ? -1.0f : 1.0f;
    dx *= keep;
    dy *= keep;
    dx = p_->curvature * dx + (1.0f - p_->curvature) * lx_;
    dy = p_->curvature * dy + (1.0f - p_->curvature) * ly_;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Zero, or from a bad curvature not a number or too large to measure (the points
    // would then pile up on the start).
    if (!(len > 0.0f) || !std::isfinite(len)) {
      done_ = true;
      return;
    }
    dx /= len;
    dy /= len;
    lx_ = dx;
    ly_ = dy;
    x_ += radius_ * dx;
    y_ += radius_ * dy;
    if (!(x_ >= 0.0f && x_ <= right_ && y_ >= 0.0f && y_ <= top_)) {  // NaN stops too
      done_ = true;
      return;
    }
    points_[count_++] = {x_, y_, z_};
    if (count_ > p_->maxStrokeLength) done_ = true;
  }

 private:
  const PaintlyImages* im_ = nullptr;
  const PaintlyParams* p_ = nullptr;
  float radius_ = 0, z_ = 0;
  StrokePoint* points_ = nullptr;
  int rs_[3] = {}, cs_[3] = {};
  int count_ = 1;
  float x_ = 0, y_ = 0, lx_ = 0, ly_ = 0, right_ = 0, top_ = 0;
  bool done_ = true;
};
}  // namespace

int TracePath(int col, int row, float radius, const PaintlyImages& im, const PaintlyParams& p, float z,
              StrokePoint points[kMaxStrokePoints]) {
  Tracer tracer(col, row, radius, im, p, z, points);
  while (!tracer.done()) tracer.Step();
  return tracer.count();
}

void TracePaths(int n, TraceStart* strokes, float radius, const PaintlyImages& im, const PaintlyParams& p,
                float z) {
  // Each step is a long chain of square roots and divisions on the one before; stepping
  // a few strokes in turn lets the processor work on their chains side by side. A lane
  // whose stroke ends takes the next one.
  Tracer lanes[kTraceTogether];
  int owner[kTraceTogether];
  int next = 0, busy = 0;
  const auto start = [&](int lane) {
    const TraceStart& t = strokes[next];
    lanes[lane] = Tracer(t.col, t.row, radius, im, p, z, t.points);
    owner[lane] = next++;
  };
  for (; busy < kTraceTogether && next < n; ++busy) start(busy);
  while (busy > 0) {
    for (int lane = 0; lane < busy;) {
      Tracer& tracer = lanes[lane];
      if (!tracer.done()) {
        tracer.Step();
        ++lane;
        continue;
      }
      strokes[owner[lane]].count = tracer.count();
      if (next < n) {
        start(lane);
      } else {  // the last lane moves into this one
        --busy;
        lanes[lane] = lanes[busy];
        owner[lane] = owner[busy];
      }
    }
  }
}
