/*
 * Finds how a camera picture was held and rearranges its pixels to match. The first function walks
 * the tag directory inside an Exif payload and yields a number from 1 to 8, falling back to 1
 * (leave as stored). The second takes such a number with the decoded rows and builds the upright
 * picture by looking up, for each target pixel, where it is stored.
 */
#include "formats/ExifOrientation.h"

#include <cstring>

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

// A bounds-aware view of the TIFF data. U16 and U32 do not check, so callers must establish the
// range first.
struct Tiff {
  const uint8_t* data;
  size_t size;
  bool littleEndian;
  // Comparing with size - at, after at <= size is known, avoids the overflow that at + count could
  // have with offsets taken from the file.
  bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
  uint16_t U16(size_t at) const {
    return littleEndian ? static_cast<uint16_t>(data[at] | data[at + 1] << 8)
                        : static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
  }
  uint32_t U32(size_t at) const {
    const uint32_t a = U16(at), b = U16(at + 2);
    return littleEndian ? (b << 16 | a) : (a << 16 | b);
  }
};

}  // namespace

int ExifOrientation(const uint8_t* app1, size_t size) {
  static const char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  // The 8 extra bytes are the TIFF header, so the reads at offsets 0 to 7 below need no check of
  // their own.
  if (!app1 || size < sizeof kExif + 8 || std::memcmp(app1, kExif, sizeof kExif) != 0) return 1;
  Tiff t{app1 + sizeof kExif, size - sizeof kExif, false};
  if (t.data[0] == 'I' && t.data[1] == 'I')
    t.littleEndian = true;
  else if (!(t.data[0] == 'M' && t.data[1] == 'M'))
    return 1;
  if (t.U16(2) != 42) return 1;
  // Offsets count from the byte-order mark, not from the start of the payload, which is why t.data
  // skips the "Exif" prefix.
  const size_t ifd = t.U32(4);
  if (!t.Has(ifd, 2)) return 1;
  const unsigned entries = t.U16(ifd);
  for (unsigned i = 0; i < entries; ++i) {
    const size_t entry = ifd + 2 + 12 * static_cast<size_t>(i);
    // The entry count comes from the file and may promise more than is there, so each 12-byte
    // entry is checked before it is read.
    if (!t.Has(entry, 12)) return 1;
    if (t.U16(entry) != kOrientationTag) continue;
    // A SHORT value sits in the first two bytes of the entry's value field.
    if (t.U16(entry + 2) != kShortType || t.U32(entry + 4) < 1) return 1;
    const int value = t.U16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

void OrientUpright(const uint8_t* src, int width, int height, int orientation, RgbImage& out) {
  if (orientation < 1 || orientation > 8) orientation = 1;
  const bool swapsSides = orientation >= 5;
  const int outW = swapsSides ? height : width, outH = swapsSides ? width : height;
  // Replaces `out` before any source pixel is read, so `src` must not point into its pixels.
  out = RgbImage(outW, outH);
  for (int r = 0; r < outH; ++r) {  // r, c: row and column of the upright picture, top first
    uint8_t* dst = out.at(0, outH - 1 - r);
    for (int c = 0; c < outW; ++c, dst += 3) {
      int sr = r, sc = c;  // where that pixel is stored
      switch (orientation) {
        case 2: sc = width - 1 - c; break;
        case 3: sr = height - 1 - r; sc = width - 1 - c; break;
        case 4: sr = height - 1 - r; break;
        case 5: sr = c; sc = r; break;
        // With 3 x 2 stored pixels the upright picture is 2 x 3, and its top left pixel (r 0, c 0)
        // comes from stored row 1, column 0, the bottom left: a quarter turn clockwise.
        case 6: sr = height - 1 - c; sc = r; break;
        case 7: sr = height - 1 - c; sc = width - 1 - r; break;
        case 8: sr = c; sc = width - 1 - r; break;
        default: break;
      }
      std::memcpy(dst, src + (static_cast<size_t>(sr) * width + sc) * 3, 3);
    }
  }
}
