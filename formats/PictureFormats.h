// PictureFormats: every picture format in one table, one row each: its name, its extensions,
// its signature test (with the bytes that needs), its reader and its writer. Sniffing, the
// extension checks, the file choosers' patterns and the batch tool's --format choices and
// help all come from the rows, so a new format is its codec file and one row. The first row
// is written for a name without an extension. A "strokes" row (SVG) names a write-only
// output of the Paintly strokes: it has no reader or pixel writer (export/ writes it), and
// it is no picture to read or to save pixels in. Extensions are matched in any case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "formats/PictureLimits.h"
#include "formats/RgbImage.h"

// Reads one picture from the stream's start; false with *reason, `out` untouched. A picture
// read from a slightly damaged file sets *warning (when given), otherwise leaves it alone.
using PictureReader = bool (*)(std::istream& in, RgbImage& out, std::string* reason, const PictureLimits& limits,
                               std::string* warning);
// Writes the picture (RgbImage layout); false when it or the stream failed.
using PictureWriter = bool (*)(std::ostream& out, int width, int height, const uint8_t* rgb);

struct PictureFormat {
  const char* name;                     // "JPEG": choosers, messages
  std::vector<std::string> extensions;  // lower case, no dot; --format takes the first
  size_t signatureBytes;                // how many first bytes `signature` looks at
  bool (*signature)(const uint8_t* head);  // head holds signatureBytes bytes
  PictureReader read;
  PictureWriter write;
  // Whether the format can hold a picture this large; null when any size can be written.
  bool (*fits)(int width, int height, std::string* reason);
  bool strokes = false;  // write only, the Paintly strokes rather than pixels (export/)

  bool Pixels() const { return !strokes; }
};

// The rows, in the order the choosers and lists show them.
const std::vector<PictureFormat>& PictureFormats();
// The row whose name is `name` ("PNG"), nullptr for none.
const PictureFormat* PictureFormatNamed(const std::string& name);

// The picture format whose signature starts these bytes; nullptr when none does.
const PictureFormat* SniffPictureFormat(const uint8_t* head, size_t size);
// The most bytes any row's signature looks at.
size_t PictureSignatureBytes();

// The row a file of this name is written in, the first row for no extension, strokes rows
// included; nullptr for an unknown extension.
const PictureFormat* OutputFormatOfName(const std::string& path);
// True when a file of this name gets the Paintly strokes (a strokes row).
bool IsStrokesName(const std::string& path);
// The picture (pixels) format a file of this name is saved in; nullptr with a reason for
// any other extension.
const PictureFormat* PictureFormatForName(const std::string& path, std::string* reason);

// The extension of the last path component, lower case, without the dot; "" when none
// (a name starting with its only dot, ".png", is a hidden file's name, not an extension).
std::string FileExtension(const std::string& path);
// The last path component without its extension ("photos/cat.jpg" gives "cat").
std::string FileStem(const std::string& path);

// The file choosers' filter text: every readable format together, then each alone, as
// "Name (pattern)" tab-separated: "Pictures (*.{bmp,png,jpg})\tBMP (*.bmp)...".
std::string ChooserPatterns();
// Every row's first extension, in table order: the batch tool's --format choices.
std::vector<std::string> OutputFormatChoices();
// "BMP, PNG or JPEG": the formats that can be read.
std::string ReadableFormatNames();
// ".bmp, .png, .jpg or .jpeg": the extensions pixels are saved under.
std::string PictureExtensions();
// "a, b or c".
std::string JoinAsList(const std::vector<std::string>& words);
