// PNG reading and writing: every colour type and depth to 8-bit RGB, transparency over
// white, row order and channels, interlacing, and each refusal with its reason.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "formats/Png.h"
#include "tests/common/PictureMakers.h"

using namespace picture_makers;

namespace {

using Rgb = std::array<int, 3>;
using Rows = std::vector<std::vector<Rgb>>;  // top row first, as a person sees the picture

Rgb Grey(int v) { return {v, v, v}; }
constexpr Rgb kWhite{255, 255, 255};

// Reads from memory without asking for the warning; the test of skipped chunks calls ReadPNG
// itself to see it.
bool Read(const std::string& bytes, RgbImage& img, std::string* reason,
          const PictureLimits& limits = DefaultPictureLimits()) {
  std::istringstream in(bytes);
  return ReadPNG(in, img, reason, limits);
}

// The size checks keep the loops inside both pictures. A failed ASSERT leaves only this helper,
// and the calling test goes on.
void ExpectPixels(const RgbImage& img, const Rows& top) {
  ASSERT_EQ(img.height, static_cast<int>(top.size()));
  ASSERT_EQ(img.width, static_cast<int>(top[0].size()));
  ASSERT_EQ(img.pixels.size(), static_cast<size_t>(img.width) * img.height * 3);
  for (int r = 0; r < img.height; ++r)
    for (int x = 0; x < img.width; ++x) {
      // With height 2, r = 0 reads y = 1 and r = 1 reads y = 0.
      const uint8_t* p = img.at(x, img.height - 1 - r);  // RgbImage keeps the bottom row first
      EXPECT_EQ((Rgb{p[0], p[1], p[2]}), top[r][x]) << "row " << r << " from the top, column " << x;
    }
}

// A picture where every pixel and channel differs: catches swapped channels, flipped rows.
RgbImage Pattern(int w, int h) {
  RgbImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      // Red depends on x alone, green on y alone and blue on both, so a mirrored row or swapped
      // channel shows. The sizes used here are too small to wrap: at 7 x 3 red ends at 206 and
      // blue at 148.
      p[0] = static_cast<uint8_t>(200 + x);
      p[1] = static_cast<uint8_t>(10 * y + 1);
      p[2] = static_cast<uint8_t>(100 + 7 * x + 3 * y);
    }
  return img;
}

std::string Written(const RgbImage& img) {
  std::ostringstream out;
  EXPECT_TRUE(WritePNG(out, img.width, img.height, img.pixels.data()));
  return out.str();
}

// Fixes the size at 3 x 2. The samples are packed as the file stores them, top row first and each
// row starting on a new byte: three 1-bit pixels take one byte per row, three 4-bit pixels take
// two.
PngRecipe Recipe(int colorType, int depth, std::vector<uint8_t> samples) {
  PngRecipe s;
  s.width = 3;
  s.height = 2;
  s.colorType = colorType;
  s.bitDepth = depth;
  s.samples = std::move(samples);
  return s;
}

}  // namespace

TEST(Png, WritesAndReadsBackExactly) {
  // Widths 1, 6 and 7 give rows of 3, 18 and 21 bytes, none a multiple of four, so a confusion
  // about row padding would show.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{6, 5}, std::pair{7, 3}, std::pair{1, 9}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    const RgbImage img = Pattern(w, h);
    RgbImage back;
    std::string reason;
    ASSERT_TRUE(Read(Written(img), back, &reason)) << reason;
    EXPECT_EQ(back.width, w);
    EXPECT_EQ(back.height, h);
    // Compared inside EXPECT_TRUE so that a failure does not print every byte.
    EXPECT_TRUE(back.pixels == img.pixels);
  }
}

// Large pictures are deflated in pieces on several threads that join into one stream:
// noise, flat runs and rows repeated from far above cross the pieces' borders.
TEST(Png, APictureOfManyPiecesReadsBackExactly) {
  // 900 x 700 pixels of three bytes are 1890000 bytes of samples.
  const int w = 900, h = 700;
  RgbImage img(w, h);
  uint32_t state = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      if (y % 200 > 150) {
        std::memcpy(p, img.at(x, y % 200), 3);
      } else if (x < w / 3) {
        // The state advances once per noisy pixel, and the three channels take three different
        // bytes of it.
        state = state * 1664525u + 1013904223u;
        p[0] = static_cast<uint8_t>(state >> 24), p[1] = static_cast<uint8_t>(state >> 16), p[2] = static_cast<uint8_t>(state >> 8);
      } else {
        // The integer division comes first: columns 320 to 383 all give 5 * 40 = 200. Blue thus
        // stays flat for 64 columns while red climbs and green is constant along the row.
        p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>(x / 64 * 40);
      }
    }
  RgbImage back;
  std::string reason;
  ASSERT_TRUE(Read(Written(img), back, &reason)) << reason;
  EXPECT_TRUE(back.pixels == img.pixels);

  // 16-bit grey (a height map), its bytes in the file's big-endian order.
  std::vector<uint16_t> grey(static_cast<size_t>(w) * h);
  // The two bytes of 0xff00 differ, so a swapped order shows: 0xff00 reduces to 254 in 8 bits,
  // while 0x00ff would give 1.
  for (size_t i = 0; i < grey.size(); ++i) grey[i] = static_cast<uint16_t>(i % 3 == 0 ? 0xff00 : i * 131);
  std::ostringstream out;
  ASSERT_TRUE(WritePNGGrey16(out, w, h, grey.data()));
  ASSERT_TRUE(Read(out.str(), back, &reason)) << reason;
  // Looks at the red channel of every 997th pixel. The expected value is the sample rounded to 8
  // bits: for 0xff00, (65280 * 255 + 32895) >> 16 = 254.
  for (size_t i = 0; i < grey.size(); i += 997)
    ASSERT_EQ(back.pixels[3 * i], (grey[i] * 255u + 32895u) >> 16) << "pixel " << i;
}

TEST(Png, WrittenFileHoldsTheTopRowFirstAsRgb) {
  const RgbImage img = Pattern(4, 3);
  std::vector<PngChunk> chunks = SplitPng(Written(img));
  ASSERT_GE(chunks.size(), 3u);
  const std::string& ihdr = chunks[0].data;
  EXPECT_EQ(chunks[0].type, "IHDR");
  // IHDR begins with the width at byte 0 and the height at byte 4, each four bytes long with the
  // most significant first.
  EXPECT_EQ(BigEndian32(ihdr, 0), 4u);
  EXPECT_EQ(BigEndian32(ihdr, 4), 3u);
  EXPECT_EQ(ihdr[8], 8);                   // bit depth
  EXPECT_EQ(ihdr[9], PNG_COLOR_TYPE_RGB);  // colour type
  EXPECT_EQ(ihdr[12], 0);                  // not interlaced
  // Inflate the image data: each row is a filter byte and then the samples.
  std::string idat;
  // One compressed stream may span several IDAT chunks, so their data is joined in file order
  // before inflating.
  for (const PngChunk& c : chunks)
    if (c.type == "IDAT") idat += c.data;
  // Three rows, each one filter byte and four RGB pixels: 3 * 13 = 39 bytes.
  std::vector<uint8_t> raw(3 * (1 + 4 * 3));
  // Holds the buffer's capacity on entry and the inflated length on return, so the check after the
  // call catches a stream that is too short.
  uLongf rawSize = raw.size();
  ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()), Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  // Every filter predicts the first pixel of the first row from zeros: its bytes are the samples.
  ASSERT_LE(raw[0], 4) << "filter type";
  // In a picture of three rows, row 2 is the top one, which the file must hold first.
  const uint8_t* top = img.at(0, 2);
  EXPECT_EQ((Rgb{raw[1], raw[2], raw[3]}), (Rgb{top[0], top[1], top[2]}));
}

TEST(Png, EveryKindBecomesEightBitRgbOverWhite) {
  struct Case {
    const char* name;
    PngRecipe recipe;
    Rows expected;
  };
  std::vector<Case> cases;
  // 0xA0 is 1010 0000: the leading bits 1, 0, 1 are the pixels and the other five only fill the
  // byte. 0x60 gives 0, 1, 1 in the same way.
  cases.push_back({"grey 1-bit", Recipe(PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x60}),
                   {{kWhite, Grey(0), kWhite}, {Grey(0), kWhite, kWhite}}});
  // Two-bit values scale by 85: 0x18 is 00 01 10 00, so the pixels are 0, 85 and 170 and the last
  // pair is padding.
  cases.push_back({"grey 2-bit", Recipe(PNG_COLOR_TYPE_GRAY, 2, {0x18, 0xE4}),
                   {{Grey(0), Grey(85), Grey(170)}, {Grey(255), Grey(170), Grey(85)}}});
  // Four-bit values scale by 17: the digits 1, 8, F of the first row give 17, 136 and 255, and its
  // fourth digit is padding.
  cases.push_back({"grey 4-bit", Recipe(PNG_COLOR_TYPE_GRAY, 4, {0x18, 0xF0, 0x03, 0xA0}),
                   {{Grey(17), Grey(136), Grey(255)}, {Grey(0), Grey(51), Grey(170)}}});
  cases.push_back({"grey 8-bit", Recipe(PNG_COLOR_TYPE_GRAY, 8, {0, 100, 255, 7, 8, 9}),
                   {{Grey(0), Grey(100), Grey(255)}, {Grey(7), Grey(8), Grey(9)}}});
  // 0x12FF is 18.92 in 8 bits: rounding gives 19, dropping the low byte would give 18.
  cases.push_back({"grey 16-bit, rounded",
                   Recipe(PNG_COLOR_TYPE_GRAY, 16, {0x00, 0x00, 0x12, 0xFF, 0xFF, 0xFF, 0x80, 0x80, 0x01, 0x01, 0xFE, 0x01}),
                   {{Grey(0), Grey(19), Grey(255)}, {Grey(128), Grey(1), Grey(253)}}});
  // Over white: v * a / 255 + 255 * (1 - a / 255), rounded.
  cases.push_back({"grey and alpha 8-bit",
                   Recipe(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 255, 10, 0, 200, 128, 0, 128, 255, 128, 77, 255}),
                   {{Grey(10), kWhite, Grey(227)}, {Grey(127), kWhite, Grey(77)}}});
  // Black at alpha 0x8000 lets through 255 * 0x7FFF / 0xFFFF = 127.498 of the white, which rounds
  // to 127. The opaque 0x4000 is 63.75 in 8 bits and becomes 64.
  cases.push_back({"grey and alpha 16-bit",
                   Recipe(PNG_COLOR_TYPE_GRAY_ALPHA, 16,
                        {0x12, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00,
                         0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF}),
                   {{Grey(19), kWhite, Grey(127)}, {kWhite, Grey(64), Grey(0)}}});
  cases.push_back({"RGB 8-bit", Recipe(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
                   {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{10, 11, 12}, {13, 14, 15}, {16, 17, 18}}}});
  // Eighteen samples, split into bytes with the high one first. 0x017F is 1.49 in 8 bits and
  // becomes 1, 0x0200 is 1.99 and becomes 2. The transparent-colour case further down uses the
  // same bytes.
  std::vector<uint8_t> rgb16;
  for (int v : {0x12FF, 0x0000, 0xFFFF, 0x0101, 0x8080, 0xFE01, 0x0000, 0x0100, 0x0200,
                0xFFFF, 0xFFFF, 0x0000, 0x2000, 0x4000, 0x6000, 0x00FF, 0x017F, 0x0280}) {
    rgb16.push_back(static_cast<uint8_t>(v >> 8));
    rgb16.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  cases.push_back({"RGB 16-bit, rounded", Recipe(PNG_COLOR_TYPE_RGB, 16, rgb16),
                   {{{19, 0, 255}, {1, 128, 253}, {0, 1, 2}}, {{255, 255, 0}, {32, 64, 96}, {1, 1, 2}}}});
  // Blue at alpha 128 gives 255 * 127 / 255 = 127 in red and green and keeps 255 in blue. At alpha
  // 1, 200 comes to 254.78 and rounds to 255, while 100 comes to 254.39 and rounds to 254.
  cases.push_back({"RGBA 8-bit",
                   Recipe(PNG_COLOR_TYPE_RGB_ALPHA, 8,
                        {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 10, 20, 30, 255, 0, 0, 0, 128, 200, 100, 50, 1}),
                   {{{255, 0, 0}, kWhite, {127, 127, 255}}, {{10, 20, 30}, Grey(127), {255, 254, 254}}}});
  std::vector<uint8_t> rgba16;
  for (int v : {0xFFFF, 0x0000, 0x0000, 0xFFFF, 0x1234, 0x5678, 0x9ABC, 0x0000, 0x0000, 0x0000, 0xFFFF, 0x8000,
                0x12FF, 0x12FF, 0x12FF, 0xFFFF, 0x0000, 0x0000, 0x0000, 0x8000, 0xFFFF, 0xFFFF, 0xFFFF, 0x0001}) {
    rgba16.push_back(static_cast<uint8_t>(v >> 8));
    rgba16.push_back(static_cast<uint8_t>(v & 0xFF));
  }
  cases.push_back({"RGBA 16-bit", Recipe(PNG_COLOR_TYPE_RGB_ALPHA, 16, rgba16),
                   {{{255, 0, 0}, kWhite, {127, 127, 255}}, {Grey(19), Grey(127), kWhite}}});

  // The samples are indexes into the palette set on the next line, not colours.
  PngRecipe palette = Recipe(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3, 2, 0});
  palette.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
  cases.push_back({"palette 8-bit", palette,
                   {{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {{10, 20, 30}, {0, 0, 255}, {255, 0, 0}}}});
  // The case above holds its own copy of the recipe, so this changes only the next one. Entry 1
  // vanishes into white, and blue at alpha 128 becomes 127, 127, 255.
  palette.paletteAlpha = {255, 0, 128};  // shorter than the palette: entry 3 stays opaque
  cases.push_back({"palette 8-bit with tRNS", palette,
                   {{{255, 0, 0}, kWhite, {127, 127, 255}}, {{10, 20, 30}, {127, 127, 255}, {255, 0, 0}}}});
  // 0x18 picks entries 0, 1, 2; 0xF0 is 11 11 00 00 and picks 3, 3, 0.
  PngRecipe smallPalette = Recipe(PNG_COLOR_TYPE_PALETTE, 2, {0x18, 0xF0});
  smallPalette.palette = {{1, 2, 3}, {40, 50, 60}, {70, 80, 90}, {200, 210, 220}};
  cases.push_back({"palette 2-bit", smallPalette,
                   {{{1, 2, 3}, {40, 50, 60}, {70, 80, 90}}, {{200, 210, 220}, {200, 210, 220}, {1, 2, 3}}}});
  // Only the exact value 50 is transparent: its neighbours 49 and 51 must stay, and 255 is white
  // by its own value.
  PngRecipe greyKey = Recipe(PNG_COLOR_TYPE_GRAY, 8, {50, 51, 0, 255, 50, 49});
  greyKey.hasKey = true;
  greyKey.key.gray = 50;
  cases.push_back({"grey with a transparent value", greyKey,
                   {{kWhite, Grey(51), Grey(0)}, {kWhite, kWhite, Grey(49)}}});
  // All three channels must match the key: 1, 2, 4 differs in blue alone and 3, 2, 1 has the same
  // numbers in another order, so both stay visible.
  PngRecipe rgbKey = Recipe(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 1, 2, 4, 0, 0, 0, 9, 9, 9, 1, 2, 3, 3, 2, 1});
  rgbKey.hasKey = true;
  rgbKey.key.red = 1;
  rgbKey.key.green = 2;
  rgbKey.key.blue = 3;
  cases.push_back({"RGB with a transparent colour", rgbKey,
                   {{kWhite, {1, 2, 4}, {0, 0, 0}}, {{9, 9, 9}, kWhite, {3, 2, 1}}}});
  PngRecipe rgb16Key = Recipe(PNG_COLOR_TYPE_RGB, 16, rgb16);
  rgb16Key.hasKey = true;
  // The key equals the first pixel of rgb16 in full 16-bit samples. That pixel turns white and the
  // others come out as in the case without a key.
  rgb16Key.key.red = 0x12FF;
  rgb16Key.key.green = 0x0000;
  rgb16Key.key.blue = 0xFFFF;
  cases.push_back({"RGB 16-bit with a transparent colour", rgb16Key,
                   {{kWhite, {1, 128, 253}, {0, 1, 2}}, {{255, 255, 0}, {32, 64, 96}, {1, 1, 2}}}});

  for (const Case& c : cases)
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (interlaced ? ", interlaced" : ""));
      // Works on a copy, because the table's recipe serves for both the plain and the interlaced
      // file.
      PngRecipe recipe = c.recipe;
      recipe.interlaced = interlaced;
      const std::string file = MakePng(recipe);
      // An empty file would be refused for a reason that says nothing about the kind under test.
      ASSERT_FALSE(file.empty());
      RgbImage img;
      std::string reason;
      ASSERT_TRUE(Read(file, img, &reason)) << reason;
      ExpectPixels(img, c.expected);
    }
}

TEST(Png, InterlacedFilesReadLikePlainOnes) {
  // Large enough for every Adam7 pass to hold pixels, odd so the passes end unevenly.
  for (int colorType : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA}) {
    SCOPED_TRACE("colour type " + std::to_string(colorType));
    PngRecipe recipe;
    recipe.width = 13;
    recipe.height = 11;
    recipe.colorType = colorType;
    recipe.samples.resize(PngRowBytes(recipe) * recipe.height);
    // The factor is odd, so the byte values repeat only after 256 samples. With the alpha colour
    // type this varies the alpha too, so blending is compared as well.
    for (size_t i = 0; i < recipe.samples.size(); ++i) recipe.samples[i] = static_cast<uint8_t>(i * 29 + 7);
    RgbImage plain, interlaced;
    std::string reason;
    ASSERT_TRUE(Read(MakePng(recipe), plain, &reason)) << reason;
    recipe.interlaced = true;
    ASSERT_TRUE(Read(MakePng(recipe), interlaced, &reason)) << reason;
    EXPECT_EQ(interlaced.width, 13);
    EXPECT_EQ(interlaced.height, 11);
    // The plain file is the reference, so no expected pixels have to be listed.
    EXPECT_TRUE(plain.pixels == interlaced.pixels);
  }
}

namespace {

// A 6 x 4 RGB file and its chunks, to damage one part at a time.
struct Damage {
  PngRecipe recipe;
  std::string good;
  std::vector<PngChunk> chunks;
  // Builds one sound file and keeps it both whole and split, so a test can cut its bytes or copy
  // the chunks and alter one of them.
  Damage() {
    recipe.width = 6;
    recipe.height = 4;
    recipe.samples.resize(PngRowBytes(recipe) * recipe.height);
    for (size_t i = 0; i < recipe.samples.size(); ++i) recipe.samples[i] = static_cast<uint8_t>(i * 13);
    good = MakePng(recipe);
    chunks = SplitPng(good);
  }
  // Returns chunks.size() for a type that is absent. The callers use the result as an index
  // without checking, so ask only for a type the file has.
  size_t Index(const std::string& type) const {
    for (size_t i = 0; i < chunks.size(); ++i)
      if (chunks[i].type == type) return i;
    return chunks.size();
  }
};

// The file with its image data made anew from the recipe's samples, with row `row` given
// filter type `filter` (0 to 4 are the valid ones); every other row is unfiltered.
std::string WithRows(const Damage& d, int row, uint8_t filter) {
  const size_t rowBytes = PngRowBytes(d.recipe);
  std::string raw;
  for (int y = 0; y < d.recipe.height; ++y) {
    // The samples follow unchanged whatever the filter byte says, so only filter 0 is sure to give
    // the original pixels back.
    raw.push_back(static_cast<char>(y == row ? filter : 0));
    raw.append(reinterpret_cast<const char*>(d.recipe.samples.data()) + rowBytes * y, rowBytes);
  }
  // compressBound gives the worst case; compress then sets size to the real length, and without
  // the resize zeros would trail the stream.
  uLongf size = compressBound(raw.size());
  std::string packed(size, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size());
  packed.resize(size);
  std::vector<PngChunk> c = d.chunks;
  c[d.Index("IDAT")].data = packed;
  // Joined this way the chunks get fresh checksums, so the new data is judged by its contents and
  // not refused for its CRC.
  return JoinPng(c);
}

// Replaces the first eight bytes of IHDR, the width and height, and keeps the five after them.
// chunks[0] must be IHDR. The image data stays as it was, so it no longer fits the claimed size.
std::string WithSize(const std::vector<PngChunk>& chunks, uint32_t w, uint32_t h) {
  std::vector<PngChunk> c = chunks;
  c[0].data = c[0].data.substr(8);
  std::string size;
  PutBigEndian32(size, w);
  PutBigEndian32(size, h);
  c[0].data = size + c[0].data;
  return JoinPng(c);
}

}  // namespace

TEST(Png, RefusesDamagedFilesWithAReasonAndLeavesThePictureAlone) {
  const Damage d;
  struct Case {
    std::string name, bytes, reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", "", "not a PNG"});
  cases.push_back({"signature only", d.good.substr(0, 8), "truncated"});
  cases.push_back({"wrong signature", "\x89PNG\r\n\x1a\x0a" + std::string(1, '\0'), "truncated"});
  std::string badSignature = d.good;
  // Overwrites the P of the signature and leaves everything after it intact.
  badSignature[1] = 'Q';
  cases.push_back({"bad signature", badSignature, "not a PNG"});
  // 20 bytes are the signature (8), the chunk's length (4), its type (4) and the width (4), so the
  // file ends before the height.
  cases.push_back({"cut inside IHDR", d.good.substr(0, 20), "truncated"});
  const size_t idatAt = d.good.find("IDAT");
  // Keeps the four letters of the type and six bytes of compressed data.
  cases.push_back({"cut inside the image data", d.good.substr(0, idatAt + 10), "truncated"});
  // Four length bytes stand before "IEND", so stepping back six also removes the last two bytes of
  // the IDAT checksum.
  cases.push_back({"cut before the last IDAT CRC", d.good.substr(0, d.good.find("IEND") - 6), "truncated"});

  std::vector<PngChunk> crc = d.chunks;
  // Passing false makes JoinPng write the stored checksums, so the flipped bit reaches the file
  // while the other chunks stay correct.
  crc[d.Index("IDAT")].crc ^= 0x10;
  cases.push_back({"CRC error in IDAT", JoinPng(crc, false), "CRC"});
  crc = d.chunks;
  crc[0].crc ^= 0x10;
  cases.push_back({"CRC error in IHDR", JoinPng(crc, false), "CRC"});
  // Transparency changes the pixels, so a tRNS that fails its check cannot be skipped.
  std::vector<PngChunk> trns = d.chunks;
  // The length 6 is given because the literal contains zero bytes: one 16-bit value per channel.
  // The chunk goes behind IHDR because tRNS must come before the image data.
  trns.insert(trns.begin() + 1, PngChunk{"tRNS", std::string("\0\1\0\2\0\3", 6), 0});
  trns[1].crc = ChunkCrc("tRNS", trns[1].data) ^ 1;
  cases.push_back({"CRC error in tRNS", JoinPng(trns, false), "checksum of its tRNS chunk"});

  // The same samples squeezed into fewer rows: IHDR promises 4 rows, IDAT holds 2.
  PngRecipe two = d.recipe;
  two.height = 2;
  two.samples.resize(PngRowBytes(two) * 2);
  std::vector<PngChunk> shortIdat = SplitPng(MakePng(two));
  // Puts the header that promises four rows in front of the data for two; both are valid on their
  // own.
  shortIdat[0] = d.chunks[0];
  cases.push_back({"IDAT shorter than its rows", JoinPng(shortIdat), "image data"});
  std::vector<PngChunk> noIdat = d.chunks;
  noIdat.erase(noIdat.begin() + static_cast<long>(d.Index("IDAT")));
  cases.push_back({"no IDAT at all", JoinPng(noIdat), "the PNG has no image data"});
  std::vector<PngChunk> garbage = d.chunks;
  // The low four bits of 0x55 name method 5, while zlib's deflate is 8, so inflating fails at the
  // header although the CRC is right.
  garbage[d.Index("IDAT")].data = std::string(40, '\x55');
  cases.push_back({"IDAT that is not zlib data", JoinPng(garbage), "image data is corrupt"});
  // The image data split in two, the second part under a name that is no chunk type.
  std::vector<PngChunk> split = d.chunks;
  const size_t idat = d.Index("IDAT");
  const std::string data = split[idat].data;
  // The first half stays in IDAT and the rest moves to the next chunk, so no byte is lost and only
  // the chunk's type is wrong.
  split[idat].data = data.substr(0, data.size() / 2);
  split.insert(split.begin() + static_cast<long>(idat) + 1, PngChunk{"\xF4\xA8\x81\xE1", data.substr(data.size() / 2), 0});
  cases.push_back({"unknown chunk inside the image data", JoinPng(split), "an unknown chunk where image data should be"});
  cases.push_back({"filter type 9", WithRows(d, 2, 9), "image data is corrupt"});
  std::vector<PngChunk> badDepth = d.chunks;
  // Byte 8 of IHDR is the bit depth, for which PNG knows only 1, 2, 4, 8 and 16.
  badDepth[0].data[8] = 5;
  cases.push_back({"bit depth 5", JoinPng(badDepth), "damaged"});
  cases.push_back({"zero width", WithSize(d.chunks, 0, 4), "damaged"});
  std::vector<PngChunk> paletteless = d.chunks;
  // Byte 9 is the colour type; the file has no PLTE chunk to go with it.
  paletteless[0].data[9] = PNG_COLOR_TYPE_PALETTE;
  cases.push_back({"palette picture without a palette", JoinPng(paletteless), "damaged"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a 2 x 2 picture, unlike the 6 x 4 fixture, so a refused read that touches the
    // output is noticed.
    RgbImage img = Pattern(2, 2);
    const RgbImage before = img;
    std::string reason;
    EXPECT_FALSE(Read(c.bytes, img, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    // Plain words first; libpng's own ("IEND: out of place") may only follow them.
    bool plain = false;
    // rfind with position 0 matches only at the beginning, so the message must start with one of
    // these phrases.
    for (const char* start : {"not a PNG file", "the file is truncated", "the file is damaged: "})
      plain = plain || reason.rfind(start, 0) == 0;
    EXPECT_TRUE(plain) << reason;
    EXPECT_EQ(img.width, before.width);
    EXPECT_TRUE(img.pixels == before.pixels);
  }
}

TEST(Png, ACrcErrorInAChunkThatDoesNotChangeThePixelsOnlyWarns) {
  const Damage d;
  RgbImage plain;
  // The old text must be gone after reading a sound file, which shows that the reader clears it.
  std::string reason, warning = "stale";
  std::istringstream good(d.good);
  ASSERT_TRUE(ReadPNG(good, plain, &reason, DefaultPictureLimits(), &warning)) << reason;
  EXPECT_EQ(warning, "");
  // The fixture's own rows, written with filter type 0 everywhere, read the same.
  RgbImage rewritten;
  ASSERT_TRUE(Read(WithRows(d, 0, 0), rewritten, &reason)) << reason;
  EXPECT_TRUE(rewritten.pixels == plain.pixels);

  std::string gamma, profile = std::string("sRGB\0\0", 6) + "x\x9c\x03\0\0\0\0\x01";
  PutBigEndian32(gamma, 45455);
  // The checksums are 0 here because the loop below computes them. The text chunk needs its length
  // spelled out, since a zero byte separates the keyword from the text.
  const PngChunk gAMA{"gAMA", gamma, 0}, iCCP{"iCCP", profile, 0}, tEXt{"tEXt", std::string("Title\0x", 7), 0};
  struct Case {
    std::string name;
    std::vector<PngChunk> extra;  // inserted after IHDR, in this order
    // One flag for each entry of extra, in the same order; the loop indexes both with i.
    std::vector<bool> damaged;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {"gAMA", {gAMA}, {true}, "the PNG file's gAMA chunk is damaged (CRC error) and skipped"},
      {"iCCP", {iCCP}, {true}, "the PNG file's iCCP chunk is damaged"},
      {"tEXt", {tEXt}, {true}, "the PNG file's tEXt chunk is damaged"},
      {"two of three", {gAMA, iCCP, tEXt}, {true, false, true}, "the PNG file's gAMA and tEXt chunks are damaged"},
      {"sound ones", {gAMA, iCCP, tEXt}, {false, false, false}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PngChunk> chunks = d.chunks;
    for (size_t i = 0; i < c.extra.size(); ++i) {
      PngChunk chunk = c.extra[i];
      // Computes the right checksum and flips one bit of it for a damaged chunk. Sound ones need
      // the real value too, because JoinPng with false writes what is stored.
      chunk.crc = ChunkCrc(chunk.type, chunk.data) ^ (c.damaged[i] ? 0x400 : 0);
      // The growing offset keeps the chunks in the order of extra, directly behind IHDR.
      chunks.insert(chunks.begin() + 1 + static_cast<long>(i), chunk);
    }
    RgbImage img;
    std::istringstream in(JoinPng(chunks, false));
    warning = "stale";
    ASSERT_TRUE(ReadPNG(in, img, &reason, DefaultPictureLimits(), &warning)) << reason;
    EXPECT_TRUE(img.pixels == plain.pixels);
    // An empty text is a prefix of everything, so the sound case needs an exact comparison; the
    // others compare only the beginning.
    if (c.warning.empty())
      EXPECT_EQ(warning, "");
    else
      EXPECT_EQ(warning.rfind(c.warning, 0), 0u) << warning;
  }
}

TEST(Png, SizeIsCheckedAgainstTheLimitBeforeDecoding) {
  const Damage d;
  // 100000 x 100000 pixels claimed by a file of about a hundred bytes: refused at once, with the limit.
  const std::string bomb = WithSize(d.chunks, 100000, 100000);
  ASSERT_LT(bomb.size(), 200u);
  RgbImage img;
  std::string reason;
  EXPECT_FALSE(Read(bomb, img, &reason));
  EXPECT_NE(reason.find("100000 x 100000"), std::string::npos) << reason;
  EXPECT_NE(reason.find("at most " + std::to_string(DefaultPictureLimits().maxPixels) + " pixels"), std::string::npos)
      << reason;
  // The largest sides PNG allows.
  EXPECT_FALSE(Read(WithSize(d.chunks, 0x7FFFFFFF, 0x7FFFFFFF), img, &reason));
  // The pixel count is about 4.6e18, far beyond 32 bits, so a product that wrapped could slip
  // under the limit.
  EXPECT_NE(reason.find("too large"), std::string::npos) << reason;

  // The limit is inclusive: 6 x 4 passes a 24-pixel limit and fails a 23-pixel one.
  PictureLimits limits;
  limits.maxPixels = 24;
  EXPECT_TRUE(Read(d.good, img, &reason, limits)) << reason;
  limits.maxPixels = 23;
  EXPECT_FALSE(Read(d.good, img, &reason, limits));
  EXPECT_NE(reason.find("at most 23 pixels"), std::string::npos) << reason;
}

TEST(Png, SkipsChunksThatDoNotChangeThePixels) {
  const Damage d;
  std::vector<PngChunk> chunks = d.chunks;
  // Text, a gamma of 1.0 and an unknown private chunk: none may alter the samples.
  chunks.insert(chunks.begin() + 1, PngChunk{"tEXt", std::string("Title\0x", 7), 0});
  std::string gamma;
  PutBigEndian32(gamma, 100000);
  chunks.insert(chunks.begin() + 1, PngChunk{"gAMA", gamma, 0});
  // Each insertion goes directly behind IHDR, so the file holds vlMr, gAMA and tEXt in that order.
  // The lower-case first letter marks a chunk that a decoder may ignore.
  chunks.insert(chunks.begin() + 1, PngChunk{"vlMr", "private", 0});
  RgbImage plain, decorated;
  std::string reason;
  ASSERT_TRUE(Read(d.good, plain, &reason)) << reason;
  ASSERT_TRUE(Read(JoinPng(chunks), decorated, &reason)) << reason;
  EXPECT_TRUE(plain.pixels == decorated.pixels);
  // Anything after the image data cannot change the picture: a missing IEND is no damage.
  ASSERT_TRUE(Read(d.good.substr(0, d.good.size() - 12), decorated, &reason)) << reason;
  // The 12 bytes cut off are the whole IEND chunk: length, type and checksum, with no data.
  EXPECT_TRUE(plain.pixels == decorated.pixels);
}

TEST(Png, WriteRefusesBadArgumentsAndAFailingStream) {
  const RgbImage img = Pattern(6, 5);
  // The stream works, so only the arguments can cause the next three refusals.
  std::ostringstream fine;
  EXPECT_FALSE(WritePNG(fine, 0, 5, img.pixels.data()));
  EXPECT_FALSE(WritePNG(fine, 6, -1, img.pixels.data()));
  EXPECT_FALSE(WritePNG(fine, 6, 5, nullptr));
  std::ostringstream broken;
  // With badbit set beforehand every write fails, and the arguments below are valid, so the stream
  // is the only cause.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(WritePNG(broken, 6, 5, img.pixels.data()));
}
