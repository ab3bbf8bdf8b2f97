/*
 * Holds the table of picture formats and answers questions about it by scanning its rows. Content
 * is matched through signatures and output names through extensions, two separate routes that both
 * end in a pointer to a row. The table is a function-local static that is not changed after it is
 * built, so these pointers can be kept while the program runs. The texts for choosers and messages
 * are assembled from the same rows, and their order follows the table's.
 */
#include "formats/PictureFormats.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "formats/Bmp.h"
#include "formats/Jpeg.h"
#include "formats/Png.h"

namespace {

// Compares without a length check; `head` must hold at least `length` bytes, which
// SniffPictureFormat makes sure of.
bool Starts(const uint8_t* head, const char* signature, size_t length) {
  return std::memcmp(head, signature, length) == 0;
}

// One row a format. Built on first use, so that no other static's start-up can see it unmade.
const std::vector<PictureFormat>& Rows() {
  // Order matters: the first row is the default for names without an extension, and signatures are
  // tried from top to bottom. A null reader or writer marks what a format cannot do, and the
  // functions below test for it.
  static const std::vector<PictureFormat> rows = {
      {"BMP", {"bmp"}, 2, [](const uint8_t* h) { return Starts(h, "BM", 2); }, ReadBMP, WriteBMP, BmpFits},
      {"PNG", {"png"}, 8, [](const uint8_t* h) { return Starts(h, "\x89PNG\r\n\x1a\n", 8); }, ReadPNG, WritePNG,
       nullptr},
      {"JPEG", {"jpg", "jpeg"}, 3, [](const uint8_t* h) { return Starts(h, "\xFF\xD8\xFF", 3); }, ReadJPEG,
       [](std::ostream& out, int w, int h, const uint8_t* rgb) { return WriteJPEG(out, w, h, rgb); }, JpegFits},
      {"SVG", {"svg"}, 0, nullptr, nullptr, nullptr, nullptr, /*strokes=*/true},
  };
  return rows;
}

// The pattern of one row's extensions: "*.png" or "*.{jpg,jpeg}".
std::string Pattern(const std::vector<std::string>& extensions) {
  std::string list;
  for (const std::string& e : extensions) list += (list.empty() ? "" : ",") + e;
  return extensions.size() == 1 ? "*." + list : "*.{" + list + "}";
}

}  // namespace

const std::vector<PictureFormat>& PictureFormats() { return Rows(); }

// The comparison is exact, so "bmp" does not find the "BMP" row.
const PictureFormat* PictureFormatNamed(const std::string& name) {
  for (const PictureFormat& f : Rows())
    if (name == f.name) return &f;
  return nullptr;
}

size_t PictureSignatureBytes() {
  size_t most = 0;
  for (const PictureFormat& f : Rows()) most = std::max(most, f.signatureBytes);
  return most;
}

const PictureFormat* SniffPictureFormat(const uint8_t* head, size_t size) {
  // The size test must come before the signature call. It is made for each row, so a 2-byte "BM"
  // still matches BMP although PNG needs 8 bytes.
  for (const PictureFormat& f : Rows())
    if (f.read && f.signature && size >= f.signatureBytes && f.signature(head)) return &f;
  return nullptr;
}

std::string FileExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  // Cutting off the directories first keeps a dot in a folder name from counting: "my.photos/cat"
  // has no extension.
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // Only the last dot counts: "a.tar.gz" gives "gz", and FileStem gives "a.tar".
  if (dot == std::string::npos || dot == 0) return "";
  std::string ext = name.substr(dot + 1);
  // The unsigned char parameter matters, since tolower is undefined for negative values other than
  // EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

std::string FileStem(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

const PictureFormat* OutputFormatOfName(const std::string& path) {
  const std::string ext = FileExtension(path);
  // A name ending in a dot, such as "cat.", also has an empty extension and gets the first row.
  if (ext.empty()) return &Rows().front();
  for (const PictureFormat& f : Rows())
    if (std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end()) return &f;
  return nullptr;
}

bool IsStrokesName(const std::string& path) {
  const PictureFormat* format = OutputFormatOfName(path);
  return format && format->strokes;
}

// Refuses both unknown extensions and strokes rows, so an .svg name gets the message too. An empty
// extension never reaches it as long as the first row is a pixel format.
const PictureFormat* PictureFormatForName(const std::string& path, std::string* reason) {
  const PictureFormat* format = OutputFormatOfName(path);
  if (format && format->Pixels()) return format;
  if (reason)
    *reason = "." + FileExtension(path) + " is not a kind of picture that can be saved (use " + PictureExtensions() +
              ")";
  return nullptr;
}

std::string JoinAsList(const std::vector<std::string>& words) {
  std::string text;
  // The separator is put before each word: nothing before the first, " or " before the last, ", "
  // before the others. Two words give "a or b", and one word stands alone.
  for (size_t i = 0; i < words.size(); ++i)
    text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
  return text;
}

std::string ChooserPatterns() {
  std::vector<std::string> all;
  std::string each;
  for (const PictureFormat& f : Rows()) {
    // Rows without a reader, here SVG, stay out of the choosers. The rest give "Pictures
    // (*.{bmp,png,jpg,jpeg})", then a tab and "BMP (*.bmp)", and so on up to "JPEG
    // (*.{jpg,jpeg})".
    if (!f.read) continue;
    all.insert(all.end(), f.extensions.begin(), f.extensions.end());
    each += std::string("\t") + f.name + " (" + Pattern(f.extensions) + ")";
  }
  return "Pictures (" + Pattern(all) + ")" + each;
}

// Takes front() unchecked, so a row that can be written needs at least one extension.
std::vector<std::string> OutputFormatChoices() {
  std::vector<std::string> choices;
  for (const PictureFormat& f : Rows())
    if (f.write || f.strokes) choices.push_back(f.extensions.front());
  return choices;
}

std::string ReadableFormatNames() {
  std::vector<std::string> names;
  for (const PictureFormat& f : Rows())
    if (f.read) names.push_back(f.name);
  return JoinAsList(names);
}

// Lists all the extensions of a pixel row, not just the first, so the message in
// PictureFormatForName names everything it would accept.
std::string PictureExtensions() {
  std::vector<std::string> extensions;
  for (const PictureFormat& f : Rows())
    if (f.Pixels())
      for (const std::string& e : f.extensions) extensions.push_back("." + e);
  return JoinAsList(extensions);
}
