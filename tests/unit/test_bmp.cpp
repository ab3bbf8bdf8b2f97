// BMP reading and writing: layout, padding, accepted variants, refusals and safe saving.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "formats/Bmp.h"

namespace fs = std::filesystem;

namespace {

// A picture where every pixel and every channel differs: catches swapped channels,
// flipped rows and shifted columns.
RgbImage Pattern(int w, int h) {
  RgbImage img(w, h);
  // Row 0 is the bottom row of the picture, the same order in which an ordinary BMP stores its
  // rows.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      // Pixel (2, 1) becomes 202, 11, 117. The casts wrap modulo 256, which happens only in the
      // large picture of the failed-write test, where just the byte count matters.
      p[0] = static_cast<uint8_t>(200 + x);
      p[1] = static_cast<uint8_t>(10 * y + 1);
      p[2] = static_cast<uint8_t>(100 + 7 * x + 3 * y);
    }
  return img;
}

uint32_t Get32(const std::string& s, size_t at) {
  // The lowest byte comes first, so 36 00 00 00 in hex reads as 54. Each char passes through
  // uint8_t so that a byte of 0x80 or more is not sign-extended over the others, and the top byte
  // is widened to uint32_t so that the shift by 24 cannot reach the sign bit of an int.
  return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
         static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t Get16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// Header fields of a hand-made file; defaults describe a plain 24-bit file.
struct BmpFields {
  std::string type = "BM";
  uint32_t bfSize = 0;  // 0: the real length
  // The 14-byte file header and the 40-byte info header make 54.
  uint32_t offBits = 54;
  uint32_t biSize = 40;
  // These are signed because a negative height marks a file whose rows run from the top down.
  int32_t width = 0, height = 0;
  uint16_t planes = 1, bitCount = 24;
  uint32_t compression = 0, sizeImage = 0, xPels = 2834, yPels = 2834;
};

void Put(std::string& s, uint32_t v, int bytes) {
  // The low byte goes first, matching Get32 and Get16. bytes must not exceed 4, since a shift by
  // 32 or more is undefined for a 32-bit value.
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
}

// Headers, filler up to offBits, then the given pixel bytes.
std::string BuildBmp(const BmpFields& f, const std::string& pixels) {
  std::string s = f.type;
  Put(s, f.bfSize, 4);
  Put(s, 0, 4);
  Put(s, f.offBits, 4);
  Put(s, f.biSize, 4);
  Put(s, static_cast<uint32_t>(f.width), 4);
  // The cast keeps the bit pattern of a negative number: a height of -5 is stored as FB FF FF FF.
  Put(s, static_cast<uint32_t>(f.height), 4);
  Put(s, f.planes, 2);
  Put(s, f.bitCount, 2);
  Put(s, f.compression, 4);
  Put(s, f.sizeImage, 4);
  Put(s, f.xPels, 4);
  Put(s, f.yPels, 4);
  Put(s, 0, 4);  // biClrUsed
  Put(s, 0, 4);  // biClrImportant
  // This only ever lengthens the string. With offBits 40 the pixels still start at byte 54 and
  // just the field is wrong; with biSize 124 the filler stands in for the rest of the longer
  // header.
  if (s.size() < f.offBits) s.resize(f.offBits, '\x77');
  s += pixels;
  // The length is known only now, so the field at offset 2 is patched afterwards. A case that
  // wants a wrong size sets bfSize to a nonzero value, which is kept.
  if (f.bfSize == 0) {
    const uint32_t n = static_cast<uint32_t>(s.size());
    for (int i = 0; i < 4; ++i) s[2 + i] = static_cast<char>(n >> (8 * i));
  }
  return s;
}

// File rows of a picture, bottom row first unless topDown; pad bytes are 0xEE.
std::string PixelRows(const RgbImage& img, bool topDown = false) {
  std::string s;
  for (int i = 0; i < img.height; ++i) {
    const int y = topDown ? img.height - 1 - i : i;
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      // The file holds blue, green, red, the reverse of the order in memory. Padding can be judged
      // by the total length because every finished row is already a multiple of 4: at width 6, 18
      // bytes are filled up to 20.
      s += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0])};
    }
    while (s.size() % 4) s.push_back('\xEE');
  }
  return s;
}

bool ReadBytes(const std::string& bytes, RgbImage& img, std::string* reason) {
  std::istringstream in(bytes);
  return ReadBMP(in, img, reason);
}

void ExpectSame(const RgbImage& expected, const RgbImage& actual) {
  EXPECT_EQ(expected.width, actual.width);
  EXPECT_EQ(expected.height, actual.height);
  // Comparing inside EXPECT_TRUE keeps a failure from printing the pixel bytes.
  EXPECT_TRUE(expected.pixels == actual.pixels);
}

std::string Written(const RgbImage& img) {
  std::ostringstream out;
  // An ASSERT would not compile here, since it returns without a value and this function returns a
  // string.
  EXPECT_TRUE(WriteBMP(out, img.width, img.height, img.pixels.data()));
  return out.str();
}

}  // namespace

TEST(Bmp, WritesPaddedRowsAndReadsThemBack) {
  struct Case { int width, pad; };
  // A row is filled up to a multiple of 4 bytes: width 5 takes 15 bytes and 1 of padding, width 3
  // takes 9 and 3, width 4 takes 12 and none. The widths cover each possible padding.
  for (Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 0}, Case{5, 1}, Case{6, 2}, Case{7, 3}}) {
    SCOPED_TRACE("width " + std::to_string(c.width));
    const RgbImage img = Pattern(c.width, 5);
    const std::string file = Written(img);
    const size_t row = 3 * c.width + c.pad;
    ASSERT_EQ(file.size(), 54 + 5 * row);
    EXPECT_EQ(Get32(file, 2), file.size());
    for (int y = 0; y < 5; ++y) {
      const size_t rowStart = 54 + y * row;
      // Bottom row first, blue green red.
      EXPECT_EQ(static_cast<uint8_t>(file[rowStart]), img.at(0, y)[2]);
      EXPECT_EQ(static_cast<uint8_t>(file[rowStart + 2]), img.at(0, y)[0]);
      // The writer must fill the padding with zeros, while the hand-made files use nonzero padding
      // that the reader has to skip.
      for (int i = 0; i < c.pad; ++i) EXPECT_EQ(file[rowStart + 3 * c.width + i], 0);
    }
    RgbImage back;
    std::string reason;
    ASSERT_TRUE(ReadBytes(file, back, &reason)) << reason;
    ExpectSame(img, back);
  }
}

TEST(Bmp, SizeIsCheckedAgainstTheLimitBeforeThePixelsAreRead) {
  // The limit is inclusive: 6 x 5 passes a 30-pixel limit and fails a 29-pixel one.
  const std::string file = Written(Pattern(6, 5));
  PictureLimits limits;
  limits.maxPixels = 30;
  RgbImage img;
  std::string reason;
  std::istringstream fits(file);
  EXPECT_TRUE(ReadBMP(fits, img, &reason, limits)) << reason;
  limits.maxPixels = 29;
  // A fresh picture shows that a refused read leaves its output empty. The stream is new as well,
  // because the first read has used up the other one.
  RgbImage untouched;
  std::istringstream over(file);
  EXPECT_FALSE(ReadBMP(over, untouched, &reason, limits));
  EXPECT_NE(reason.find("6 x 5 pixels, and this computer's memory allows at most 29 pixels"), std::string::npos)
      << reason;
  EXPECT_TRUE(untouched.empty());
}

TEST(Bmp, OnePixelFileHasExactHeader) {
  const std::string file = Written(Pattern(1, 1));
  // 54 bytes of headers, 3 of pixel data and 1 of padding.
  ASSERT_EQ(file.size(), 58u);
  EXPECT_EQ(file.substr(0, 2), "BM");
  EXPECT_EQ(Get32(file, 2), 58u);   // bfSize
  EXPECT_EQ(Get32(file, 6), 0u);    // reserved
  EXPECT_EQ(Get32(file, 10), 54u);  // bfOffBits
  EXPECT_EQ(Get32(file, 14), 40u);  // biSize
  // Width, then height. The height is positive, which means the bottom row comes first.
  EXPECT_EQ(Get32(file, 18), 1u);
  EXPECT_EQ(Get32(file, 22), 1u);
  EXPECT_EQ(Get16(file, 26), 1u);
  EXPECT_EQ(Get16(file, 28), 24u);
  EXPECT_EQ(Get32(file, 30), 0u);  // compression
  // The format allows 0 here for uncompressed pixels.
  EXPECT_EQ(Get32(file, 34), 0u);  // biSizeImage
  EXPECT_EQ(Get32(file, 38), 2834u);
  EXPECT_EQ(Get32(file, 42), 2834u);
  EXPECT_EQ(Get32(file, 46), 0u);
  EXPECT_EQ(Get32(file, 50), 0u);
}

TEST(Bmp, ReadsVariantsWhoseOtherFieldsAreOdd) {
  const RgbImage img = Pattern(6, 5);
  struct Case { const char* name; BmpFields fields; bool topDown; };
  BmpFields plain;
  plain.width = 6;
  plain.height = 5;
  std::vector<Case> cases;
  cases.push_back({"plain", plain, false});
  // Each case starts again from the plain fields, so its oddity is tested alone and does not pile
  // up on the one before.
  BmpFields f = plain;
  // Thirty filler bytes follow the headers, so a reader that starts at byte 54 instead of at
  // offBits would take filler for pixels.
  f.offBits = 54 + 30;
  cases.push_back({"gap before the pixel data", f, false});
  f = plain;
  f.biSize = 124;
  // The pixels begin at 138. The 84 bytes beyond the 40-byte header are filler, so the reader must
  // step over them without giving them a meaning.
  f.offBits = 14 + 124;
  cases.push_back({"long info header", f, false});
  f = plain;
  // None of these values may steer the reader. The pixel data really takes 100 bytes, five rows of
  // 20, and not the 99 claimed.
  f.bfSize = 12345;
  f.planes = 7;
  f.sizeImage = 99;
  f.xPels = f.yPels = 0;
  cases.push_back({"wrong bfSize, planes, biSizeImage and resolution", f, false});
  f = plain;
  // The rows are written in the opposite order to go with the sign, so the picture read back must
  // be the same one as in the other cases.
  f.height = -5;
  cases.push_back({"negative height: rows top-down", f, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage back;
    std::string reason;
    ASSERT_TRUE(ReadBytes(BuildBmp(c.fields, PixelRows(img, c.topDown)), back, &reason)) << reason;
    ExpectSame(img, back);
  }
}

TEST(Bmp, RefusesBadFilesWithAReason) {
  BmpFields ok;
  ok.width = 6;
  ok.height = 5;
  const std::string pixels = PixelRows(Pattern(6, 5));
  struct Case { const char* name; std::string bytes; const char* reason; };
  std::vector<Case> cases;
  const std::string good = BuildBmp(ok, pixels);
  cases.push_back({"empty", "", "too short"});
  // One byte less than the 54 that the two headers need.
  cases.push_back({"short header", good.substr(0, 53), "too short"});
  // Each call changes a copy of the good fields and keeps the same pixels, so a refusal can be
  // traced to that one change.
  auto with = [&](auto change) {
    BmpFields f = ok;
    change(f);
    return BuildBmp(f, pixels);
  };
  cases.push_back({"not BM", with([](BmpFields& f) { f.type = "BA"; }), "not a BMP"});
  cases.push_back({"8 bit", with([](BmpFields& f) { f.bitCount = 8; }), "(this one has 8 bits per pixel)"});
  cases.push_back({"32 bit", with([](BmpFields& f) { f.bitCount = 32; }), "24-bit"});
  cases.push_back({"OS/2 core header", with([](BmpFields& f) { f.biSize = 12; }), "header"});
  // The loop variable is captured by value and used at once to build the file; all five nonzero
  // codes must give the same reason.
  for (uint32_t compression : {1u, 2u, 3u, 4u, 5u})
    cases.push_back({"compressed", with([=](BmpFields& f) { f.compression = compression; }), "compressed"});
  cases.push_back({"zero width", with([](BmpFields& f) { f.width = 0; }), "no pixels"});
  cases.push_back({"zero height", with([](BmpFields& f) { f.height = 0; }), "no pixels"});
  cases.push_back({"negative width", with([](BmpFields& f) { f.width = -6; }), "negative width"});
  // The height is cut to 1 so that the total stays small and the long side alone is what has to be
  // refused.
  cases.push_back({"side above 65535", with([](BmpFields& f) { f.width = 70000; f.height = 1; }), "too large"});
  // Both sides are at the limit of 65535, but a padded row takes 196608 bytes and all rows
  // together 12884705280, far above what 32 bits can count.
  cases.push_back({"byte count overflows 32 bits",
                   with([](BmpFields& f) { f.width = 65535; f.height = 65535; }), "too large"});
  // The positive counterpart of this value does not fit in int32_t, so simply negating it to get
  // the row count would overflow.
  cases.push_back({"most negative height", with([](BmpFields& f) { f.height = INT32_MIN; }), "too large"});
  cases.push_back({"pixel data inside the headers", with([](BmpFields& f) { f.offBits = 40; }), "overlaps"});
  // An offset of 54 is right for a short header, but this one ends at 14 + 124 = 138, so the check
  // must use the size the file declares.
  cases.push_back({"offset inside a long header",
                   with([](BmpFields& f) { f.biSize = 124; f.offBits = 54; }), "overlaps"});
  // A row has 18 bytes of colour and 2 of padding, so the missing byte is padding. Even then the
  // file counts as truncated.
  cases.push_back({"pixel data one byte short", good.substr(0, good.size() - 1), "truncated"});
  std::string farOffset = good;
  // The offset field starts at byte 10 with its lowest byte, so byte 12 counts in units of 65536.
  farOffset[12] = 1;  // bfOffBits 65536 + 54, past the end of the file
  cases.push_back({"offset beyond the end", farOffset, "truncated"});
  BmpFields huge = ok;
  huge.width = 40000;
  // Both sides are within the limit and 120000 bytes times 10000 rows fits in 32 bits, so the
  // expected reason is missing data and not the size.
  huge.height = 10000;  // 1.2 GB claimed by a 54-byte file
  cases.push_back({"huge claim, headers only", BuildBmp(huge, ""), "truncated"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RgbImage img;
    std::string reason;
    EXPECT_FALSE(ReadBytes(c.bytes, img, &reason));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

TEST(Bmp, SampleFilesAreJudgedByTheirHeaders) {
  const fs::path dir = VELMORANT_SAMPLES_DIR;
  // Without the sample folder the test is skipped and does not fail, so it can be run where the
  // samples are not installed.
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no sample folder at " << dir;
  struct Case { const char* file; const char* refusal; };  // refusal nullptr: loads
  const Case cases[] = {
      {"g/rgb24.bmp", nullptr},
      {"g/rgb24pal.bmp", nullptr},         // a palette before the pixels, skipped
      {"q/rgb24largepal.bmp", nullptr},
      {"q/rgb24lprof.bmp", nullptr},       // 124-byte header with a colour profile
      {"g/pal1.bmp", "1 bits"},
      {"g/pal4rle.bmp", "4 bits"},
      {"g/pal8.bmp", "8 bits"},
      {"g/pal8topdown.bmp", "8 bits"},
      {"g/pal8os2.bmp", "24-bit"},
      {"g/rgb16.bmp", "16 bits"},
      {"g/rgb32.bmp", "32 bits"},
      {"q/rgba64.bmp", "64 bits"},
      {"q/rgb24jpeg.bmp", "24-bit"},       // no bit count: the payload is a JPEG stream
      {"q/rgb24png.bmp", "24-bit"},
      {"q/rgb24rle24.bmp", "compressed"},  // 24 bits, but run-length coded
      {"x/ba-bm.bmp", "not a BMP"},
      {"b/reallybig.bmp", "too large"},    // 3000000 x 2000000 in 24 kB
      {"b/badbitcount.bmp", "30000 bits"},
      {"b/badwidth.bmp", "1 bits"},
      {"b/shortfile.bmp", "1 bits"},
      {"b/badrle.bmp", "8 bits"},
      {"b/badheadersize.bmp", "1 bits"},
      {"b/badplanes.bmp", "1 bits"},
      {"b/baddens1.bmp", "1 bits"},
      {"b/badfilesize.bmp", "1 bits"},
  };
  RgbImage reference;
  std::string reason;
  // This read is asserted because the checks below compare against the picture it loads.
  ASSERT_TRUE(ReadBMPFile((dir / "g/rgb24.bmp").string(), reference, &reason)) << reason;
  EXPECT_EQ(reference.width, 127);
  EXPECT_EQ(reference.height, 64);
  // With 64 rows counted from the bottom, the top one is row 63.
  const uint8_t* topLeft = reference.at(0, 63);  // red in the picture's top-left corner
  // The values are put into int vectors so that a failure prints numbers. The extra parentheses
  // keep the macro from splitting its arguments at the commas inside the braces.
  EXPECT_EQ((std::vector<int>{topLeft[0], topLeft[1], topLeft[2]}), (std::vector<int>{255, 0, 0}));
  const uint8_t* bottomRight = reference.at(126, 0);
  EXPECT_EQ((std::vector<int>{bottomRight[0], bottomRight[1], bottomRight[2]}), (std::vector<int>{96, 96, 126}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RgbImage img;
    // The string is shared by all cases, so a text left from the one before could otherwise
    // satisfy the search.
    reason.clear();
    const bool loaded = ReadBMPFile((dir / c.file).string(), img, &reason);
    if (c.refusal) {
      EXPECT_FALSE(loaded);
      EXPECT_NE(reason.find(c.refusal), std::string::npos) << reason;
    } else {
      ASSERT_TRUE(loaded) << reason;
      ExpectSame(reference, img);  // every 24-bit variant holds the same picture
    }
  }
}

TEST(Bmp, UnopenableFilesAreReported) {
  RgbImage img;
  std::string reason;
  EXPECT_FALSE(ReadBMPFile("/nonexistent/none.bmp", img, &reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
  EXPECT_FALSE(ReadBMPFile(::testing::TempDir(), img, &reason));
  EXPECT_NE(reason.find("directory"), std::string::npos) << reason;
  // A device or a pipe is refused at once instead of blocking or reading forever.
  EXPECT_FALSE(ReadBMPFile("/dev/zero", img, &reason));
  // A pipe left by an earlier run would make mkfifo fail, so the name is removed first.
  const std::string fifo = ::testing::TempDir() + "/velmorant-fifo.bmp";
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nothing has the writing end open, so a plain open for reading would wait forever here.
  EXPECT_FALSE(ReadBMPFile(fifo, img, &reason));
  EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
  ::unlink(fifo.c_str());
}

namespace {

// A sink that takes a fixed number of bytes and then fails, like a full disk.
class FullBuf : public std::streambuf {
 public:
  // The put area is exactly the given size and overflow is not overridden. The base version
  // reports failure once the area is full, and the stream then goes bad.
  explicit FullBuf(size_t room) : room_(room) { setp(room_.data(), room_.data() + room_.size()); }

 private:
  // The put area points into this vector, so it must never be resized.
  std::vector<char> room_;
};

class BmpFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the name in place, which is why it gets the string's own writable data. If
    // it fails, the assertion ends SetUp and the test body does not run.
    std::string templ = (fs::path(::testing::TempDir()) / "bmpXXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Lists what is left in the folder, so a test can prove that no temporary file stayed behind.
  // The names are sorted because a directory is read in no particular order.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the default iterator, which marks the end of the stream. A file that
    // cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path dir_;
};

}  // namespace

TEST(Bmp, WriteReportsAFailingStreamAndBadArguments) {
  const RgbImage img = Pattern(6, 5);
  // The 54 header bytes fit and 6 bytes of pixels after them, so the failure comes in the middle
  // of the first row.
  FullBuf full(60);
  std::ostream out(&full);
  EXPECT_FALSE(WriteBMP(out, 6, 5, img.pixels.data()));
  std::ostringstream fine;
  // This stream has no size limit, so these three refusals can come only from the arguments: a
  // zero width, a negative height and null pixels.
  EXPECT_FALSE(WriteBMP(fine, 0, 5, img.pixels.data()));
  EXPECT_FALSE(WriteBMP(fine, 6, -1, img.pixels.data()));
  EXPECT_FALSE(WriteBMP(fine, 6, 5, nullptr));
  std::string reason;
  EXPECT_FALSE(WriteBMPFile((fs::path(::testing::TempDir()) / "x.bmp").string(), 6, 5, nullptr, &reason));
  EXPECT_FALSE(reason.empty());
}

TEST_F(BmpFiles, SaveReplacesTheTargetAndLeavesNoTemporaryFile) {
  const fs::path target = dir_ / "save.bmp";
  WriteText(target, "old contents");
  // A mode other than the usual 0644 shows whether the permissions of the old file were carried
  // over.
  fs::permissions(target, fs::perms(0640));
  const RgbImage img = Pattern(5, 3);
  std::string reason;
  ASSERT_TRUE(WriteBMPFile(target.string(), 5, 3, img.pixels.data(), &reason)) << reason;
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bmp"});
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));  // kept, not the temporary's
  RgbImage back;
  ASSERT_TRUE(ReadBMPFile(target.string(), back, &reason)) << reason;
  ExpectSame(img, back);
}

TEST_F(BmpFiles, NewFileGetsTheUsualPermissions) {
  // The mask decides the mode of a new file: 0666 without the bits of 022 gives 0644. It belongs
  // to the whole process, so it is put back before the assertion, which could leave the test
  // early.
  const mode_t mask = umask(022);
  const RgbImage img = Pattern(2, 2);
  std::string reason;
  const bool written = WriteBMPFile((dir_ / "new.bmp").string(), 2, 2, img.pixels.data(), &reason);
  umask(mask);
  ASSERT_TRUE(written) << reason;
  EXPECT_EQ(fs::status(dir_ / "new.bmp").permissions(), fs::perms(0644));
}

TEST_F(BmpFiles, SaveThroughASymbolicLinkReplacesItsTarget) {
  const fs::path target = dir_ / "real.bmp", link = dir_ / "link.bmp";
  WriteText(target, "old contents");
  fs::create_symlink(target, link);
  const RgbImage img = Pattern(5, 3);
  std::string reason;
  ASSERT_TRUE(WriteBMPFile(link.string(), 5, 3, img.pixels.data(), &reason)) << reason;
  // The link must still be a link. Replacing the path as given would have put a regular file in
  // its place and left the old contents in real.bmp.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"link.bmp", "real.bmp"}));
  RgbImage back;
  ASSERT_TRUE(ReadBMPFile(target.string(), back, &reason)) << reason;
  ExpectSame(img, back);
}

TEST_F(BmpFiles, SaveIntoAMissingFolderFails) {
  const RgbImage img = Pattern(5, 3);
  std::string reason;
  EXPECT_FALSE(WriteBMPFile((dir_ / "missing" / "save.bmp").string(), 5, 3, img.pixels.data(), &reason));
  EXPECT_NE(reason.find("No such file"), std::string::npos) << reason;
  // The missing folder must not be created either.
  EXPECT_TRUE(Entries().empty());
}

TEST_F(BmpFiles, SaveOverAFolderFailsAndCleansUp) {
  const fs::path target = dir_ / "save.bmp";
  fs::create_directory(target);
  // The file inside shows that a failed save leaves the contents of the folder alone.
  WriteText(target / "inside", "kept");
  const RgbImage img = Pattern(5, 3);
  std::string reason;
  EXPECT_FALSE(WriteBMPFile(target.string(), 5, 3, img.pixels.data(), &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bmp"});
  EXPECT_EQ(ReadText(target / "inside"), "kept");
}

// A file-size limit makes the writes fail part-way, as a full disk would (root included).
TEST_F(BmpFiles, FailedWriteLeavesTheOldFileUntouched) {
  const fs::path target = dir_ / "save.bmp";
  WriteText(target, "old contents");
  const RgbImage img = Pattern(300, 200);  // 180 kB, more than the limit below
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit keeps its value, so the old setting can be
  // restored without special rights.
  small.rlim_cur = 4096;
  // By default this signal ends the process when a write passes the limit. Ignored, it lets the
  // write fail with EFBIG, which the code under test can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string reason;
  const bool written = WriteBMPFile(target.string(), 300, 200, img.pixels.data(), &reason);
  // The limit and the handler apply to the whole process, so both are restored before any check
  // can write output of its own.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(written);
  EXPECT_NE(reason.find("too large"), std::string::npos) << reason;  // strerror(EFBIG)
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.bmp"});
  // The old text survives only if the target is left alone until the new data has been written in
  // full.
  EXPECT_EQ(ReadText(target), "old contents");
}
