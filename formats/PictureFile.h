// PictureFile: reading and writing pictures in any format of the table (PictureFormats.h).
// Reading chooses the format by the data's first bytes, never by the file's name, and
// refuses anything else with a reason; every reader checks the size against the limits
// before any pixels exist. Writing chooses the format by the name's extension, in any case
// (no extension: the table's first row, BMP); another extension, or one of strokes (.svg),
// is refused. Files are written whole or not at all (SafeFile.h). Pictures are RgbImage
// layout (bottom row first).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "formats/PictureFormats.h"
#include "formats/PictureLimits.h"
#include "formats/RgbImage.h"

// The stream must be seekable (BMP reads its pixels at an offset). A picture read from a
// slightly damaged file (Png.h, Jpeg.h) comes with a *warning; otherwise *warning is empty.
bool ReadPicture(std::istream& in, RgbImage& out, std::string* reason,
                 const PictureLimits& limits = DefaultPictureLimits(), std::string* warning = nullptr);
bool ReadPictureFile(const std::string& path, RgbImage& out, std::string* reason, std::string* warning = nullptr);

bool WritePicture(std::ostream& out, const PictureFormat& format, int width, int height, const uint8_t* rgb);
bool WritePictureFile(const std::string& path, int width, int height, const uint8_t* rgb, std::string* reason);
// The same in the given format, whatever the name.
bool WritePictureFileAs(const std::string& path, const PictureFormat& format, int width, int height,
                        const uint8_t* rgb, std::string* reason);
