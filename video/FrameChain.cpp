#include "video/FrameChain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "analysis/ParallelRows.h"
#include "paintly/PaintlyGrid.h"

namespace {

constexpr float kStillFlow = 0.5f;  // pixels
// The camera's motion, measured on the whole frame, is carried however slow, once it moves
// a corner of the frame this far (pixels) in a frame.
constexpr double kStillCamera = 0.3;
// FrameChain::byCamera_: 0 the flow's own motion, else the camera's, still or moving.
constexpr uint8_t kCameraStill = 1, kCameraMoves = 2;
// A stroke spilt past the changed pixels keeps paint that fits the source at most this
// much worse (a level) than the paint it covers.
constexpr int kSpillSlack = 16;

// Where paint truly lies off its pixel, in 1/kOffsetSteps pixel (WarpByOffsets).
float Offset(int16_t steps) { return static_cast<float>(steps) / kOffsetSteps; }
int16_t OffsetSteps(float pixels) {
  return static_cast<int16_t>(std::clamp(std::floor(pixels * kOffsetSteps + 0.5f), -32767.0f, 32767.0f));
}
// With --flow, the camera's motion stands for the flow except where the picture has this
// much texture (mean gradient, levels a pixel, over a block of kBlock x kBlock), the flow differs from the
// camera's by more than kOwnMotion pixels and matches the frames at least twice as well:
// something moving on its own.
constexpr int kTextured = 6;
constexpr int kBlock = 8;
constexpr float kOwnMotion = 1.0f;

// The camera is followed only when one translation clearly explains the frame (a zoom, a
// new scene or noise alone give a low peak: CameraShift's `sure`), by a whole pixel and
// this much more (in 1/64 pixel), so a shift that hovers about a half pixel does not move
// the paint to and fro ...
constexpr int kShiftSlack = 8;
// ... and only when the moved paint's record strays from the source at most this share of
// what the paint in place does.
constexpr double kBetterFit = 0.5;
// A zoom is followed once it moves the frame's corners this far (pixels), and each step
// only when, over the pixels that take other paint, the moved paint's record strays at
// most this share of what the paint in place does (each step moves little paint, and
// that by a pixel, so it is asked for less than a pan's).
constexpr double kZoomPixels = 1.0;
constexpr double kZoomFit = 1.0;
// ... and measured from a new reference once it zoomed or turned this much since (the
// corners of the reference leave the view).
constexpr double kZoomReanchor = 0.05;

// 3 x 3 box blur, edges clamped: noise in one pixel moves the mean a ninth as far.
void Blur3(const RgbImage& in, RgbImage& out) {
  const int w = in.width, h = in.height;
  if (out.width != w || out.height != h) out = RgbImage(w, h);
  const int rowValues = 3 * w;
  ParallelRows(h, [&](int begin, int end) {
    std::vector<uint16_t> sums(rowValues);  // the three rows summed, per value
    for (int y = begin; y < end; ++y) {
      const uint8_t* a = in.at(0, std::max(y - 1, 0));
      const uint8_t* b = in.at(0, y);
      const uint8_t* c = in.at(0, std::min(y + 1, h - 1));
      for (int i = 0; i < rowValues; ++i) sums[i] = static_cast<uint16_t>(a[i] + b[i] + c[i]);
      uint8_t* dst = out.at(0, y);
      for (int x = 0; x < w; ++x) {
        const int l = 3 * std::max(x - 1, 0), m = 3 * x, r = 3 * std::min(x + 1, w - 1);
        for (int k = 0; k < 3; ++k) dst[m + k] = static_cast<uint8_t>((sums[l + k] + sums[m + k] + sums[r + k] + 4) / 9);
      }
    }
  });
}

// Patches of fewer pixels are left to the strokes: shading, soft edges and stroke
// fragments are not flat paint, and tinting them pixel by pixel would print the source.
constexpr long kMinPatch = 24;

// Equal-colour patches of the painting, 4-connected: the visible parts of its strokes.
// labels gets a patch number per pixel, 0 .. patch count - 1, numbered in pixel order.
int PaintPatches(const RgbImage& painting, std::vector<int32_t>& labels) {
  const int w = painting.width;
  const size_t n = static_cast<size_t>(w) * painting.height;
  labels.resize(n);
  const auto root = [&labels](int32_t i) {
    while (labels[i] != i) i = labels[i] = labels[labels[i]];
    return i;
  };
  const auto join = [&](size_t a, size_t b) {
    const int32_t ra = root(static_cast<int32_t>(a)), rb = root(static_cast<int32_t>(b));
    if (ra < rb) labels[rb] = ra;
    else if (rb < ra) labels[ra] = rb;
  };
  const uint8_t* p = painting.pixels.data();
  const auto same = [p](size_t a, size_t b) { return std::equal(p + 3 * a, p + 3 * a + 3, p + 3 * b); };
  for (size_t i = 0; i < n; ++i) {
    labels[i] = static_cast<int32_t>(i);
    if (i % w != 0 && same(i, i - 1)) join(i, i - 1);
    if (i >= static_cast<size_t>(w) && same(i, i - w)) join(i, i - w);
  }
  // A patch's root is its first pixel, so numbering roots in pixel order sees each root
  // before the rest of its patch.
  int32_t patches = 0;
  for (size_t i = 0; i < n; ++i) labels[i] = labels[i] == static_cast<int32_t>(i) ? patches++ : labels[labels[i]];
  return patches;
}

}  // namespace

void FrameChain::Retint(RgbImage& painting, const RgbImage& source) {
  const size_t n = static_cast<size_t>(painting.width) * painting.height;
  const size_t patches = static_cast<size_t>(PaintPatches(painting, patch_));
  const uint8_t* now = source.pixels.data();
  uint8_t* made = madeFrom_.pixels.data();
  const auto drift = [&](size_t i, int k) { return now[3 * i + k] - made[3 * i + k]; };
  std::vector<long>& sums = patchSums_;
  sums.assign(4 * patches, 0);
  for (size_t i = 0; i < n; ++i) {
    long* s = &sums[4 * static_cast<size_t>(patch_[i])];
    for (int k = 0; k < 3; ++k) s[k] += drift(i, k);
    ++s[3];
  }
  // The mean drift of a patch must stand out from noise, which is smooth enough at this
  // scale to move a small patch's mean by several levels from frame to frame.
  const int least = std::max(1, settings_.motionThreshold / 2);
  std::vector<int16_t>& shift = patchShift_;
  shift.assign(3 * patches, 0);
  std::vector<uint8_t>& moved = patchMoved_;
  moved.assign(patches, 0);
  for (size_t j = 0; j < patches; ++j) {
    const long* s = &sums[4 * j];
    if (s[3] < kMinPatch) continue;
    int most = 0;
    for (int k = 0; k < 3; ++k) {
      shift[3 * j + k] = static_cast<int16_t>(std::lround(static_cast<double>(s[k]) / s[3]));
      most = std::max(most, std::abs(static_cast<int>(shift[3 * j + k])));
    }
    moved[j] = most >= least;
  }
  // Only where the whole patch drifted (no pixel of it held still) and the shift brings most
  // of it closer to its source: a patch only part of which changed keeps its paint, which
  // the strokes then repaint where it changed, so paint never moves where the source did not.
  std::vector<long>& closer = patchCloser_;
  closer.assign(patches, 0);
  std::vector<uint8_t>& still = patchStill_;
  still.assign(patches, 0);
  for (size_t i = 0; i < n; ++i) {
    const size_t j = static_cast<size_t>(patch_[i]);
    if (!moved[j]) continue;
    int before = 0, after = 0;
    for (int k = 0; k < 3; ++k) {
      before = std::max(before, std::abs(drift(i, k)));
      after = std::max(after, std::abs(drift(i, k) - shift[3 * j + k]));
    }
    closer[j] += after < before;
    // What came into view is painted fresh, not tinted.
    if (2 * before < least || (!occluded_.empty() && occluded_[i])) still[j] = 1;
  }
  for (size_t j = 0; j < patches; ++j) moved[j] = moved[j] && !still[j] && 5 * closer[j] >= 3 * sums[4 * j + 3];
  uint8_t* paint = painting.pixels.data();
  const auto add = [](uint8_t& v, int d) { v = static_cast<uint8_t>(std::clamp(v + d, 0, 255)); };
  for (size_t i = 0; i < n; ++i) {
    const size_t j = static_cast<size_t>(patch_[i]);
    if (!moved[j]) continue;
    for (int k = 0; k < 3; ++k) {
      add(paint[3 * i + k], shift[3 * j + k]);
      add(made[3 * i + k], shift[3 * j + k]);
    }
  }
}

void FrameChain::AnchorCamera() {
  const int w = blurred_.width, h = blurred_.height;
  camera_.SetReference(gray_, w, h);
  movedX_ = movedY_ = offsetX_ = offsetY_ = 0;
  zoom_.SetReference(gray_, w, h);
  applied_ = Similarity();
  applied_.sure = true;
  zooming_ = false;
  residual_.assign(2 * static_cast<size_t>(w) * h, 0);
}

void FrameChain::Carry(RgbImage& painting, std::vector<uint16_t>* heights, bool residuals) {
  const int w = painting.width, h = painting.height;
  if (carriedPainting_.width != w || carriedPainting_.height != h) carriedPainting_ = RgbImage(w, h);
  if (carried_.width != w || carried_.height != h) carried_ = RgbImage(w, h);
  const size_t n = static_cast<size_t>(w) * h;
  std::vector<uint8_t>& held = spill_;
  held.resize(n);
  if (residuals) nextResidual_.assign(2 * n, 0);
  if (heights) carriedHeights_.resize(n);
  ParallelRows(h, [&](int begin, int end) {
    for (size_t i = static_cast<size_t>(begin) * w; i < static_cast<size_t>(end) * w; ++i) {
      const size_t j = static_cast<size_t>(from_[i]);
      std::copy_n(&painting.pixels[3 * j], 3, &carriedPainting_.pixels[3 * i]);
      if (heights) carriedHeights_[i] = (*heights)[j];
      if (entered_[i]) {
        // Taken to be made for what it shows until the strip is painted fresh.
        held[i] = 1;
        std::copy_n(&blurred_.pixels[3 * i], 3, &carried_.pixels[3 * i]);
      } else {
        held[i] = pending_[j];
        std::copy_n(&madeFrom_.pixels[3 * j], 3, &carried_.pixels[3 * i]);
        if (residuals) {
          nextResidual_[2 * i] = residual_[2 * j];
          nextResidual_[2 * i + 1] = residual_[2 * j + 1];
        }
      }
    }
  });
  std::swap(painting, carriedPainting_);
  std::swap(madeFrom_, carried_);
  if (heights) heights->swap(carriedHeights_);
  pending_.swap(held);
  if (residuals) residual_.swap(nextResidual_);
  // The strip's width across the middle of the frame, both sides together.
  int across = 0, down = 0;
  for (int x = 0; x < w; ++x) across += pending_[static_cast<size_t>(h / 2) * w + x];
  for (int y = 0; y < h; ++y) down += pending_[static_cast<size_t>(y) * w + w / 2];
  if (across >= kFreshStrip || down >= kFreshStrip) PaintPendingFresh(painting, heights);
}

bool FrameChain::FollowZoom(RgbImage& painting, std::vector<uint16_t>* heights, const Similarity& motion) {
  const int w = painting.width, h = painting.height;
  const size_t n = static_cast<size_t>(w) * h;
  // From this frame to the one the paint stands for, and its linear part's inverse, which
  // takes a miss there back to this frame.
  offPixel_ = AnyOffPixel();
  const Similarity back = applied_.After(motion.Inverse());
  const double d = back.a * back.a + back.b * back.b;
  const float ia = static_cast<float>(back.a / d), ib = static_cast<float>(back.b / d);
  from_.resize(n);
  entered_.resize(n);
  std::vector<int16_t>& next = nextResidual_;
  next.resize(2 * n);
  long long still = 0, moved = 0;
  const auto misfit = [&](size_t i, size_t j) {
    const uint8_t* a = &blurred_.pixels[3 * i];
    const uint8_t* b = &madeFrom_.pixels[3 * j];
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
  };
  std::vector<long long> stillRows(h), movedRows(h);
  ParallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      long long rowStill = 0, rowMoved = 0;
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        const double fx = back.X(x, y), fy = back.Y(x, y);
        const int cx = static_cast<int>(std::lround(fx)), cy = static_cast<int>(std::lround(fy));
        if (fx < -0.5 || fy < -0.5 || fx > w - 0.5 || fy > h - 0.5) {
          from_[i] = static_cast<int32_t>(std::clamp(cy, 0, h - 1) * w + std::clamp(cx, 0, w - 1));
          entered_[i] = 1;
          next[2 * i] = next[2 * i + 1] = 0;
          continue;
        }
        float bx, by;
        const size_t pick = NearestPaint(static_cast<float>(fx), static_cast<float>(fy), w, h, bx, by);
        from_[i] = static_cast<int32_t>(pick);
        entered_[i] = 0;
        next[2 * i] = OffsetSteps(ia * bx + ib * by);
        next[2 * i + 1] = OffsetSteps(-ib * bx + ia * by);
        if (pick != i) {
          rowStill += misfit(i, i);
          rowMoved += misfit(i, pick);
        }
      }
      stillRows[y] = rowStill;
      movedRows[y] = rowMoved;
    }
  });
  for (int y = 0; y < h; ++y) still += stillRows[y], moved += movedRows[y];
  if (static_cast<double>(moved) > kZoomFit * static_cast<double>(still)) return false;
  Carry(painting, heights, false);
  residual_.swap(next);
  applied_ = motion;
  return true;
}

void FrameChain::FollowCamera(RgbImage& painting, std::vector<uint16_t>* heights) {
  const int w = painting.width, h = painting.height;
  const size_t n = static_cast<size_t>(w) * h;
  occluded_.assign(n, 0);
  if (pending_.size() != n) pending_.assign(n, 0);
  if (residual_.size() != 2 * n) AnchorCamera();
  // A zoom or a turn: followed once it moves the frame's corners by a pixel, and from then
  // on for as long as the corners agree on it.
  const Similarity motion = zoom_.From(gray_, w, h);
  const double stretch = std::hypot(motion.a - 1, motion.b) * 0.5 * std::hypot(w, h);
  if (motion.sure && (zooming_ || stretch >= kZoomPixels)) {
    zooming_ = true;
    const bool followed = FollowZoom(painting, heights, motion);
    camera_.SetReference(gray_, w, h);
    movedX_ = movedY_ = offsetX_ = offsetY_ = 0;
    // Measured from this frame from now on once the view has changed much (and the paint
    // stands where this frame does).
    if (followed && (std::hypot(motion.a - 1, motion.b) > kZoomReanchor || std::abs(motion.tx) > w / 8.0 ||
                     std::abs(motion.ty) > h / 8.0)) {
      zoom_.SetReference(gray_, w, h);
      applied_ = Similarity();
      applied_.sure = true;
    }
    return;
  }
  const Translation shift = camera_.From(gray_, w, h);
  const int totalX = offsetX_ + static_cast<int>(std::lround(shift.dx * 64));
  const int totalY = offsetY_ + static_cast<int>(std::lround(shift.dy * 64));
  // The nearest whole pixel, once the shift is past the half by the slack.
  const auto target = [](int total, int moved) {
    if (std::abs(total - 64 * moved) < 32 + kShiftSlack) return moved;
    return static_cast<int>(total >= 0 ? (total + 32) / 64 : -((-total + 32) / 64));
  };
  const int toX = target(totalX, movedX_), toY = target(totalY, movedY_);
  const int stepX = toX - movedX_, stepY = toY - movedY_;
  if (!shift.sure) {
    // Lost: the paint in place is taken to stand where this frame does, and a strip held
    // back is painted now.
    if (motion.sure) {
      camera_.SetReference(gray_, w, h);
      movedX_ = movedY_ = offsetX_ = offsetY_ = 0;
    } else {
      AnchorCamera();
    }
    PaintPendingFresh(painting, heights);
    return;
  }
  if (stepX == 0 && stepY == 0) return;
  // Where the paint would come from: x - step, inside the frame.
  const auto inside = [&](int x, int y) { return x - stepX >= 0 && x - stepX < w && y - stepY >= 0 && y - stepY < h; };
  // The paint's record against this frame, in place and moved, over what both cover.
  const auto misfit = [&](size_t i, size_t from) {
    const uint8_t* a = &blurred_.pixels[3 * i];
    const uint8_t* b = &madeFrom_.pixels[3 * from];
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
  };
  long still = 0, moved = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!inside(x, y)) continue;
      const size_t i = static_cast<size_t>(y) * w + x;
      still += misfit(i, i);
      moved += misfit(i, static_cast<size_t>(y - stepY) * w + (x - stepX));
    }
  if (static_cast<double>(moved) > kBetterFit * static_cast<double>(still)) return;
  movedX_ = toX;
  movedY_ = toY;
  // What comes into view is held back, the paint beside it stretched over it and taken
  // to be made for it, until the strip is wide enough for the largest strokes: painted
  // fresh a few pixels at a time, only the finest brushes would fit it.
  from_.resize(n);
  entered_.resize(n);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      entered_[i] = !inside(x, y);
      from_[i] = std::clamp(y - stepY, 0, h - 1) * w + std::clamp(x - stepX, 0, w - 1);
    }
  Carry(painting, heights, true);
  zoom_.SetReference(gray_, w, h);
  applied_ = Similarity();
  applied_.sure = true;
  // Measured from this frame from now on once the paint has gone far, so the reference
  // keeps sharing most of the view; what was left below a pixel carries on.
  if (std::abs(movedX_) > w / 8 || std::abs(movedY_) > h / 8) {
    offsetX_ = totalX - 64 * movedX_;
    offsetY_ = totalY - 64 * movedY_;
    movedX_ = movedY_ = 0;
    camera_.SetReference(gray_, w, h);
  }
}

size_t FrameChain::NearestPaint(float fx, float fy, int w, int h, float& ex, float& ey) const {
  const int cx = std::clamp(static_cast<int>(std::floor(fx + 0.5f)), 0, w - 1);
  const int cy = std::clamp(static_cast<int>(std::floor(fy + 0.5f)), 0, h - 1);
  size_t pick = static_cast<size_t>(cy) * w + cx;
  if (!offPixel_) {  // all paint on its pixel: the pixel under (fx, fy) holds the nearest
    ex = cx - fx;
    ey = cy - fy;
    return pick;
  }
  float best = 1e30f;
  ex = ey = 0;
  for (int py = std::max(cy - 1, 0); py <= std::min(cy + 1, h - 1); ++py)
    for (int px = std::max(cx - 1, 0); px <= std::min(cx + 1, w - 1); ++px) {
      const size_t j = static_cast<size_t>(py) * w + px;
      const float dx = px + Offset(residual_[2 * j]) - fx, dy = py + Offset(residual_[2 * j + 1]) - fy;
      const float miss = dx * dx + dy * dy;
      if (miss < best) best = miss, ex = dx, ey = dy, pick = j;
    }
  return pick;
}

void FrameChain::CarryAlongFlow(const RgbImage& painting, const std::vector<uint16_t>* heights) {
  const int w = painting.width, h = painting.height;
  offPixel_ = AnyOffPixel();
  const size_t n = static_cast<size_t>(w) * h;
  if (carriedPainting_.width != w || carriedPainting_.height != h) carriedPainting_ = RgbImage(w, h);
  if (carried_.width != w || carried_.height != h) carried_ = RgbImage(w, h);
  if (heights) carriedHeights_.resize(n);
  nextResidual_.resize(2 * n);
  ParallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y)
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        const float fx = x + backward_.xy[2 * i], fy = y + backward_.xy[2 * i + 1];
        float bx, by;
        const size_t pick = NearestPaint(fx, fy, w, h, bx, by);
        std::copy_n(&painting.pixels[3 * pick], 3, &carriedPainting_.pixels[3 * i]);
        std::copy_n(&madeFrom_.pixels[3 * pick], 3, &carried_.pixels[3 * i]);
        if (heights) carriedHeights_[i] = (*heights)[pick];
        nextResidual_[2 * i] = OffsetSteps(bx);
        nextResidual_[2 * i + 1] = OffsetSteps(by);
      }
  });
}

void FrameChain::FollowCameraInFlow() {
  const int w = backward_.width, h = backward_.height;
  step_.SetReference(lastGray_, w, h);
  byCamera_.assign(static_cast<size_t>(w) * h, 0);
  const Similarity back = step_.From(gray_, w, h).Inverse();
  if (!back.sure) return;
  // A camera that moved (beyond what its measure strays) is carried however slowly.
  double most = 0;
  for (const auto& [x, y] : {std::pair<int, int>{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}})
    most = std::max(most, std::hypot(back.X(x, y) - x, back.Y(x, y) - y));
  const uint8_t carried = most >= kStillCamera ? kCameraMoves : kCameraStill;
  // The mean gradient |dx| + |dy| of each 8 x 8 block.
  const int bw = (w + kBlock - 1) / kBlock, bh = (h + kBlock - 1) / kBlock;
  std::vector<int32_t>& blocks = blockGradients_;
  blocks.assign(static_cast<size_t>(bw) * bh, 0);
  const auto g = [&](int x, int y) {
    return static_cast<int>(gray_[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      blocks[static_cast<size_t>(y / kBlock) * bw + x / kBlock] +=
          std::abs(g(x + 1, y) - g(x - 1, y)) + std::abs(g(x, y + 1) - g(x, y - 1));
  // How badly the last frame, moved by (dx, dy), matches this one over 3 x 3 about (x, y).
  const auto Mismatch = [&](int x, int y, float dx, float dy) {
    const int sx = static_cast<int>(std::lround(dx)), sy = static_cast<int>(std::lround(dy));
    int sum = 0;
    for (int v = -1; v <= 1; ++v)
      for (int u = -1; u <= 1; ++u) {
        const int ax = std::clamp(x + u, 0, w - 1), ay = std::clamp(y + v, 0, h - 1);
        const int bx = std::clamp(ax + sx, 0, w - 1), by = std::clamp(ay + sy, 0, h - 1);
        sum += std::abs(gray_[static_cast<size_t>(ay) * w + ax] - lastGray_[static_cast<size_t>(by) * w + bx]);
      }
    return sum;
  };
  ParallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(y) * w + x;
        const float cx = static_cast<float>(back.X(x, y) - x), cy = static_cast<float>(back.Y(x, y) - y);
        float* v = &backward_.xy[2 * i];
        const int bx = x / kBlock, by = y / kBlock;
        const int area = (std::min(w, (bx + 1) * kBlock) - bx * kBlock) * (std::min(h, (by + 1) * kBlock) - by * kBlock);
        const bool textured = blocks[static_cast<size_t>(by) * bw + bx] >= kTextured * area;
        const float ox = v[0] - cx, oy = v[1] - cy;
        if (textured && ox * ox + oy * oy > kOwnMotion * kOwnMotion &&
            2 * Mismatch(x, y, v[0], v[1]) < Mismatch(x, y, cx, cy))
          continue;
        v[0] = cx;
        v[1] = cy;
        byCamera_[i] = carried;
        const float sx = x + cx, sy = y + cy;
        occluded_[i] = sx < 0 || sy < 0 || sx > w - 1 || sy > h - 1;
      }
    }
  });
}

bool FrameChain::AnyOffPixel() const {
  return std::any_of(residual_.begin(), residual_.end(), [](int16_t e) { return e != 0; });
}

const RgbImage* FrameChain::AlignedSource() {
  if (!AnyOffPixel()) return &blurred_;
  WarpByOffsets(blurred_, residual_, aligned_);
  return &aligned_;
}

void FrameChain::PaintPendingFresh(RgbImage& painting, std::vector<uint16_t>* heights) {
  for (size_t i = 0; i < pending_.size(); ++i) {
    if (!pending_[i]) continue;
    pending_[i] = 0;
    occluded_[i] = 1;
    std::fill_n(&painting.pixels[3 * i], 3, 255);
    std::fill_n(&madeFrom_.pixels[3 * i], 3, 255);
    if (heights) (*heights)[i] = 0;
  }
}

double BlockLuminanceChange(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h) {
  constexpr int kBlock = 16;
  double total = 0;
  long blocks = 0;
  for (int y0 = 0; y0 < h; y0 += kBlock)
    for (int x0 = 0; x0 < w; x0 += kBlock) {
      long sa = 0, sb = 0, n = 0;
      for (int y = y0; y < std::min(h, y0 + kBlock); ++y)
        for (int x = x0; x < std::min(w, x0 + kBlock); ++x) {
          const size_t i = static_cast<size_t>(y) * w + x;
          sa += a[i];
          sb += b[i];
          ++n;
        }
      total += std::fabs(static_cast<double>(sa - sb)) / n;
      ++blocks;
    }
  return blocks ? total / blocks : 0.0;
}

FrameChain::FrameChain(const FrameChainSettings& settings) : settings_(settings) {
  if (settings_.flow && !settings_.independent) flow_ = std::make_unique<OpticalFlow>(FlowQuality::kFast);
}

void FrameChain::Prepare(const RgbImage& source, long t, RgbImage& painting, FramePlan& plan,
                         std::vector<uint16_t>* heights) {
  const int w = source.width, h = source.height;
  const size_t n = static_cast<size_t>(w) * h;
  if (heights && heights->size() != n) heights = nullptr;
  plan = FramePlan();
  if (settings_.independent) {
    // Nothing is carried from frame to frame, so nothing is measured for the next.
    plan.why = "independent";
    full_ = true;
    plan.changedShare = 1.0;
    return;
  }
  Blur3(source, blurred_);
  lastGray_.swap(gray_);
  FlowLuminance(source, gray_);

  if (t == 0 || madeFrom_.width != w || madeFrom_.height != h || painting.width != w || painting.height != h)
    plan.why = "first frame";
  else if (settings_.keyframeEvery > 0 && t % settings_.keyframeEvery == 0) plan.why = "key frame";
  else if (BlockLuminanceChange(gray_, lastGray_, w, h) > settings_.sceneCutLevel) plan.why = "scene cut";
  full_ = !plan.why.empty();
  const bool follow = !settings_.flow && !settings_.independent;
  if (full_ && follow) {
    AnchorCamera();
    pending_.assign(n, 0);
  }
  if (full_) {
    residual_.assign(2 * n, 0);
  }
  if (full_) {
    plan.full = true;
    plan.changedShare = 1.0;
    changed_.assign(n, 1);
    return;
  }

  plan.full = false;
  const int level = settings_.motionThreshold;
  const auto distance = [](const uint8_t* a, const uint8_t* b) {
    return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
  };
  if (flow_) {
    flow_->ComputeGray(gray_, lastGray_, w, h, backward_);
    flow_->ComputeGray(lastGray_, gray_, w, h, forward_);
    OcclusionMask(backward_, forward_, occluded_);
    FollowCameraInFlow();
    // Motion below kStillFlow is noise or too slow to carry: resampling it would only soften
    // the strokes frame after frame; the changed mask repaints what drifts.
    for (size_t i = 0; i < n; ++i) {
      float* v = &backward_.xy[2 * i];
      if (byCamera_[i] != kCameraMoves && v[0] * v[0] + v[1] * v[1] < kStillFlow * kStillFlow) v[0] = v[1] = 0.0f;
    }
    CarryAlongFlow(painting, heights);
  }
  if (follow) FollowCamera(painting, heights);
  const RgbImage* now = AlignedSource();
  if (!flow_) Retint(painting, *now);
  changed_.resize(n);
  whitened_.assign(n, 0);
  long count = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* source = &now->pixels[3 * i];
    // The paint moves only where the flow moves and the carried paint was made from a
    // source closer to this frame's than the paint in place: noise in the flow never
    // moves a still picture.
    const int here = distance(source, &madeFrom_.pixels[3 * i]);
    bool c = here > level || (follow && occluded_[i]);
    const bool moving = flow_ && (backward_.xy[2 * i] != 0.0f || backward_.xy[2 * i + 1] != 0.0f);
    if (moving && occluded_[i] && c) {
      // Painted fresh, as on a new canvas: white paint made for white, so all its error
      // against this frame counts as grown; flat.
      std::fill_n(&painting.pixels[3 * i], 3, 255);
      std::fill_n(&madeFrom_.pixels[3 * i], 3, 255);
      if (heights) (*heights)[i] = 0;
      residual_[2 * i] = residual_[2 * i + 1] = 0;
      whitened_[i] = 1;
    } else if (moving && !occluded_[i]) {
      const int carried = distance(source, &carried_.pixels[3 * i]);
      // Paint moved with the camera moves whatever its record says (paint that does not
      // show its source, such as a stroke's end, would otherwise stay behind as a trail).
      if (byCamera_[i] || carried <= here) {
        std::copy_n(&carriedPainting_.pixels[3 * i], 3, &painting.pixels[3 * i]);
        std::copy_n(&carried_.pixels[3 * i], 3, &madeFrom_.pixels[3 * i]);
        if (heights) (*heights)[i] = carriedHeights_[i];
        residual_[2 * i] = nextResidual_[2 * i];
        residual_[2 * i + 1] = nextResidual_[2 * i + 1];
        c = carried > level;
      }
    }
    // What is whitened is marked to be painted fresh, however close white is to it.
    changed_[i] = (follow && occluded_[i]) || whitened_[i] ? kPaintFresh : c;
    count += c;
  }
  // Carried paint is judged again where it now truly lies (the white paint of what is
  // painted fresh stays changed).
  if (flow_ && (now = AlignedSource()) != &blurred_) {
    count = 0;
    for (size_t i = 0; i < n; ++i) {
      if (!whitened_[i]) changed_[i] = distance(&now->pixels[3 * i], &madeFrom_.pixels[3 * i]) > level;
      count += changed_[i] != 0;
    }
  }
  start_ = painting;
  if (heights)
    startHeights_ = *heights;
  else
    startHeights_.clear();
  plan.changed = changed_.data();
  plan.madeFor = madeFrom_.pixels.data();
  plan.changedShare = n ? static_cast<double>(count) / n : 0.0;
}

void FrameChain::Painted(RgbImage& painting, std::vector<uint16_t>* heights) {
  if (settings_.independent) return;
  if (full_ || madeFrom_.width != blurred_.width || madeFrom_.height != blurred_.height) {
    madeFrom_ = blurred_;
    return;
  }
  const int w = painting.width, h = painting.height;
  const bool keepHeights = heights && !startHeights_.empty() && heights->size() == startHeights_.size();
  uint16_t* height = keepHeights ? heights->data() : nullptr;
  // The changed pixels grown by kStrokeSpill (a square), in two passes; a strip come into
  // view by kFreshSpill, so its strokes end in their own round ends over the paint beside
  // it, not along a straight seam. Each pixel holds the reach it lends its column (+ 1).
  const bool fresh = !flow_ && occluded_.size() == changed_.size() &&
                     std::find(occluded_.begin(), occluded_.end(), 1) != occluded_.end();
  const int reach = fresh ? kFreshSpill : kStrokeSpill;
  std::vector<uint8_t>& rows = spill_;
  rows.assign(changed_.size(), 0);
  ParallelRows(h, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      const size_t row = static_cast<size_t>(y) * w;
      uint8_t* r = &rows[row];
      for (int x = 0; x < w; ++x)
        if (changed_[row + x]) {
          const int spill = fresh && occluded_[row + x] ? kFreshSpill : kStrokeSpill;
          for (int k = std::max(0, x - spill); k <= std::min(w - 1, x + spill); ++k)
            r[k] = static_cast<uint8_t>(std::max<int>(r[k], spill + 1));
        }
    }
  });
  ParallelRows(h, [&](int begin, int end) {
    std::vector<uint8_t> near(w);
    for (int y = begin; y < end; ++y) {
      std::fill(near.begin(), near.end(), 0);
      for (int k = std::max(0, y - reach); k <= std::min(h - 1, y + reach); ++k) {
        const uint8_t* r = &rows[static_cast<size_t>(k) * w];
        const int apart = std::abs(k - y);
        for (int x = 0; x < w; ++x) near[x] |= r[x] > apart;
      }
      uint8_t* p = painting.at(0, y);
      const uint8_t* s = start_.at(0, y);
      const uint8_t* b = blurred_.at(0, y);
      const size_t row = static_cast<size_t>(y) * w;
      const auto misfit = [&](const uint8_t* paint, int x) {
        return std::max({std::abs(paint[3 * x] - b[3 * x]), std::abs(paint[3 * x + 1] - b[3 * x + 1]),
                         std::abs(paint[3 * x + 2] - b[3 * x + 2])});
      };
      for (int x = 0; x < w; ++x)
        // Beyond the changed pixels a stroke may only end where its paint fits: spilt
        // over a picture that did not change it would be taken as made for it, and stay.
        if (!near[x] || (!changed_[row + x] && misfit(p, x) > misfit(s, x) + kSpillSlack)) {
          std::copy_n(s + 3 * x, 3, p + 3 * x);
          if (height) height[row + x] = startHeights_[row + x];
        }
    }
  });
  const size_t n = changed_.size();
  // Paint is made for this source where it is new; a changed pixel no stroke reached keeps
  // its old source, so the drift goes on adding up until the strokes put it right.
  // A pixel to be painted fresh that no stroke reached would stay white (and be stretched
  // over what comes into view next): it takes its source's colour, as the finest dab would.
  for (size_t i = 0; i < n; ++i)
    if (changed_[i] == kPaintFresh && std::equal(&painting.pixels[3 * i], &painting.pixels[3 * i] + 3, &start_.pixels[3 * i]))
      std::copy_n(&blurred_.pixels[3 * i], 3, &painting.pixels[3 * i]);
  // New paint lies exactly on its pixel.
  const bool residuals = residual_.size() == 2 * n;
  for (size_t i = 0; i < n; ++i)
    if (!std::equal(&painting.pixels[3 * i], &painting.pixels[3 * i] + 3, &start_.pixels[3 * i])) {
      std::copy_n(&blurred_.pixels[3 * i], 3, &madeFrom_.pixels[3 * i]);
      if (residuals) residual_[2 * i] = residual_[2 * i + 1] = 0;
    }
}
