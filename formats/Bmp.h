// BMP: uncompressed 24-bit Windows bitmaps in and out (RgbImage layout in memory).
// Reading takes "BM" files with 24 bits per pixel, no compression, an info header of 40 bytes
// or more and pixel data at bfOffBits (from the stream's start; the stream must be seekable),
// rows padded to 4 bytes, bottom row first; a negative height (rows top-down) is flipped.
// Anything else fails with a short reason before more is allocated than the file holds:
// zero or negative width, a side above 65535, over 2^31 - 1 pixel bytes, more pixels than
// the limits allow, data missing. BMP files give no warnings.
// Writing produces the 54-byte-header layout; the file variant writes a temporary file
// beside the target and renames it over the target only when every write succeeded.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "formats/PictureLimits.h"
#include "formats/RgbImage.h"

bool ReadBMP(std::istream& in, RgbImage& out, std::string* reason, const PictureLimits& limits = DefaultPictureLimits(),
             std::string* warning = nullptr);
bool ReadBMPFile(const std::string& path, RgbImage& out, std::string* reason);

bool WriteBMP(std::ostream& out, int width, int height, const uint8_t* rgb);
// False, with a reason, when the file would pass the format's 4 GiB.
bool BmpFits(int width, int height, std::string* reason);
bool WriteBMPFile(const std::string& path, int width, int height, const uint8_t* rgb, std::string* reason);
