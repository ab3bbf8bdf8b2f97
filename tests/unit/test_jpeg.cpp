// JPEG reading and writing: row order and channels, grey and the other codings, the eight
// EXIF orientations, each refusal with its reason, the size limit and the written file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "document/Jpeg.h"
#include "tests/common/PictureMakers.h"

using namespace picture_makers;

namespace {

using Rgb = std::array<int, 3>;

Rgb Grey(int v) { return {v, v, v}; }

// Wraps the bytes in a fresh stream on each call, so one file can be read repeatedly from its
// start. Warnings are not passed on; a test that needs them calls ReadJPEG itself.
bool Read(const std::string& bytes, RgbImage& img, std::string* reason,
          const PictureLimits& limits = DefaultPictureLimits()) {
  std::istringstream in(bytes);
  return ReadJPEG(in, img, reason, limits);
}

// The image keeps its bottom row at y = 0, so the row counted from the top is turned round: with a
// height of 16, row 0 is y = 15.
Rgb PixelAt(const RgbImage& img, int x, int rowFromTop) {
  const uint8_t* p = img.at(x, img.height - 1 - rowFromTop);
  return {p[0], p[1], p[2]};
}

::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  // Channels are compared one by one, so an error in one cannot be offset by another.
  for (int c = 0; c < 3; ++c)
    if (std::abs(actual[c] - expected[c]) > tolerance)
      return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                           << ") is not within " << tolerance << " of (" << expected[0] << ", "
                                           << expected[1] << ", " << expected[2] << ")";
  return ::testing::AssertionSuccess();
}

// Compares just the length both buffers share, and gives 0 if either is empty, so callers must
// check the sizes separately. The bytes are promoted to int before subtracting, so a negative
// difference does not wrap.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

// Quadrants of 16 x 8 pixels, whole JPEG blocks, so the decoded colours are nearly exact.
constexpr Rgb kRed{220, 30, 30}, kGreen{30, 200, 40}, kBlue{30, 40, 220}, kYellow{230, 220, 40};
// The sides differ on purpose: a picture turned without swapping its width and height is caught by
// its size.
constexpr int kQuadW = 32, kQuadH = 16;

JpegRecipe Quadrants() {
  JpegRecipe s;
  s.width = kQuadW;
  s.height = kQuadH;
  for (int r = 0; r < kQuadH; ++r)
    for (int c = 0; c < kQuadW; ++c) {
      // Samples run from the top row down, so red and green form the upper half, blue and yellow
      // the lower. Row 0, column 16 is the first green pixel and row 8, column 0 the first blue
      // one.
      const Rgb& q = r < kQuadH / 2 ? (c < kQuadW / 2 ? kRed : kGreen) : (c < kQuadW / 2 ? kBlue : kYellow);
      s.samples.insert(s.samples.end(), q.begin(), q.end());
    }
  return s;
}

// A smooth picture that JPEG keeps well, with differing channels.
JpegRecipe Smooth(int w, int h) {
  // The ramps are smooth only while they fit in a byte: 40 + 3 * c does up to column 71 and 200 -
  // 4 * r up to row 50. At 40 x 24 red ends at 157 and green at 108. A larger picture would wrap
  // round and gain hard edges that JPEG keeps badly.
  JpegRecipe s;
  s.width = w;
  s.height = h;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      s.samples.insert(s.samples.end(), {static_cast<uint8_t>(40 + 3 * c), static_cast<uint8_t>(200 - 4 * r),
                                         static_cast<uint8_t>(90 + c + r)});
  return s;
}

// Sequential, but each colour in a scan of its own: a file cut between them decodes quietly.
JpegRecipe OneScanPerComponent() {
  JpegRecipe s = Smooth(40, 24);
  // Each scan names one component and carries all its coefficients, 0 to 63, at full precision
  // (the two final zeros), which keeps the file sequential.
  for (int c = 0; c < 3; ++c) s.scans.push_back({1, {c}, 0, 63, 0, 0});
  return s;
}

// The offset of the first segment with this marker before the scan data, or npos.
size_t FindSegment(const std::string& jpeg, uint8_t marker) {
  // Starts at 2 to step over the start-of-image marker. The loop condition guarantees that the
  // marker and both length bytes can be read.
  for (size_t at = 2; at + 4 <= jpeg.size();) {
    if (static_cast<uint8_t>(jpeg[at]) != 0xFF) return std::string::npos;
    // This test comes before the one for 0xDA so that the scan header itself can be searched for.
    if (static_cast<uint8_t>(jpeg[at + 1]) == marker) return at;
    if (static_cast<uint8_t>(jpeg[at + 1]) == 0xDA) return std::string::npos;
    // The big-endian length counts its own two bytes but not the marker, hence the extra 2: length
    // bytes 0x00 0x10 move on by 18.
    at += 2 + (static_cast<uint8_t>(jpeg[at + 2]) << 8 | static_cast<uint8_t>(jpeg[at + 3]));
  }
  return std::string::npos;
}

// Rewrites the size in the frame header and nothing else, so the scan data still describes the old
// size. After the marker, length and precision byte come the height at offset 5 and the width at
// offset 7, both big-endian. The file must have a 0xC0 frame header, as the baseline recipes here
// do.
std::string WithFrameSize(std::string jpeg, int w, int h) {
  const size_t sof = FindSegment(jpeg, 0xC0);
  jpeg[sof + 5] = static_cast<char>(h >> 8);
  jpeg[sof + 6] = static_cast<char>(h & 0xFF);
  jpeg[sof + 7] = static_cast<char>(w >> 8);
  jpeg[sof + 8] = static_cast<char>(w & 0xFF);
  return jpeg;
}

}  // namespace

TEST(Jpeg, ReadsTheTopRowFirstWithChannelsInOrder) {
  RgbImage img;
  std::string reason;
  ASSERT_TRUE(Read(MakeJpeg(Quadrants()), img, &reason)) << reason;
  ASSERT_EQ(img.width, kQuadW);
  ASSERT_EQ(img.height, kQuadH);
  ASSERT_EQ(img.pixels.size(), static_cast<size_t>(kQuadW * kQuadH * 3));
  // The four corners have different colours, so flipped rows, mirrored columns or exchanged
  // channels all show: red read with its channels reversed would be 190 off, far beyond the
  // tolerance of 6.
  EXPECT_TRUE(Near(PixelAt(img, 0, 0), kRed, 6));
  EXPECT_TRUE(Near(PixelAt(img, kQuadW - 1, 0), kGreen, 6));
  EXPECT_TRUE(Near(PixelAt(img, 0, kQuadH - 1), kBlue, 6));
  EXPECT_TRUE(Near(PixelAt(img, kQuadW - 1, kQuadH - 1), kYellow, 6));
}

TEST(Jpeg, EveryCodingOfTheSamePictureReadsAlike) {
  const JpegRecipe base = Smooth(37, 21);  // not whole blocks, to reach the edge handling
  RgbImage reference;
  std::string reason;
  ASSERT_TRUE(Read(MakeJpeg(base), reference, &reason)) << reason;
  // Checks the reference against the recipe first, since the cases below are compared with the
  // reference alone. The lambda copies the recipe's rows in reverse, row 0 to y = 20, to match the
  // image's bottom-first order.
  ASSERT_LE(MaxDifference(reference.pixels, [&] {
              RgbImage expected(37, 21);
              for (int r = 0; r < 21; ++r)
                std::copy_n(base.samples.begin() + 37 * 3 * r, 37 * 3, expected.at(0, 20 - r));
              return expected.pixels;
            }()),
            6);
  struct Case {
    const char* name;
    JpegRecipe recipe;
    int tolerance;  // against the baseline file; 0 where only the entropy coding differs
  };
  std::vector<Case> cases;
  // The recipe is reset to the base before each change, so a case differs from the reference in
  // one setting.
  JpegRecipe s = base;
  s.progressive = true;
  // Progressive, arithmetic and restart coding pack the same quantised coefficients differently,
  // so the pixels must match exactly. Halved chroma and RGB storage change the values that get
  // quantised, which is why those two are allowed a difference of 8.
  cases.push_back({"progressive", s, 0});
  s = base;
  s.arithmetic = true;
  cases.push_back({"arithmetic coding", s, 0});
  s = base;
  s.restartRows = 1;
  cases.push_back({"restart markers", s, 0});
  s = base;
  s.fullChroma = false;
  cases.push_back({"4:2:0 chroma", s, 8});
  s = base;
  s.stored = JCS_RGB;
  cases.push_back({"stored as RGB", s, 8});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage img;
    ASSERT_TRUE(Read(MakeJpeg(c.recipe), img, &reason)) << reason;
    EXPECT_EQ(img.width, 37);
    EXPECT_EQ(img.height, 21);
    EXPECT_LE(MaxDifference(img.pixels, reference.pixels), c.tolerance);
  }
}

TEST(Jpeg, GreyBecomesEqualChannels) {
  JpegRecipe grey;
  grey.width = 16;
  grey.height = 8;
  grey.input = JCS_GRAYSCALE;
  // Grey input has one sample per pixel. The first 64 samples are four rows of 16, so rows 0 to 3
  // are dark and rows 4 to 7 light, which also shows whether the rows arrive top first.
  for (int i = 0; i < 16 * 8; ++i) grey.samples.push_back(static_cast<uint8_t>(i < 64 ? 30 : 200));
  RgbImage img;
  std::string reason;
  ASSERT_TRUE(Read(MakeJpeg(grey), img, &reason)) << reason;
  for (int row = 0; row < 8; ++row)
    for (int x = 0; x < 16; ++x) {
      const Rgb p = PixelAt(img, x, row);
      // The channels must be exactly equal whatever the compression loses; the tolerance below
      // applies to the grey level alone.
      EXPECT_EQ(p[0], p[1]);
      EXPECT_EQ(p[1], p[2]);
      EXPECT_TRUE(Near(p, row < 4 ? Rgb{30, 30, 30} : Rgb{200, 200, 200}, 4)) << "row " << row;
    }
}

TEST(Jpeg, TurnsUprightByEveryExifOrientation) {
  // The corners a viewer shows (top-left, top-right, bottom-left, bottom-right) for each tag.
  struct Case {
    int orientation;
    // True for orientations 5 to 8, where a stored row becomes a column and the 32 x 16 file loads
    // as 16 x 32.
    bool sidesSwap;
    Rgb corners[4];
  };
  const Case cases[] = {
      {1, false, {kRed, kGreen, kBlue, kYellow}},   // as stored
      {2, false, {kGreen, kRed, kYellow, kBlue}},   // mirrored left to right
      {3, false, {kYellow, kBlue, kGreen, kRed}},   // turned half round
      {4, false, {kBlue, kYellow, kRed, kGreen}},   // mirrored top to bottom
      {5, true, {kRed, kBlue, kGreen, kYellow}},    // mirrored along the main diagonal
      {6, true, {kBlue, kRed, kYellow, kGreen}},    // stored turned left: shown turned right
      {7, true, {kYellow, kGreen, kBlue, kRed}},    // mirrored along the other diagonal
      {8, true, {kGreen, kYellow, kRed, kBlue}},    // stored turned right: shown turned left
  };
  const std::string plain = MakeJpeg(Quadrants());
  for (const Case& c : cases)
    for (bool bigEndian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (bigEndian ? ", big-endian" : ", little-endian"));
      RgbImage img;
      std::string reason;
      // Every case starts from the same encoded picture, so a wrong corner points to the turning
      // and not to the coding. For orientation 6 the stored bottom-left quadrant, blue, must
      // appear at the top left.
      ASSERT_TRUE(Read(WithExifOrientation(plain, c.orientation, bigEndian), img, &reason)) << reason;
      ASSERT_EQ(img.width, c.sidesSwap ? kQuadH : kQuadW);
      ASSERT_EQ(img.height, c.sidesSwap ? kQuadW : kQuadH);
      const int right = img.width - 1, bottom = img.height - 1;
      EXPECT_TRUE(Near(PixelAt(img, 0, 0), c.corners[0], 6)) << "top-left";
      EXPECT_TRUE(Near(PixelAt(img, right, 0), c.corners[1], 6)) << "top-right";
      EXPECT_TRUE(Near(PixelAt(img, 0, bottom), c.corners[2], 6)) << "bottom-left";
      EXPECT_TRUE(Near(PixelAt(img, right, bottom), c.corners[3], 6)) << "bottom-right";
    }
}

TEST(Jpeg, RefusesWithAReasonAndLeavesThePictureAlone) {
  const std::string good = MakeJpeg(Smooth(40, 24));
  // The scan header is the reference point for the cuts below: tables and the frame header lie
  // before it, the coded pixels after it.
  const size_t sos = good.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  struct Case {
    std::string name, bytes, reason;
    std::string library = "";  // libjpeg's words, which may only follow the plain ones
  };
  std::vector<Case> cases;
  JpegRecipe cmyk = Smooth(16, 8);
  cmyk.input = JCS_CMYK;
  // CMYK takes four samples per pixel, so the three-channel samples from Smooth are replaced while
  // its width and height are kept.
  cmyk.samples.assign(16 * 8 * 4, 90);
  cases.push_back({"CMYK", MakeJpeg(cmyk), "CMYK JPEG files are not supported"});
  cmyk.stored = JCS_YCCK;
  cases.push_back({"YCCK", MakeJpeg(cmyk), "CMYK JPEG files are not supported"});
  cases.push_back({"empty", "", "truncated"});
  cases.push_back({"not a JPEG", "hello, this is text", "not a JPEG file"});
  cases.push_back({"cut in the headers", good.substr(0, sos / 2), "truncated"});
  // With three components the scan header is 14 bytes: 2 for the marker, 2 for the length, 1 for
  // the count, 6 for the components and 3 for the coefficient range. The header is therefore whole
  // and no coded data follows.
  cases.push_back({"cut right after the scan header", good.substr(0, sos + 14), "truncated"});
  cases.push_back({"cut in the middle of the scan", good.substr(0, (sos + good.size()) / 2), "truncated"});
  // Three bytes are the two of the end marker and the last one before it, so image data is lost
  // too. Losing the marker alone is accepted with a warning, as a later test shows.
  cases.push_back({"cut just before the end marker", good.substr(0, good.size() - 3), "truncated"});
  JpegRecipe progressive = Smooth(40, 24);
  progressive.progressive = true;
  const std::string prog = MakeJpeg(progressive);
  cases.push_back({"progressive, cut between scans", prog.substr(0, prog.size() * 3 / 4), "truncated"});
  // Without their end marker, the scans so far decode without a complaint, yet colours or
  // detail are missing.
  cases.push_back({"progressive, cut right before a scan", prog.substr(0, prog.rfind("\xFF\xDA")), "truncated"});
  const std::string perComponent = MakeJpeg(OneScanPerComponent());
  // The last scan header begins the third component, so the file is cut where two components are
  // complete and one is absent altogether.
  cases.push_back({"one scan a component, cut before the last",
                   perComponent.substr(0, perComponent.rfind("\xFF\xDA")), "truncated"});
  std::string marker = good;
  marker.replace((sos + good.size()) / 2, 2, "\xFF\xD9");  // an end marker in the middle of the scan
  cases.push_back({"a marker in the middle of the scan", marker, "the file is damaged: its image data is corrupt",
                   "(Corrupt JPEG data"});
  std::string precision = good;
  // Offset 4, after the marker and the length, is the frame header's sample precision.
  precision[FindSegment(good, 0xC0) + 4] = 12;
  cases.push_back({"12-bit samples", precision, "only JPEG files with 8-bit samples are supported",
                   "(Unsupported JPEG data precision 12)"});
  cases.push_back({"zero height", WithFrameSize(good, 40, 0), "the picture has no pixels"});
  std::string tablesOnly = good.substr(0, sos) + "\xFF\xD9";
  cases.push_back({"tables but no picture", tablesOnly, "the file is damaged: the JPEG file has no image data"});
  std::string noTable = good;
  // Offset 4 holds the table's number in its low four bits. The frame header still asks for the
  // old number, so the lookup fails although the segment itself is well formed.
  noTable[FindSegment(good, 0xDB) + 4] = 3;  // the quantisation table defined under another number
  cases.push_back({"a table missing", noTable, "the file is damaged: a table needed to decode it is missing"});

  // More scans than any real file has: each AC coefficient refined bit by bit (631 scans).
  JpegRecipe many;
  many.width = 8;
  many.height = 8;
  many.input = JCS_GRAYSCALE;
  many.samples.assign(64, 128);
  // A progressive file must send the DC coefficient before any AC scan of the same component.
  many.scans.push_back({1, {0}, 0, 0, 0, 0});
  for (int k = 1; k < 64; ++k) {
    // Each of the 63 AC coefficients takes one first scan that leaves out the low 9 bits and nine
    // more that add one bit each, so with the DC scan there are 1 + 63 * 10 = 631.
    many.scans.push_back({1, {0}, k, k, 0, 9});
    for (int a = 9; a >= 1; --a) many.scans.push_back({1, {0}, k, k, a, a - 1});
  }
  const std::string manyScans = MakeJpeg(many);
  // An empty file would be refused as truncated and would never reach the scan limit.
  ASSERT_FALSE(manyScans.empty());
  cases.push_back({"631 scans", manyScans, "more than 500 scans"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The image starts with content, 2 x 2 pixels of value 7, so a refused read that clears,
    // resizes or partly fills it is noticed.
    RgbImage img(2, 2, 7);
    const RgbImage before = img;
    std::string reason;
    EXPECT_FALSE(Read(c.bytes, img, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    if (!c.library.empty()) {
      EXPECT_GT(reason.find(c.library), reason.find(c.reason)) << reason;
    }
    EXPECT_EQ(img.width, before.width);
    EXPECT_TRUE(img.pixels == before.pixels);
  }
}

TEST(Jpeg, AMissingEndMarkerOnlyWarnsWhenTheScansAreComplete) {
  JpegRecipe grey = Smooth(40, 24), progressive = Smooth(40, 24), subsampled = Smooth(40, 24),
             restarts = Smooth(40, 24);
  grey.input = JCS_GRAYSCALE;
  // Keeps the first 960 of the 2880 interleaved samples and reads them as grey. The result is no
  // smooth picture, which does no harm because it is compared only with its own whole file.
  grey.samples.resize(40 * 24);
  progressive.progressive = true;
  subsampled.fullChroma = false;
  restarts.restartRows = 1;
  const std::vector<std::pair<std::string, JpegRecipe>> kinds = {
      {"baseline", Smooth(40, 24)}, {"grey", grey},           {"progressive", progressive},
      {"4:2:0", subsampled},        {"restart markers", restarts}, {"one scan a component", OneScanPerComponent()},
  };
  for (const auto& [name, recipe] : kinds) {
    SCOPED_TRACE(name);
    const std::string whole = MakeJpeg(recipe);
    // Makes sure that dropping two bytes below removes exactly the end marker and no image data.
    ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
    RgbImage expected, img;
    // The warning starts with old text to show that a read without complaints empties it.
    std::string reason, warning = "stale";
    std::istringstream in(whole);
    ASSERT_TRUE(ReadJPEG(in, expected, &reason, DefaultPictureLimits(), &warning)) << reason;
    EXPECT_EQ(warning, "");
    std::istringstream cut(whole.substr(0, whole.size() - 2));
    ASSERT_TRUE(ReadJPEG(cut, img, &reason, DefaultPictureLimits(), &warning)) << reason;
    EXPECT_TRUE(img.pixels == expected.pixels);
    EXPECT_NE(warning.find("lacks its end marker (EOI)"), std::string::npos) << warning;
  }
}

TEST(Jpeg, StrayBytesBetweenSegmentsLeaveThePictureAsItWas) {
  // libjpeg warns about them and skips them; every pixel is still the file's own.
  const std::string good = MakeJpeg(Smooth(40, 24));
  std::string stray = good;
  // The bytes go right before the scan header, where the decoder is looking for the next marker,
  // so no segment or coded data is altered.
  stray.insert(good.find("\xFF\xDA"), "\x12\x34");
  RgbImage clean, img;
  std::string reason;
  ASSERT_TRUE(Read(good, clean, &reason)) << reason;
  ASSERT_TRUE(Read(stray, img, &reason)) << reason;
  EXPECT_TRUE(img.pixels == clean.pixels);
}

TEST(Jpeg, SizeIsCheckedAgainstTheLimitBeforeDecoding) {
  const std::string good = MakeJpeg(Smooth(40, 24));
  RgbImage img;
  std::string reason;
  // The header claims 4,225,000,000 pixels, more than a signed 32-bit number holds, while the data
  // covers 40 x 24. A reason that names the size, not missing data, shows that the check comes
  // first.
  EXPECT_FALSE(Read(WithFrameSize(good, 65000, 65000), img, &reason));
  EXPECT_NE(reason.find("65000 x 65000"), std::string::npos) << reason;
  EXPECT_NE(reason.find("at most " + std::to_string(DefaultPictureLimits().maxPixels) + " pixels"), std::string::npos)
      << reason;
  PictureLimits limits;
  // The limit is inclusive: the picture has 960 pixels, so 960 lets it in and 959 refuses it.
  limits.maxPixels = 40 * 24;
  EXPECT_TRUE(Read(good, img, &reason, limits)) << reason;
  limits.maxPixels = 40 * 24 - 1;
  EXPECT_FALSE(Read(good, img, &reason, limits));
  EXPECT_NE(reason.find("at most 959 pixels"), std::string::npos) << reason;
}

TEST(Jpeg, APhotoOf12000By9000PixelsLoads) {
  JpegRecipe photo;
  photo.width = 12000;
  photo.height = 9000;
  photo.input = JCS_GRAYSCALE;
  photo.quality = 50;
  photo.samples.resize(static_cast<size_t>(12000) * 9000);
  // Dividing the column by 47 spreads the ramp over the whole width: the last column gives 11999 /
  // 47 = 255, the largest value a byte holds.
  for (size_t i = 0; i < photo.samples.size(); ++i) photo.samples[i] = static_cast<uint8_t>((i % 12000) / 47);
  const std::string file = MakeJpeg(photo);
  photo.samples = {};
  ASSERT_FALSE(file.empty());
  RgbImage img;
  std::string reason;
  ASSERT_TRUE(Read(file, img, &reason)) << reason;
  EXPECT_EQ(img.width, 12000);
  EXPECT_EQ(img.height, 9000);
  EXPECT_TRUE(Near(PixelAt(img, 11999, 0), Grey(11999 / 47), 3));
}

TEST(Jpeg, WrittenFileKeepsEveryColourColumnAtQuality92) {
  // Columns two pixels wide, red and blue: halved chroma would blend them into purple.
  RgbImage img(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = img.at(x, y);
      const bool red = (x / 2) % 2 == 0;
      p[0] = red ? 220 : 20;
      p[1] = 40;
      p[2] = red ? 20 : 220;
    }
  std::ostringstream out;
  ASSERT_TRUE(WriteJPEG(out, 32, 16, img.pixels.data()));
  const std::string file = out.str();
  // Three components, each sampled 1 x 1 (0x11), in a baseline frame.
  const size_t sof = FindSegment(file, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // The component count is at offset 9 of the frame header. Three bytes per component follow, with
  // the sampling factors in the second, hence offsets 11, 14 and 17.
  EXPECT_EQ(file[sof + 9], 3);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(static_cast<uint8_t>(file[sof + 11 + 3 * c]), 0x11) << "component " << c;
  RgbImage back;
  std::string reason;
  ASSERT_TRUE(Read(file, back, &reason)) << reason;
  ASSERT_EQ(back.width, 32);
  ASSERT_EQ(back.height, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t* p = back.at(x, y);
      const bool red = (x / 2) % 2 == 0;
      // Red and blue differ by 200 in the original, so 100 leaves room for ordinary loss, while
      // chroma shared between neighbouring columns would pull the difference towards 0.
      EXPECT_GT(red ? p[0] - p[2] : p[2] - p[0], 100) << "x " << x << " y " << y;
    }
}

TEST(Jpeg, WritesAndReadsBackWithinATolerance) {
  const JpegRecipe smooth = Smooth(40, 24);
  RgbImage img(40, 24);
  // The recipe is top first and the image bottom first, so row r goes to y = 23 - r. Reading back
  // gives the same order, so a flip in the writer alone would exceed the tolerance.
  for (int r = 0; r < 24; ++r) std::copy_n(smooth.samples.begin() + 40 * 3 * r, 40 * 3, img.at(0, 23 - r));
  std::ostringstream out;
  ASSERT_TRUE(WriteJPEG(out, 40, 24, img.pixels.data()));
  RgbImage back;
  std::string reason;
  ASSERT_TRUE(Read(out.str(), back, &reason)) << reason;
  EXPECT_EQ(back.width, 40);
  EXPECT_EQ(back.height, 24);
  EXPECT_LE(MaxDifference(back.pixels, img.pixels), 6);
}

TEST(Jpeg, WriteRefusesBadArgumentsAndAFailingStream) {
  const RgbImage img(8, 8, 100);
  std::ostringstream fine;
  EXPECT_FALSE(WriteJPEG(fine, 0, 8, img.pixels.data()));
  EXPECT_FALSE(WriteJPEG(fine, 8, -1, img.pixels.data()));
  EXPECT_FALSE(WriteJPEG(fine, 8, 8, nullptr));
  // The buffer holds just 8 x 8 pixels, so this refusal has to rest on the width, before any row
  // is read.
  EXPECT_FALSE(WriteJPEG(fine, kJpegMaxSide + 1, 1, img.pixels.data()));
  std::ostringstream broken;
  // The stream has failed before the first byte, so the writer must report the stream's state and
  // not merely that the encoding finished.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(WriteJPEG(broken, 8, 8, img.pixels.data()));
}
