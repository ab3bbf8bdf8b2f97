/*
 * Routes pictures between streams or files and the codecs in the format table. A read peeks at the
 * first bytes, rewinds and passes the whole stream to the matching reader. A write settles the
 * format, refuses what cannot be saved, and only then starts on the file, with the codec run as a
 * callback of the whole-or-nothing writer.
 */
#include "formats/PictureFile.h"

#include <fstream>
#include <istream>
#include <utility>
#include <vector>

#include "formats/Fail.h"
#include "formats/SafeFile.h"

bool ReadPicture(std::istream& in, RgbImage& out, std::string* reason, const PictureLimits& limits,
                 std::string* warning) {
  if (warning) warning->clear();
  std::vector<uint8_t> head(PictureSignatureBytes());
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  const size_t got = static_cast<size_t>(in.gcount());
  // A file shorter than the longest signature sets the end and fail flags; without clearing them
  // the seek and the reader's own reads would fail.
  in.clear();
  in.seekg(0, std::ios::beg);
  if (got == 0) return Fail(reason, "the file is empty");
  // Passes the count really read, so a short file is not matched against bytes that never came.
  const PictureFormat* format = SniffPictureFormat(head.data(), got);
  if (!format) return Fail(reason, "not a " + ReadableFormatNames() + " file");
  return format->read(in, out, reason, limits, warning);
}

bool ReadPictureFile(const std::string& path, RgbImage& out, std::string* reason, std::string* warning) {
  if (warning) warning->clear();
  std::ifstream in;
  if (!OpenForReading(path, in, reason)) return false;
  return ReadPicture(in, out, reason, DefaultPictureLimits(), warning);
}

bool WritePicture(std::ostream& out, const PictureFormat& format, int width, int height, const uint8_t* rgb) {
  return format.write && format.write(out, width, height, rgb);
}

bool WritePictureFile(const std::string& path, int width, int height, const uint8_t* rgb, std::string* reason) {
  const PictureFormat* format = PictureFormatForName(path, reason);
  return format && WritePictureFileAs(path, *format, width, height, rgb, reason);
}

bool WritePictureFileAs(const std::string& path, const PictureFormat& format, int width, int height,
                        const uint8_t* rgb, std::string* reason) {
  // These checks come before the file is touched, so a refusal here creates nothing on disk. A
  // format without a writer is tested first, as its row has no codec to call.
  if (!format.write) return Fail(reason, std::string(format.name) + " files hold no pixels");
  if (width <= 0 || height <= 0 || !rgb) return Fail(reason, "there is no picture to save");
  if (format.fits && !format.fits(width, height, reason)) return false;
  return WriteWholeOrNothing(
      path, [&](std::ostream& out) { return WritePicture(out, format, width, height, rgb); }, reason);
}
