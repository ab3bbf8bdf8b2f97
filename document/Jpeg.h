// JPEG: JPEG files in and out, RgbImage layout in memory (rows bottom first, red green blue).
// Reading takes baseline and progressive files in greyscale, YCbCr or RGB and turns them
// upright by their EXIF orientation (ExifOrientation.h); CMYK, YCCK and other colour spaces
// are refused. The size in the frame header is checked against the limits before any pixel
// buffer exists. Damaged data (a cut in the middle of the scan or between scans, bad codes,
// too many scans) is refused with a reason in plain words (libjpeg's own after it), never
// shown half-decoded; libjpeg never prints and never exits. A file whose scans are complete
// but whose final end marker is missing is read, with a *warning (empty otherwise).
// Writing gives a baseline YCbCr file without chroma subsampling at the given quality.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "document/PictureLimits.h"
#include "document/RgbImage.h"

constexpr int kJpegQuality = 92;
constexpr int kJpegMaxSide = 65500;  // the format's own limit

bool ReadJPEG(std::istream& in, RgbImage& out, std::string* reason,
              const PictureLimits& limits = DefaultPictureLimits(), std::string* warning = nullptr);

bool WriteJPEG(std::ostream& out, int width, int height, const uint8_t* rgb, int quality = kJpegQuality);
