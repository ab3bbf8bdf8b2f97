// OpticalFlow: dense motion between two frames, and moving a painting along it.
// A FlowField gives, for every pixel of the frame it belongs to, where that pixel's content
// lies in the other frame: (x + dx, y + dy), in pixels, in RgbImage coordinates (row 0 at
// the bottom, so dy > 0 is upwards). Flow between RgbImage frames is OpenCV's DIS optical
// flow on their luminance; OpenCV stays inside the .cpp files. WarpBackward pulls a
// picture along a flow (bilinear; samples outside are clamped to the edge). The occlusion
// mask marks the pixels a warp cannot carry: whose forward and backward flows disagree
// (occluded, or badly estimated) or whose source lies outside the other frame (new in view).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "formats/RgbImage.h"

struct FlowField {
  int width = 0, height = 0;
  std::vector<float> xy;  // dx, dy per pixel, rows in RgbImage order
  float dx(int x, int y) const { return xy[(static_cast<size_t>(y) * width + x) * 2]; }
  float dy(int x, int y) const { return xy[(static_cast<size_t>(y) * width + x) * 2 + 1]; }
};

enum class FlowQuality { kFast, kMedium };

class OpticalFlow {
 public:
  explicit OpticalFlow(FlowQuality quality = FlowQuality::kMedium);
  ~OpticalFlow();
  OpticalFlow(const OpticalFlow&) = delete;
  OpticalFlow& operator=(const OpticalFlow&) = delete;

  // The flow of `from`'s pixels into `to` (both of one size): from(x, y) ~ to(x + dx, y + dy).
  void Compute(const RgbImage& from, const RgbImage& to, FlowField& flow);
  // The same for frames already turned into luminance (one byte a pixel, RgbImage rows).
  void ComputeGray(const std::vector<uint8_t>& from, const std::vector<uint8_t>& to, int width, int height,
                   FlowField& flow);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The luminance OpticalFlow works on (Rec. 601 weights), one byte a pixel.
void FlowLuminance(const RgbImage& image, std::vector<uint8_t>& gray);

// out(x, y) = picture(x + dx, y + dy), bilinear, for `flow` of the frame `out` stands for
// (to carry frame t-1's painting to frame t, pass the flow of frame t into frame t-1).
void WarpBackward(const RgbImage& picture, const FlowField& flow, RgbImage& out);

// out(x, y) = picture(x + dx, y + dy), bilinear, for offsets given as whole steps of
// 1/kOffsetSteps pixel, two a pixel (dx, dy), RgbImage rows: paint's sub-pixel place.
constexpr int kOffsetSteps = 1024;
void WarpByOffsets(const RgbImage& picture, const std::vector<int16_t>& offsets, RgbImage& out);

// 1 where a backward warp by `backward` (frame t into t-1) cannot be trusted, given
// `forward` (frame t-1 into t): the two flows do not undo each other, or the pixel's
// source lies outside frame t-1 (it came into view). 0 elsewhere. RgbImage row order.
void OcclusionMask(const FlowField& backward, const FlowField& forward, std::vector<uint8_t>& mask);
