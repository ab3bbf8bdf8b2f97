// EXIF orientation: reading the tag from an APP1 payload, and turning stored rows upright
// pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "formats/ExifOrientation.h"

namespace {

// An APP1 payload with IFD0 holding the given entries (tag, type, count, first value).
struct Entry {
  uint16_t tag, type;
  uint32_t count;
  uint16_t value;
};

std::string Payload(const std::vector<Entry>& entries, bool bigEndian, uint32_t ifdOffset = 8) {
  std::string s("Exif\0\0", 6);
  auto put16 = [&](uint16_t v) {
    s.push_back(static_cast<char>(bigEndian ? v >> 8 : v & 0xFF));
    s.push_back(static_cast<char>(bigEndian ? v & 0xFF : v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(static_cast<uint16_t>(bigEndian ? v >> 16 : v & 0xFFFF));
    put16(static_cast<uint16_t>(bigEndian ? v & 0xFFFF : v >> 16));
  };
  s += bigEndian ? "MM" : "II";
  put16(42);
  put32(ifdOffset);
  put16(static_cast<uint16_t>(entries.size()));
  for (const Entry& e : entries) {
    put16(e.tag);
    put16(e.type);
    put32(e.count);
    put16(e.value);
    put16(0);
  }
  put32(0);
  return s;
}

int Parse(const std::string& payload) {
  return ExifOrientation(reinterpret_cast<const uint8_t*>(payload.data()), payload.size());
}

}  // namespace

TEST(ExifOrientation, ReadsTheTagInEitherByteOrder) {
  for (bool bigEndian : {false, true})
    for (int value = 1; value <= 8; ++value) {
      SCOPED_TRACE(std::to_string(value) + (bigEndian ? " big-endian" : " little-endian"));
      // Other tags around it, as cameras write them (make, model, resolution).
      EXPECT_EQ(Parse(Payload({{0x010F, 2, 6, 0}, {0x0112, 3, 1, static_cast<uint16_t>(value)}, {0x011A, 5, 1, 0}},
                              bigEndian)),
                value);
    }
}

TEST(ExifOrientation, AnythingMalformedMeansAsStored) {
  const std::string good = Payload({{0x0112, 3, 1, 6}}, false);
  ASSERT_EQ(Parse(good), 6);
  struct Case {
    const char* name;
    std::string payload;
  };
  std::string badOrder = good;
  badOrder[6] = 'X';
  std::string badMagic = good;
  badMagic[8] = 43;
  std::string notExif = good;
  notExif[0] = 'e';
  const Case cases[] = {
      {"value 0", Payload({{0x0112, 3, 1, 0}}, false)},
      {"value 9", Payload({{0x0112, 3, 1, 9}}, false)},
      {"stored as LONG", Payload({{0x0112, 4, 1, 6}}, false)},
      {"no values", Payload({{0x0112, 3, 0, 6}}, false)},
      {"no orientation tag", Payload({{0x010F, 2, 6, 6}}, false)},
      {"IFD beyond the end", Payload({{0x0112, 3, 1, 6}}, false, 4000)},
      {"IFD offset near 2^32", Payload({{0x0112, 3, 1, 6}}, false, 0xFFFFFFF0u)},
      {"entry cut short", good.substr(0, good.size() - 10)},
      {"only the header", good.substr(0, 14)},
      {"byte order neither II nor MM", badOrder},
      {"TIFF magic not 42", badMagic},
      {"not an Exif payload", notExif},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.payload), 1);
  }
  EXPECT_EQ(ExifOrientation(nullptr, 0), 1);
}

namespace {

// Stored rows, top first, of a 5 x 3 picture where every pixel is different.
constexpr int kW = 5, kH = 3;
std::vector<uint8_t> StoredRows() {
  std::vector<uint8_t> rows;
  for (int r = 0; r < kH; ++r)
    for (int c = 0; c < kW; ++c) rows.insert(rows.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(r), 77});
  return rows;
}

// The stored (column, row) a pixel of the upright picture came from.
std::array<int, 2> Source(const RgbImage& img, int x, int rowFromTop) {
  const uint8_t* p = img.at(x, img.height - 1 - rowFromTop);
  return {p[0], p[1]};
}

std::vector<uint8_t> TopFirst(const RgbImage& img) {
  std::vector<uint8_t> rows;
  for (int y = img.height - 1; y >= 0; --y) rows.insert(rows.end(), img.at(0, y), img.at(0, y) + 3 * img.width);
  return rows;
}

}  // namespace

TEST(OrientUpright, EveryPixelLandsWhereTheOrientationPutsIt) {
  // The stored pixel at each upright corner: top-left, top-right, bottom-left, bottom-right.
  using C = std::array<int, 2>;
  const C tl{0, 0}, tr{kW - 1, 0}, bl{0, kH - 1}, br{kW - 1, kH - 1};
  struct Case {
    int orientation;
    std::array<C, 4> corners;
    int inverse;  // the orientation that undoes it
  };
  const Case cases[] = {
      {1, {tl, tr, bl, br}, 1}, {2, {tr, tl, br, bl}, 2}, {3, {br, bl, tr, tl}, 3}, {4, {bl, br, tl, tr}, 4},
      {5, {tl, bl, tr, br}, 5}, {6, {bl, tl, br, tr}, 8}, {7, {br, tr, bl, tl}, 7}, {8, {tr, br, tl, bl}, 6},
  };
  const std::vector<uint8_t> stored = StoredRows();
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.orientation));
    RgbImage up;
    OrientUpright(stored.data(), kW, kH, c.orientation, up);
    const bool swaps = c.orientation >= 5;
    ASSERT_EQ(up.width, swaps ? kH : kW);
    ASSERT_EQ(up.height, swaps ? kW : kH);
    EXPECT_EQ(Source(up, 0, 0), c.corners[0]);
    EXPECT_EQ(Source(up, up.width - 1, 0), c.corners[1]);
    EXPECT_EQ(Source(up, 0, up.height - 1), c.corners[2]);
    EXPECT_EQ(Source(up, up.width - 1, up.height - 1), c.corners[3]);
    // Neighbours stay neighbours: one step right in the upright picture is one stored step.
    for (int r = 0; r < up.height; ++r)
      for (int x = 0; x + 1 < up.width; ++x) {
        const C a = Source(up, x, r), b = Source(up, x + 1, r);
        EXPECT_EQ(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]), 1) << "row " << r << " column " << x;
      }
    // Undoing it gives the stored rows back, every pixel in place.
    RgbImage back;
    OrientUpright(TopFirst(up).data(), up.width, up.height, c.inverse, back);
    EXPECT_TRUE(TopFirst(back) == stored);
  }
}

TEST(OrientUpright, AnUnknownValueLeavesTheRowsAsStored) {
  const std::vector<uint8_t> stored = StoredRows();
  for (int orientation : {0, 9, -1}) {
    RgbImage up;
    OrientUpright(stored.data(), kW, kH, orientation, up);
    EXPECT_EQ(up.width, kW);
    EXPECT_TRUE(TopFirst(up) == stored) << orientation;
  }
}
