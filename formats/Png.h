// PNG: PNG files in and out, RgbImage layout in memory (rows bottom first, red green blue).
// Reading takes every standard kind: grey, palette, RGB, with or without alpha or a tRNS
// transparency, 1 to 16 bits, interlaced or not. Grey becomes equal red, green and blue;
// 16-bit samples are scaled to 8 bits with rounding; transparency is composited over white
// in the file's own values (no gamma or colour profile is applied). The size in IHDR is
// checked against the limits before any pixel buffer exists. A damaged file (bad signature,
// CRC error in a critical chunk or in tRNS, too little image data, cut short) is refused with
// a reason in plain words (libpng's own after it) and leaves `out` untouched; libpng never
// prints. A CRC error in an ancillary chunk the reader skips anyway (gAMA, iCCP, tEXt...) only
// gives a *warning (empty otherwise). Writing gives an 8-bit RGB, non-interlaced file, or from
// 16-bit samples (a height map; rows bottom first as well) a 16-bit grey one.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "formats/PictureLimits.h"
#include "formats/RgbImage.h"

bool ReadPNG(std::istream& in, RgbImage& out, std::string* reason,
             const PictureLimits& limits = DefaultPictureLimits(), std::string* warning = nullptr);

bool WritePNG(std::ostream& out, int width, int height, const uint8_t* rgb);
bool WritePNGGrey16(std::ostream& out, int width, int height, const uint16_t* grey);
