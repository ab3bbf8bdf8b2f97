/*
 * Compares each painted frame with its source and with the painted frame before it, adding one
 * mean per frame or pair to running sums. Add must be given the frames in order, since it keeps
 * the last source, output and luminance for the next call.
 */
#include "video/FlickerMeter.h"

#include <cstring>

RgbImage CropTo(const RgbImage& image, int w, int h) {
  if (image.width == w && image.height == h) return image;
  RgbImage out(w, h);
  // Padding adds rows at the bottom of the picture's top-first layout: in RgbImage rows,
  // the padded row is row 0, so the source's rows are the top h.
  const int skip = image.height - h;
  for (int y = 0; y < h; ++y) std::memcpy(out.at(0, y), image.at(0, y + skip), static_cast<size_t>(w) * 3);
  return out;
}

void FlickerMeter::Add(const RgbImage& source, const RgbImage& rawOutput) {
  const RgbImage output = CropTo(rawOutput, source.width, source.height);
  const size_t n = static_cast<size_t>(source.width) * source.height;
  double colour = 0;
  for (size_t i = 0; i < 3 * n; ++i) {
    const double d = (output.pixels[i] - static_cast<double>(source.pixels[i])) / 255.0;
    colour += d * d;
  }
  colourSum_ += n ? colour / (3 * n) : 0;
  FlowLuminance(source, grayNow_);
  // The first frame, or one whose source changed size, has no pair to measure.
  if (frames_ > 0 && lastSource_.width == source.width && lastSource_.height == source.height) {
    flow_.ComputeGray(grayNow_, grayLast_, source.width, source.height, backward_);
    flow_.ComputeGray(grayLast_, grayNow_, source.width, source.height, forward_);
    OcclusionMask(backward_, forward_, mask_);
    WarpBackward(lastOutput_, backward_, warped_);
    double sum = 0;
    long kept = 0, same = 0;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* a = &output.pixels[3 * i];
      const uint8_t* b = &lastOutput_.pixels[3 * i];
      // Counted before the mask, so occluded pixels take part in this share.
      same += a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
      if (mask_[i]) continue;
      const uint8_t* c = &warped_.pixels[3 * i];
      for (int k = 0; k < 3; ++k) {
        const double d = (a[k] - static_cast<double>(c[k])) / 255.0;
        sum += d * d;
      }
      ++kept;
    }
    warpSum_ += kept ? sum / (3.0 * kept) : 0;
    unchangedSum_ += n ? static_cast<double>(same) / n : 0;
    ++pairs_;
  }
  lastSource_ = source;
  lastOutput_ = output;
  // The old buffer becomes grayNow_ and is filled anew by the next call.
  grayLast_.swap(grayNow_);
  ++frames_;
}
