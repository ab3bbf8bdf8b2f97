// libFuzzer target for the BMP reader: any bytes must be refused with a reason or give a
// consistent picture that survives a write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "formats/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  RgbImage img;
  std::string reason;
  if (!ReadBMP(in, img, &reason)) {
    if (reason.empty()) std::abort();
    return 0;
  }
  if (img.width <= 0 || img.height <= 0 ||
      img.pixels.size() != static_cast<size_t>(img.width) * img.height * 3)
    std::abort();
  // A picture can only come from pixel data the input holds.
  if (img.pixels.size() > size) std::abort();

  std::ostringstream out;
  if (!WriteBMP(out, img.width, img.height, img.pixels.data())) std::abort();
  std::istringstream again(out.str());
  RgbImage back;
  if (!ReadBMP(again, back, &reason)) std::abort();
  if (back.width != img.width || back.height != img.height || back.pixels != img.pixels) std::abort();
  return 0;
}
