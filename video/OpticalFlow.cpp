/*
 * Computes flow between two luminance planes with OpenCV and resamples pictures at displaced
 * positions. Compute converts both frames with FlowLuminance and passes them to ComputeGray, which
 * callers holding gray planes can call directly. The two warps and the occlusion test work in
 * bands of rows through ParallelRows and share Bilinear; a band writes only its own rows, so the
 * bands share no output. A warp's source and output must be different pictures, since pixels are
 * still being read while others are written.
 */
#include "video/OpticalFlow.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/video/tracking.hpp>

#include "analysis/ParallelRows.h"

namespace {

struct Sample {
  float x, y;
};

// Bilinear read of channel-interleaved floats or bytes at a clamped position.
template <typename T, int N>
void Bilinear(const T* data, int w, int h, float x, float y, float* out) {
  // After clamping, the far neighbour is limited as well, so no read leaves the picture: with w =
  // 640, x = 700 becomes 639, x0 and x1 are both 639 and fx is 0.
  x = std::min(std::max(x, 0.0f), static_cast<float>(w - 1));
  y = std::min(std::max(y, 0.0f), static_cast<float>(h - 1));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  const int x1 = std::min(x0 + 1, w - 1), y1 = std::min(y0 + 1, h - 1);
  const float fx = x - x0, fy = y - y0;
  const T* a = data + (static_cast<size_t>(y0) * w + x0) * N;
  if (fx == 0.0f && fy == 0.0f) {  // a whole-pixel move (a still pixel, a pan): the value itself
    for (int k = 0; k < N; ++k) out[k] = a[k];
    return;
  }
  const T* b = data + (static_cast<size_t>(y0) * w + x1) * N;
  const T* c = data + (static_cast<size_t>(y1) * w + x0) * N;
  const T* d = data + (static_cast<size_t>(y1) * w + x1) * N;
  for (int k = 0; k < N; ++k) {
    const float top = a[k] + (b[k] - static_cast<float>(a[k])) * fx;
    const float bottom = c[k] + (d[k] - static_cast<float>(c[k])) * fx;
    out[k] = top + (bottom - top) * fy;
  }
}

}  // namespace

struct OpticalFlow::Impl {
  cv::Ptr<cv::DISOpticalFlow> dis;
  // The gray planes stay allocated between calls, so two threads must not run Compute on one
  // object at the same time.
  std::vector<uint8_t> a, b;
};

OpticalFlow::OpticalFlow(FlowQuality quality) : impl_(std::make_unique<Impl>()) {
  impl_->dis = cv::DISOpticalFlow::create(quality == FlowQuality::kFast ? cv::DISOpticalFlow::PRESET_FAST
                                                                         : cv::DISOpticalFlow::PRESET_MEDIUM);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
OpticalFlow::~OpticalFlow() = default;

void FlowLuminance(const RgbImage& image, std::vector<uint8_t>& gray) {
  const size_t n = static_cast<size_t>(image.width) * image.height;
  gray.resize(n);
  const uint8_t* p = image.pixels.data();
  // The weights add up to 256, so the shift by 8 keeps the range: white gives (256 * 255 + 128) >>
  // 8 = 255. Adding 128 rounds to nearest.
  for (size_t i = 0; i < n; ++i, p += 3) gray[i] = static_cast<uint8_t>((77 * p[0] + 150 * p[1] + 29 * p[2] + 128) >> 8);
}

void OpticalFlow::Compute(const RgbImage& from, const RgbImage& to, FlowField& flow) {
  FlowLuminance(from, impl_->a);
  FlowLuminance(to, impl_->b);
  ComputeGray(impl_->a, impl_->b, from.width, from.height, flow);
}

void OpticalFlow::ComputeGray(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to, int width,
                              int height, FlowField& flow) {
  flow.width = width;
  flow.height = height;
  // calc's flow argument is both input and output, so the field is zeroed to keep an earlier
  // result from entering it. Frames under 2 pixels in either direction keep this zero flow.
  flow.xy.assign(static_cast<size_t>(width) * height * 2, 0.0f);
  if (width < 2 || height < 2) return;
  // The rows go in bottom first: the flow comes out in the same row order, dy counting up.
  const cv::Mat a(height, width, CV_8UC1, const_cast<uint8_t*>(from.data()));
  // The Mats wrap the callers' bytes without a copy. The const_cast is needed because the
  // constructor takes a non-const pointer; calc has both planes as inputs.
  const cv::Mat b(height, width, CV_8UC1, const_cast<uint8_t*>(to.data()));
  cv::Mat out(height, width, CV_32FC2, flow.xy.data());
  impl_->dis->calc(a, b, out);
  // If calc gave out a buffer of its own, the result is not yet in flow.xy and has to be copied
  // there.
  if (out.data != reinterpret_cast<uchar*>(flow.xy.data())) out.copyTo(cv::Mat(height, width, CV_32FC2, flow.xy.data()));
}

void WarpBackward(const RgbImage& picture, const FlowField& flow, RgbImage& out) {
  const int w = picture.width, h = picture.height;
  if (out.width != w || out.height != h) out = RgbImage(w, h);
  ParallelRows(h, [&](int begin, int end) {
    float rgb[3];
    for (int y = begin; y < end; ++y) {
      uint8_t* dst = out.at(0, y);
      for (int x = 0; x < w; ++x, dst += 3) {
        Bilinear<uint8_t, 3>(picture.pixels.data(), w, h, x + flow.dx(x, y), y + flow.dy(x, y), rgb);
        // Interpolated bytes stay within 0 to 255, so adding 0.5 and truncating rounds without a
        // further clamp.
        for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>(rgb[k] + 0.5f);
      }
    }
  });
}

void WarpByOffsets(const RgbImage& picture, const std::vector<int16_t>& offsets, RgbImage& out) {
  const int w = picture.width, h = picture.height;
  if (out.width != w || out.height != h) out = RgbImage(w, h);
  // An offset of 512 means half a pixel; the int16_t range reaches just under 32 pixels either
  // way.
  constexpr float kStep = 1.0f / kOffsetSteps;
  ParallelRows(h, [&](int begin, int end) {
    float rgb[3];
    for (int y = begin; y < end; ++y) {
      uint8_t* dst = out.at(0, y);
      const int16_t* o = &offsets[2 * static_cast<size_t>(y) * w];
      for (int x = 0; x < w; ++x, dst += 3, o += 2) {
        if (o[0] == 0 && o[1] == 0) {  // most paint lies on its pixel
          std::copy_n(picture.at(x, y), 3, dst);
          continue;
        }
        Bilinear<uint8_t, 3>(picture.pixels.data(), w, h, x + o[0] * kStep, y + o[1] * kStep, rgb);
        for (int k = 0; k < 3; ++k) dst[k] = static_cast<uint8_t>(rgb[k] + 0.5f);
      }
    }
  });
}

// Both fields must have the same size, as forward is read with backward's width and height.
void OcclusionMask(const FlowField& backward, const FlowField& forward, std::vector<uint8_t>& mask) {
  const int w = backward.width, h = backward.height;
  mask.assign(static_cast<size_t>(w) * h, 0);
  ParallelRows(h, [&](int begin, int end) {
    float f[2];
    for (int y = begin; y < end; ++y) {
      for (int x = 0; x < w; ++x) {
        const float bx = backward.dx(x, y), by = backward.dy(x, y);
        const float sx = x + bx, sy = y + by;
        // Tested first, because Bilinear would clamp an outside position and compare with the flow
        // of an unrelated edge pixel.
        uint8_t bad = sx < 0 || sy < 0 || sx > w - 1 || sy > h - 1;
        if (!bad) {
          // Forward-backward consistency (Sundaram, Brox and Keutzer 2010).
          Bilinear<float, 2>(forward.xy.data(), w, h, sx, sy, f);
          const float ex = bx + f[0], ey = by + f[1];
          // Compares squared lengths; the tolerance grows with the motion. For a backward flow of
          // (10, 0), a forward flow of (-9, 0) leaves 1 against 0.01 * 181 + 0.5 = 2.31 and
          // passes, while (-8, 0) leaves 4 against 2.14 and is marked.
          bad = ex * ex + ey * ey > 0.01f * (bx * bx + by * by + f[0] * f[0] + f[1] * f[1]) + 0.5f;
        }
        mask[static_cast<size_t>(y) * w + x] = bad;
      }
    }
  });
}
