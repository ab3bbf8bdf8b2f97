/*
 * Decides which format a picture is in, or is to be written in, and passes the work to the BMP,
 * PNG or JPEG code. Reading goes by content: ReadPictureFile opens the file, and ReadPicture takes
 * its first bytes, rewinds and calls the matching reader. Writing goes by name: WritePictureFile
 * picks the format from the extension, checks the picture, and has WritePicture fill the stream
 * that WriteWholeOrNothing provides, while BMP files go through WriteBMPFile instead.
 */
#include "document/PictureFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <istream>
#include <utility>

#include "document/Bmp.h"
#include "document/Jpeg.h"
#include "document/Png.h"
#include "document/SafeFile.h"

namespace {

// The result is false every time, so a refusal is a single return statement; a null reason is
// allowed.
bool Fail(std::string* reason, std::string text) {
  if (reason) *reason = std::move(text);
  return false;
}

// Data shorter than the signature is no match, and the size test keeps memcmp within the bytes
// given.
bool StartsWith(const uint8_t* head, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(head, signature, length) == 0;
}

// The extension of the last path component, lower case, without the dot; "" when none.
std::string Extension(const std::string& path) {
  // Folders are cut off first, or the dot in "my.pictures/photo" would pass for the start of an
  // extension.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return "";  // ".png" alone is a hidden file's name
  std::string ext = name.substr(dot + 1);
  // tolower is undefined for negative values other than EOF, which a plain char outside ASCII can
  // be, hence the unsigned char.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

// *format is written only on a match.
bool SniffPictureFormat(const uint8_t* head, size_t size, PictureFormat* format) {
  if (StartsWith(head, size, "\x89PNG\r\n\x1a\n", 8))
    *format = PictureFormat::kPng;
  else if (StartsWith(head, size, "\xFF\xD8\xFF", 3))
    *format = PictureFormat::kJpeg;
  else if (StartsWith(head, size, "BM", 2))
    *format = PictureFormat::kBmp;
  else
    return false;
  return true;
}

bool PictureFormatForName(const std::string& path, PictureFormat* format, std::string* reason) {
  const std::string ext = Extension(path);
  // Names such as "photo", "photo." and ".png" all give an empty extension and become BMP.
  if (ext.empty() || ext == "bmp")
    *format = PictureFormat::kBmp;
  else if (ext == "png")
    *format = PictureFormat::kPng;
  else if (ext == "jpg" || ext == "jpeg")
    *format = PictureFormat::kJpeg;
  else
    return Fail(reason, "." + ext + " is not a kind of picture that can be saved (use .bmp, .png, .jpg or .jpeg)");
  return true;
}

bool ReadPicture(std::istream& in, RgbImage& out, std::string* reason, const PictureLimits& limits,
                 std::string* warning) {
  if (warning) warning->clear();
  uint8_t head[8];
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const size_t got = static_cast<size_t>(in.gcount());
  // A file shorter than 8 bytes sets the end and fail bits; left set, they would make the seek
  // fail.
  in.clear();
  in.seekg(0, std::ios::beg);
  if (got == 0) return Fail(reason, "the file is empty");
  PictureFormat format;
  if (!SniffPictureFormat(head, got, &format)) return Fail(reason, "not a BMP, PNG or JPEG file");
  switch (format) {
    case PictureFormat::kPng: return ReadPNG(in, out, reason, limits, warning);
    case PictureFormat::kJpeg: return ReadJPEG(in, out, reason, limits, warning);
    case PictureFormat::kBmp: break;
  }
  // ReadBMP takes neither limits nor a warning, so *warning stays empty as cleared above.
  return ReadBMP(in, out, reason);
}

bool ReadPictureFile(const std::string& path, RgbImage& out, std::string* reason, std::string* warning) {
  // Cleared here too, since a file that cannot be opened returns before ReadPicture is reached.
  if (warning) warning->clear();
  std::ifstream in;
  if (!OpenForReading(path, in, reason)) return false;
  return ReadPicture(in, out, reason, DefaultPictureLimits(), warning);
}

bool WritePicture(std::ostream& out, PictureFormat format, int width, int height, const uint8_t* rgb) {
  switch (format) {
    case PictureFormat::kPng: return WritePNG(out, width, height, rgb);
    case PictureFormat::kJpeg: return WriteJPEG(out, width, height, rgb);
    case PictureFormat::kBmp: break;
  }
  return WriteBMP(out, width, height, rgb);
}

bool WritePictureFile(const std::string& path, int width, int height, const uint8_t* rgb, std::string* reason) {
  PictureFormat format;
  if (!PictureFormatForName(path, &format, reason)) return false;
  if (format == PictureFormat::kBmp) return WriteBMPFile(path, width, height, rgb, reason);
  if (width <= 0 || height <= 0 || !rgb) return Fail(reason, "there is no picture to save");
  // WriteJPEG gives back only a bool, so the reason has to be made here: a side of 65500 passes,
  // 65501 is refused.
  if (format == PictureFormat::kJpeg && (width > kJpegMaxSide || height > kJpegMaxSide))
    return Fail(reason, "the picture is too large for a JPEG file (at most " + std::to_string(kJpegMaxSide) +
                            " pixels a side)");
  return WriteWholeOrNothing(
      path, [&](std::ostream& out) { return WritePicture(out, format, width, height, rgb); }, reason);
}
