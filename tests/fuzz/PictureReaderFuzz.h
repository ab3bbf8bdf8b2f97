// The checks the PNG and JPEG reader fuzzers share: any bytes must be refused with a
// reason and no picture, or give a consistent picture within the limits; a small one must
// survive a write and a second read at its size, and unchanged when the format is
// lossless, and with no warning. read(stream, image, reason, limits, warning) and
// write(stream, w, h, rgb) are the format's own functions. Aborts on a violation, as libFuzzer expects.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "document/PictureLimits.h"
#include "document/RgbImage.h"

template <class Read, class Write>
int FuzzPictureReader(const uint8_t* data, size_t size, Read read, Write write, bool lossless) {
  // Far below a real machine's limit, so the fuzzer's memory cap is never the one that bites.
  static const PictureLimits limits = [] {
    PictureLimits l;
    l.maxPixels = 1 << 20;
    return l;
  }();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  RgbImage img;
  std::string reason, warning;
  if (!read(in, img, &reason, limits, &warning)) {
    if (reason.empty() || !img.empty()) std::abort();
    return 0;
  }
  if (img.width <= 0 || img.height <= 0 || static_cast<int64_t>(img.width) * img.height > limits.maxPixels ||
      img.pixels.size() != static_cast<size_t>(img.width) * img.height * 3)
    std::abort();
  if (img.pixels.size() > 3 * 65536) return 0;  // writing large pictures only slows the search

  std::ostringstream out;
  if (!write(out, img.width, img.height, img.pixels.data())) std::abort();
  std::istringstream again(out.str());
  RgbImage back;
  if (!read(again, back, &reason, limits, &warning) || !warning.empty()) std::abort();
  if (back.width != img.width || back.height != img.height) std::abort();
  if (lossless && back.pixels != img.pixels) std::abort();
  return 0;
}
