// PictureFile: reading and writing pictures in any supported format (BMP, PNG, JPEG).
// Reading chooses the format by the data's first bytes, never by the file's name, and
// refuses anything else with a reason; the size limits apply to PNG and JPEG before any
// pixels exist (BMP keeps its own checks against the file's length). Writing chooses the
// format by the name's extension, in any case: .png, .jpg or .jpeg, .bmp or no extension at
// all for BMP; another extension is refused. Files are written whole or not at all
// (SafeFile.h), JPEG at kJpegQuality. Pictures are RgbImage layout (bottom row first).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "document/PictureLimits.h"
#include "document/RgbImage.h"

enum class PictureFormat { kBmp, kPng, kJpeg };

// The format whose signature starts these bytes; false when none does.
bool SniffPictureFormat(const uint8_t* head, size_t size, PictureFormat* format);
// The format a file of this name is written in; false with a reason for an unknown extension.
bool PictureFormatForName(const std::string& path, PictureFormat* format, std::string* reason);

// The stream must be seekable (BMP reads its pixels at an offset). A picture read from a
// slightly damaged file (Png.h, Jpeg.h) comes with a *warning; otherwise *warning is empty.
bool ReadPicture(std::istream& in, RgbImage& out, std::string* reason,
                 const PictureLimits& limits = DefaultPictureLimits(), std::string* warning = nullptr);
bool ReadPictureFile(const std::string& path, RgbImage& out, std::string* reason, std::string* warning = nullptr);

bool WritePicture(std::ostream& out, PictureFormat format, int width, int height, const uint8_t* rgb);
bool WritePictureFile(const std::string& path, int width, int height, const uint8_t* rgb, std::string* reason);
