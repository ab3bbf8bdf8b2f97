/*
 * Converts between 24-bit BMP streams and packed RGB pixels held bottom row first. On reading, the
 * headers are checked field by field, then the stream's length is compared with what they promise,
 * and only then is one buffer allocated, filled, unpacked in place and moved into the result. On
 * writing, a fixed header goes out first, followed by one padded row at a time from a small reused
 * buffer. The path variants add the opening of the file, or hand over to the writer shared by the
 * picture formats.
 */
#include "formats/Bmp.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "formats/Fail.h"
#include "formats/PictureFile.h"
#include "formats/PictureFormats.h"
#include "formats/SafeFile.h"

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
constexpr int64_t kMaxSide = 65535;
// Keeps every pixel offset 3 * (y * w + x) inside an int for the code that indexes pictures.
constexpr int64_t kMaxPixelBytes = INT_MAX;

// Assembling from single bytes gives the file's little-endian order on any host and needs no
// alignment of p: bytes 18 00 give 24.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not
  // fit after moving up 24 bits.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Width and height are signed in the file, so FF FF FF FF must read as -1 and be refused, not as
// about four billion.
int32_t I32(const uint8_t* p) { return static_cast<int32_t>(U32(p)); }

// The cursor is taken by reference and left just past the value, so the order of the Put calls is
// itself the layout of the header.
void Put16(uint8_t*& p, uint16_t v) {
  *p++ = static_cast<uint8_t>(v);
  *p++ = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t*& p, uint32_t v) {
  for (int i = 0; i < 4; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
}

// File rows are padded to a multiple of 4 bytes.
int64_t FileRowBytes(int64_t width) { return (3 * width + 3) & ~int64_t{3}; }

// Turns file rows (blue, green, red + pad) into packed RGB rows, in place: the output
// never overtakes the input because output rows are never longer than file rows.
void UnpackRows(uint8_t* data, int width, int rows, int64_t fileRow) {
  // With width 2, file rows are 8 bytes and output rows 6, so row 1 is read from offset 8 and
  // written at offset 6. Rows must be handled in ascending order, since a later row's output can
  // land on an earlier row's input.
  const size_t outRow = static_cast<size_t>(width) * 3;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* src = data + static_cast<size_t>(y) * fileRow;
    uint8_t* dst = data + static_cast<size_t>(y) * outRow;
    for (size_t i = 0; i < outRow; i += 3) {
      // All three bytes are read before any is written, because in row 0 (and in all rows when
      // there is no padding) source and target are the same bytes.
      const uint8_t b = src[i], g = src[i + 1], r = src[i + 2];
      dst[i] = r;
      dst[i + 1] = g;
      dst[i + 2] = b;
    }
  }
}

// Expects packed rows without padding, so it must run after UnpackRows. Rows are swapped in pairs
// from the outside in; with an odd count the middle row stays where it is.
void FlipRows(uint8_t* data, int width, int rows) {
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<uint8_t> tmp(row);
  for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = data + static_cast<size_t>(top) * row;
    uint8_t* b = data + static_cast<size_t>(bottom) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace

// `out` is assigned only after the last check has passed, so a failed read leaves the caller's
// picture as it was. The unnamed last parameter is there to match the PictureReader signature in
// the format table.
bool ReadBMP(std::istream& in, RgbImage& out, std::string* reason, const PictureLimits& limits, std::string*) {
  uint8_t h[kHeadersSize];
  if (!in.read(reinterpret_cast<char*>(h), kHeadersSize))
    return Fail(reason, "the file is too short to be a BMP file");
  if (h[0] != 'B' || h[1] != 'M') return Fail(reason, "not a BMP file");
  const uint32_t offBits = U32(h + 10);
  const uint32_t infoSize = U32(h + 14);
  const int64_t width = I32(h + 18);
  const int64_t signedHeight = I32(h + 22);
  const uint16_t bitCount = U16(h + 28);
  const uint32_t compression = U32(h + 30);

  if (bitCount != 24)
    return Fail(reason, "only 24-bit BMP files are supported (this one has " +
                            std::to_string(bitCount) + " bits per pixel)");
  // Older (OS/2) headers are shorter and place the fields elsewhere.
  if (infoSize < kInfoHeaderSize) return Fail(reason, "this kind of BMP header is not supported");
  // JPEG, PNG, run-length or bit-field data is no raw pixel array.
  if (compression != 0) return Fail(reason, "compressed BMP files are not supported");
  if (width == 0 || signedHeight == 0) return Fail(reason, "the picture has no pixels");
  if (width < 0) return Fail(reason, "the picture has a negative width");
  // The sign only tells the row order. Height is kept in 64 bits so that negating -2147483648
  // cannot overflow; the side limit below then refuses it.
  const bool topDown = signedHeight < 0;
  const int64_t height = topDown ? -signedHeight : signedHeight;
  // The sides are tested first and the product is computed in 64 bits: 65535 x 65535 passes the
  // side test, but its roughly 12.9 billion bytes fail the last one.
  if (width > kMaxSide || height > kMaxSide || 3 * width * height > kMaxPixelBytes)
    return Fail(reason, "the picture is too large (" + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels)");
  if (!CheckPictureSize(width, height, limits, reason)) return false;
  // With a 40-byte info header the pixels can start at 54 at the earliest. The sum is 64-bit, so a
  // huge infoSize cannot wrap round to a small number.
  if (offBits < kFileHeaderSize + static_cast<int64_t>(infoSize))
    return Fail(reason, "the pixel data overlaps the headers");

  // Never allocate more than the file holds.
  in.seekg(0, std::ios::end);
  const std::streamoff fileSize = in.tellg();
  // tellg gives -1 when the stream cannot seek or has failed.
  if (fileSize < 0) return Fail(reason, "the file cannot be read");
  // A width of 5 needs 15 bytes of pixels, which are padded to 16 in the file.
  const int64_t fileRow = FileRowBytes(width);
  const int64_t dataBytes = fileRow * height;
  if (static_cast<int64_t>(offBits) > fileSize || fileSize - offBits < dataBytes)
    return Fail(reason, "the file is truncated");

  std::vector<uint8_t> data(static_cast<size_t>(dataBytes));
  // Seeks instead of reading on, because a longer info header or other data may lie between the 54
  // bytes read so far and the pixels.
  in.seekg(offBits, std::ios::beg);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(dataBytes)))
    return Fail(reason, "the file is truncated");

  const int w = static_cast<int>(width), rows = static_cast<int>(height);
  UnpackRows(data.data(), w, rows, fileRow);
  // Drops the tail left over once the padding is squeezed out, so the vector holds exactly 3 *
  // width * height bytes.
  data.resize(static_cast<size_t>(3 * width * height));
  // Rows stored bottom first already match RgbImage; only a top-down file needs turning over.
  if (topDown) FlipRows(data.data(), w, rows);

  out.width = w;
  out.height = rows;
  out.pixels = std::move(data);
  return true;
}

// Reads under the default limits, as no others are passed on.
bool ReadBMPFile(const std::string& path, RgbImage& out, std::string* reason) {
  std::ifstream in;
  if (!OpenForReading(path, in, reason)) return false;
  return ReadBMP(in, out, reason);
}

bool WriteBMP(std::ostream& out, int width, int height, const uint8_t* rgb) {
  if (width <= 0 || height <= 0 || !rgb) return false;
  const int64_t fileRow = FileRowBytes(width);
  const int64_t imageSize = fileRow * height;
  // bfSize is a 32-bit field, so a larger total could not be recorded. BmpFits makes the same test
  // beforehand and gives a reason; here the result is just false.
  if (kHeadersSize + imageSize > UINT32_MAX) return false;

  uint8_t header[kHeadersSize];
  uint8_t* p = header;
  *p++ = 'B';
  *p++ = 'M';
  // The fields must stay in this order and at these widths: 2 + 4 + 2 + 2 + 4 bytes make the file
  // header's 14, and the rest make the info header's 40.
  Put32(p, static_cast<uint32_t>(kHeadersSize + imageSize));  // bfSize
  Put16(p, 0);                                                 // bfReserved1
  Put16(p, 0);                                                 // bfReserved2
  Put32(p, kHeadersSize);                                      // bfOffBits
  Put32(p, kInfoHeaderSize);                                   // biSize
  Put32(p, static_cast<uint32_t>(width));                      // biWidth
  // A positive height declares the bottom row first, which is how `rgb` is laid out, so rows are
  // written without flipping.
  Put32(p, static_cast<uint32_t>(height));                     // biHeight
  Put16(p, 1);                                                 // biPlanes
  Put16(p, 24);                                                // biBitCount
  Put32(p, 0);                                                 // biCompression
  // Zero is allowed here for uncompressed data.
  Put32(p, 0);                                                 // biSizeImage
  Put32(p, 2834);                                              // biXPelsPerMeter
  Put32(p, 2834);                                              // biYPelsPerMeter
  Put32(p, 0);                                                 // biClrUsed
  Put32(p, 0);                                                 // biClrImportant
  out.write(reinterpret_cast<const char*>(header), kHeadersSize);

  std::vector<uint8_t> row(static_cast<size_t>(fileRow), 0);  // pad bytes stay zero
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  // Testing the stream on each turn ends the loop at the first failed write, for instance on a
  // full disk.
  for (int y = 0; y < height && out; ++y) {
    const uint8_t* src = rgb + static_cast<size_t>(y) * rowBytes;
    for (size_t i = 0; i < rowBytes; i += 3) {
      row[i] = src[i + 2];
      row[i + 1] = src[i + 1];
      row[i + 2] = src[i];
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(fileRow));
  }
  // Flushing before the state is tested lets errors in still buffered data count in the result.
  out.flush();
  return static_cast<bool>(out);
}

bool BmpFits(int width, int height, std::string* reason) {
  // FileRowBytes returns 64 bits, so the product cannot overflow for int sides.
  if (FileRowBytes(width) * height + kHeadersSize <= UINT32_MAX) return true;
  return Fail(reason, "the picture is too large for a BMP file");
}

bool WriteBMPFile(const std::string& path, int width, int height, const uint8_t* rgb, std::string* reason) {
  // The pointer is dereferenced unchecked, which relies on the table keeping a row named exactly
  // "BMP".
  return WritePictureFileAs(path, *PictureFormatNamed("BMP"), width, height, rgb, reason);
}
