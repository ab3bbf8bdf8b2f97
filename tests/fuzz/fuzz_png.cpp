// libFuzzer target for the PNG reader: any bytes must be refused with a reason or give a
// consistent picture; a small one must survive a PNG write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "document/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Far below a real machine's limit, so the fuzzer's memory cap is never the one that bites.
  static const PictureLimits limits = [] {
    PictureLimits l;
    l.maxPixels = 1 << 20;
    return l;
  }();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  RgbImage img;
  std::string reason;
  if (!ReadPNG(in, img, &reason, limits)) {
    if (reason.empty() || !img.empty()) std::abort();
    return 0;
  }
  if (img.width <= 0 || img.height <= 0 || static_cast<int64_t>(img.width) * img.height > limits.maxPixels ||
      img.pixels.size() != static_cast<size_t>(img.width) * img.height * 3)
    std::abort();
  if (img.pixels.size() > 3 * 65536) return 0;  // writing large pictures only slows the search

  std::ostringstream out;
  if (!WritePNG(out, img.width, img.height, img.pixels.data())) std::abort();
  std::istringstream again(out.str());
  RgbImage back;
  if (!ReadPNG(again, back, &reason, limits)) std::abort();
  if (back.width != img.width || back.height != img.height || back.pixels != img.pixels) std::abort();
  return 0;
}
