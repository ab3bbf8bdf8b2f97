// The table of picture formats: what the choosers, the extension checks, sniffing and the
// batch tool's --format read from it, and the rows' own consistency, so a new row that
// cannot read back what it writes, or that claims another row's name, is caught here.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/PictureFile.h"
#include "formats/PictureFormats.h"

TEST(PictureFormats, EveryRowReadsBackWhatItWritesAndSniffsAsItself) {
  RgbImage img(7, 5);
  for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<uint8_t>(i * 37);
  for (const PictureFormat& f : PictureFormats()) {
    SCOPED_TRACE(f.name);
    if (f.strokes) {
      EXPECT_FALSE(f.read || f.write) << "a strokes row reads or writes no pixels";
      continue;
    }
    ASSERT_TRUE(f.read && f.write && f.signature);
    std::ostringstream out;
    ASSERT_TRUE(WritePicture(out, f, img.width, img.height, img.pixels.data()));
    const std::string bytes = out.str();
    ASSERT_GE(bytes.size(), f.signatureBytes);
    EXPECT_EQ(SniffPictureFormat(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), &f);
    std::istringstream in(bytes);
    RgbImage back;
    std::string reason, warning = "stale";
    ASSERT_TRUE(ReadPicture(in, back, &reason, DefaultPictureLimits(), &warning)) << reason;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(back.width, img.width);
    EXPECT_EQ(back.height, img.height);
    for (const std::string& ext : f.extensions) EXPECT_EQ(PictureFormatForName("x." + ext, nullptr), &f);
  }
}

TEST(PictureFormats, NamesAndExtensionsAreUniqueAndLowerCase) {
  std::set<std::string> names, extensions;
  for (const PictureFormat& f : PictureFormats()) {
    EXPECT_TRUE(names.insert(f.name).second) << f.name;
    ASSERT_FALSE(f.extensions.empty()) << f.name;
    for (const std::string& e : f.extensions) {
      EXPECT_TRUE(extensions.insert(e).second) << e;
      EXPECT_EQ(FileExtension("x." + e), e) << "not lower case: " << e;
    }
  }
}

TEST(PictureFormats, WhatTheUserIsOfferedFollowsFromTheRows) {
  EXPECT_EQ(ChooserPatterns(), "Pictures (*.{bmp,png,jpg,jpeg})\tBMP (*.bmp)\tPNG (*.png)\tJPEG (*.{jpg,jpeg})");
  EXPECT_EQ(OutputFormatChoices(), (std::vector<std::string>{"bmp", "png", "jpg", "svg"}));
  EXPECT_EQ(ReadableFormatNames(), "BMP, PNG or JPEG");
  EXPECT_EQ(PictureExtensions(), ".bmp, .png, .jpg or .jpeg");
}

TEST(PictureFormats, ANameGivesItsFormatByTheExtensionOfItsLastPart) {
  struct Case {
    const char* path;
    const char* extension;
    const char* stem;
    const char* output;  // the row written for it; "" for none
  };
  const Case cases[] = {
      {"a.png", "png", "a", "PNG"},
      {"photos/B.JPEG", "jpeg", "B", "JPEG"},
      {"c.Jpg", "jpg", "c", "JPEG"},
      {"several.dots.png", "png", "several.dots", "PNG"},
      {"painting.SVG", "svg", "painting", "SVG"},
      {"no-extension", "", "no-extension", "BMP"},
      {"dir.png/inside", "", "inside", "BMP"},
      {".png", "", ".png", "BMP"},  // a hidden file's name, not an extension
      {"/tmp/d.gif", "gif", "d", ""},
      {"e.png.bak", "bak", "e.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileExtension(c.path), c.extension);
    EXPECT_EQ(FileStem(c.path), c.stem);
    const PictureFormat* output = OutputFormatOfName(c.path);
    EXPECT_EQ(output ? output->name : "", std::string(c.output));
    EXPECT_EQ(IsStrokesName(c.path), std::string(c.output) == "SVG");
  }
  // Strokes are no picture to save pixels in: refused as any unknown extension is.
  std::string reason;
  EXPECT_EQ(PictureFormatForName("a.svg", &reason), nullptr);
  EXPECT_EQ(reason, ".svg is not a kind of picture that can be saved (use .bmp, .png, .jpg or .jpeg)");
}
