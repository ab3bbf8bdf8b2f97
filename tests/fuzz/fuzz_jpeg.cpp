// libFuzzer target for the JPEG reader: any bytes must be refused with a reason or give a
// consistent picture; a small one must survive a JPEG write (lossy) and a second read at
// its size.
#include "formats/Jpeg.h"
#include "tests/fuzz/PictureReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto write = [](std::ostream& out, int w, int h, const uint8_t* rgb) { return WriteJPEG(out, w, h, rgb); };
  return FuzzPictureReader(data, size, ReadJPEG, write, false);
}
