// BMP: uncompressed 24-bit Windows bitmaps in and out.
// Reading accepts "BM" files with 24 bits per pixel, pixel data at bfOffBits, rows padded
// to 4 bytes, bottom row first (a negative height, rows top-down, is flipped on reading).
// It refuses, with a short reason and without allocating more than the data the file
// holds, anything else: short headers, other bit depths, compression, a zero or absurd
// size, byte counts that overflow, pixel data the file does not contain.
// Writing produces the 54-byte-header layout; the file variant writes a temporary file
// beside the target and renames it over the target only when every write succeeded.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "document/RgbImage.h"

bool ReadBMP(std::istream& in, RgbImage& out, std::string* reason);
bool ReadBMPFile(const std::string& path, RgbImage& out, std::string* reason);

bool WriteBMP(std::ostream& out, int width, int height, const uint8_t* rgb);
bool WriteBMPFile(const std::string& path, int width, int height, const uint8_t* rgb, std::string* reason);
