// Writes small PNG or JPEG files as a seed corpus: usage make_picture_seeds png|jpeg DIR.
// PNG: every colour type and bit depth, palette and key transparency, interlacing, and a
// few damaged files. JPEG: 4:4:4 and 4:2:0, grey, progressive, restart markers, arithmetic
// coding, CMYK and YCCK, EXIF orientations in both byte orders, and a file cut mid-scan.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/PictureMakers.h"

using namespace picture_makers;

namespace {

// Fills n sample bytes from the index and seed alone, so each run writes the same corpus. Bytes(3,
// 1) gives 101, 139, 179: the i * 37 step plus seed * 101, with (i * i) % 13 adding 0, 1 and 4 to
// keep the steps uneven.
std::vector<uint8_t> Bytes(size_t n, unsigned seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37 + seed * 101 + (i * i) % 13);
  return v;
}

// An empty string writes no file, so a recipe that yields no bytes adds no empty seed.
void Save(const std::string& dir, const std::string& name, const std::string& bytes) {
  if (!bytes.empty()) std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

void PngSeeds(const std::string& dir) {
  struct Kind { const char* name; int colorType; int depth; };
  const Kind kinds[] = {{"grey1", PNG_COLOR_TYPE_GRAY, 1},         {"grey2", PNG_COLOR_TYPE_GRAY, 2},
                        {"grey4", PNG_COLOR_TYPE_GRAY, 4},         {"grey8", PNG_COLOR_TYPE_GRAY, 8},
                        {"grey16", PNG_COLOR_TYPE_GRAY, 16},       {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
                        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16}, {"rgb8", PNG_COLOR_TYPE_RGB, 8},
                        {"rgb16", PNG_COLOR_TYPE_RGB, 16},         {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
                        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16},  {"palette1", PNG_COLOR_TYPE_PALETTE, 1},
                        {"palette4", PNG_COLOR_TYPE_PALETTE, 4},   {"palette8", PNG_COLOR_TYPE_PALETTE, 8}};
  unsigned seed = 0;
  for (const Kind& k : kinds) {
    for (bool interlaced : {false, true}) {
      PngRecipe s;
      s.width = 7;
      s.height = 5;
      s.colorType = k.colorType;
      s.bitDepth = k.depth;
      s.interlaced = interlaced;
      // The row size depends on the fields set above, so the samples come after them; the growing
      // seed gives each file its own pixels.
      s.samples = Bytes(PngRowBytes(s) * s.height, ++seed);
      if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
        const int entries = 1 << k.depth;
        for (int i = 0; i < entries; ++i)
          s.palette.push_back({static_cast<png_byte>(i * 40), static_cast<png_byte>(255 - i), static_cast<png_byte>(i * 7)});
        // Transparent, half and opaque; PNG treats palette entries past the end of this list as
        // opaque.
        s.paletteAlpha = {0, 128, 255};
        // PNG allows no more alpha entries than palette entries, so a 1-bit palette keeps just {0,
        // 128}.
        s.paletteAlpha.resize(std::min<size_t>(s.paletteAlpha.size(), s.palette.size()));
        // Keeps each index below the palette size. One bit gives mask 0x11, four bits 0xFF; 256
        // entries need their own case because 0x11 * 255 cut to a byte is 0xEF, which would lose a
        // bit.
        for (uint8_t& b : s.samples) b &= static_cast<uint8_t>(entries == 256 ? 0xFF : 0x11 * (entries - 1));
      } else if (!(k.colorType & PNG_COLOR_MASK_ALPHA)) {
        // PNG permits a transparent key only for types without an alpha channel. The value 1 fits
        // even a 1-bit grey sample.
        s.hasKey = true;
        s.key.gray = s.key.red = 1;
      }
      Save(dir, std::string("seed_") + k.name + (interlaced ? "_interlaced" : "") + ".png", MakePng(s));
    }
  }
  PngRecipe plain;
  plain.width = 6;
  plain.height = 4;
  plain.samples = Bytes(PngRowBytes(plain) * plain.height, 99);
  const std::string good = MakePng(plain);
  // The last 20 bytes are the 12-byte IEND chunk, the IDAT checksum and the final 4 bytes of
  // compressed data.
  Save(dir, "broken_truncated.png", good.substr(0, good.size() - 20));
  std::vector<PngChunk> chunks = SplitPng(good);
  // Only the stored checksum changes; the compressed data stays intact.
  for (PngChunk& c : chunks)
    if (c.type == "IDAT") c.crc ^= 1;
  Save(dir, "broken_crc.png", JoinPng(chunks, false));
  PngRecipe shorter = plain;
  shorter.height = 2;
  // The width is unchanged, so this keeps exactly the first two rows.
  shorter.samples.resize(PngRowBytes(shorter) * 2);
  std::vector<PngChunk> shortIdat = SplitPng(MakePng(shorter));
  shortIdat[0] = SplitPng(good)[0];  // IHDR claims 4 rows, IDAT holds 2
  Save(dir, "broken_short_idat.png", JoinPng(shortIdat));
}

void JpegSeeds(const std::string& dir) {
  JpegRecipe rgb;
  rgb.width = 19;
  rgb.height = 11;
  // Neither 19 nor 11 is a multiple of 8, so the right and bottom blocks are partly filled.
  rgb.samples = Bytes(19 * 11 * 3, 1);
  const std::string plain = MakeJpeg(rgb);
  Save(dir, "seed_444.jpg", plain);
  JpegRecipe sub = rgb;
  sub.fullChroma = false;
  Save(dir, "seed_420.jpg", MakeJpeg(sub));
  JpegRecipe grey = rgb;
  grey.input = JCS_GRAYSCALE;
  // The sample count follows the input's components: 209 bytes for grey, 627 for RGB, 836 for
  // CMYK.
  grey.samples = Bytes(19 * 11, 2);
  Save(dir, "seed_grey.jpg", MakeJpeg(grey));
  JpegRecipe progressive = rgb;
  progressive.progressive = true;
  Save(dir, "seed_progressive.jpg", MakeJpeg(progressive));
  JpegRecipe cmyk = rgb;
  cmyk.input = JCS_CMYK;
  cmyk.samples = Bytes(19 * 11 * 4, 3);
  Save(dir, "seed_cmyk.jpg", MakeJpeg(cmyk));
  // Reuses the recipe just saved as CMYK, so that file must be written first.
  cmyk.stored = JCS_YCCK;
  Save(dir, "seed_ycck.jpg", MakeJpeg(cmyk));
  JpegRecipe stored = rgb;
  stored.stored = JCS_RGB;
  Save(dir, "seed_rgb_stored.jpg", MakeJpeg(stored));
  // Orientation 3 is a half turn that keeps 19 x 11; 6 is a quarter turn that makes it 11 x 19.
  for (int orientation : {3, 6}) {
    Save(dir, "seed_exif" + std::to_string(orientation) + "_le.jpg", WithExifOrientation(plain, orientation, false));
    Save(dir, "seed_exif" + std::to_string(orientation) + "_be.jpg", WithExifOrientation(plain, orientation, true));
  }
  // Dropping the last third also removes the end-of-image marker.
  Save(dir, "broken_cut_mid_scan.jpg", plain.substr(0, plain.size() * 2 / 3));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string kind = argv[1], dir = argv[2];
  if (kind == "png")
    PngSeeds(dir);
  else if (kind == "jpeg")
    JpegSeeds(dir);
  else
    return 2;
  return 0;
}
