// FlickerMeter: how much a painted video flickers, and how far it strays from its source.
// Fed the source frame and the output frame for t = 0, 1, ..., it measures:
// - the temporal warping error: the mean squared difference (RGB in 0..1, averaged over
//   the three channels) between output t and output t-1 warped by the SOURCE's optical
//   flow, over the pixels the occlusion mask keeps, averaged over the frame pairs;
// - the colour error: the mean squared difference between output and source frames;
// - the share of output pixels equal, all three bytes, to the same pixel one frame before.
// An output larger than its source (padded to even sides) is compared on the source's area.
#pragma once

#include <vector>

#include "formats/RgbImage.h"
#include "video/OpticalFlow.h"

class FlickerMeter {
 public:
  explicit FlickerMeter(FlowQuality quality = FlowQuality::kMedium) : flow_(quality) {}

  void Add(const RgbImage& source, const RgbImage& output);

  long frames() const { return frames_; }
  double WarpingError() const { return pairs_ ? warpSum_ / pairs_ : 0.0; }
  double ColourError() const { return frames_ ? colourSum_ / frames_ : 0.0; }
  double UnchangedShare() const { return pairs_ ? unchangedSum_ / pairs_ : 0.0; }

 private:
  OpticalFlow flow_;
  RgbImage lastSource_, lastOutput_, warped_;
  std::vector<uint8_t> grayLast_, grayNow_, mask_;
  FlowField backward_, forward_;
  long frames_ = 0, pairs_ = 0;
  double warpSum_ = 0, colourSum_ = 0, unchangedSum_ = 0;
};

// The output cut to w x h (bottom-left kept), for comparing a padded frame with its source.
RgbImage CropTo(const RgbImage& image, int w, int h);
