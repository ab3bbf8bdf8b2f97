// libFuzzer target for the PNG reader: any bytes must be refused with a reason or give a
// consistent picture; a small one must survive a PNG write and a second read unchanged.
#include "formats/Png.h"
#include "tests/fuzz/PictureReaderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzPictureReader(data, size, ReadPNG, WritePNG, true);
}
