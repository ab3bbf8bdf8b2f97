#include "formats/Png.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "formats/Fail.h"
#include "formats/PngImageData.h"

namespace {

constexpr size_t kSignatureSize = 8;

// Everything that must outlive a longjmp out of libpng lives here, in the caller's frame:
// the functions that call setjmp hold no object with a destructor.
struct ReadState {
  std::istream* in = nullptr;
  const PictureLimits* limits = nullptr;
  char message[200] = "";
  bool truncated = false;
  bool inImageData = false;  // the rows are being read
  std::string sizeRefusal;
  std::vector<std::string> skippedChunks;  // ancillary chunks dropped for a CRC error
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;   // the result, RgbImage layout
  std::vector<uint8_t> scratch;  // decoded rows: one, or all of an interlaced picture
  std::vector<png_bytep> rows;
};

[[noreturn]] void OnError(png_structp png, png_const_charp text) {
  if (auto* message = static_cast<char*>(png_get_error_ptr(png)))
    std::snprintf(message, sizeof ReadState::message, "%s", text);
  png_longjmp(png, 1);
}

// Warnings describe things libpng has already mended or skipped: nothing to print.
void OnWarning(png_structp, png_const_charp) {}

// The same while reading, but an ancillary chunk dropped for a CRC error is noted for the
// user, and a damaged tRNS refuses the file: its transparency changes the pixels.
void OnReadWarning(png_structp png, png_const_charp text) {
  const std::string message = text;
  const std::string crc = ": CRC error";
  if (message.size() != 4 + crc.size() || message.compare(4, crc.size(), crc) != 0) return;
  const std::string chunk = message.substr(0, 4);
  if (chunk == "tRNS") png_error(png, text);
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  state->skippedChunks.push_back(chunk);
}

void ReadFromStream(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
  state->in->read(reinterpret_cast<char*>(data), static_cast<std::streamsize>(length));
  if (state->in->gcount() != static_cast<std::streamsize>(length)) {
    state->truncated = true;
    png_error(png, "the file is truncated");
  }
}

uint8_t OverWhite(uint8_t value, uint8_t alpha) {
  return static_cast<uint8_t>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

void ToRgb(const uint8_t* src, int channels, int width, uint8_t* dst) {
  if (channels == 3) {
    std::memcpy(dst, src, static_cast<size_t>(width) * 3);
    return;
  }
  for (int x = 0; x < width; ++x, src += 4, dst += 3) {
    dst[0] = OverWhite(src[0], src[3]);
    dst[1] = OverWhite(src[1], src[3]);
    dst[2] = OverWhite(src[2], src[3]);
  }
}

bool Decode(png_structp png, png_infop info, ReadState* s) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_sig_bytes(png, kSignatureSize);
  // A CRC error in a critical chunk means damage; an ancillary one is dropped with a warning
  // (OnReadWarning), as browsers do.
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_WARN_DISCARD);
  // Only the chunks that make the pixels are read; text, profiles and the rest are skipped.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kTrns[] = "tRNS";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kTrns, 1);
  // Our own limit speaks for the size, with its reason.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colorType = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
  if (!CheckPictureSize(width, height, *s->limits, &s->sizeRefusal)) return false;

  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (!(colorType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8 ||
      rowBytes != static_cast<size_t>(width) * channels)
    png_error(png, "unexpected pixel layout after conversion");

  const int w = static_cast<int>(width), h = static_cast<int>(height);
  s->inImageData = true;
  const size_t outRow = static_cast<size_t>(w) * 3;
  s->pixels.resize(outRow * h);
  // Files list rows top first; RgbImage keeps the bottom row first.
  auto outputRow = [&](int fileRow) { return s->pixels.data() + outRow * (h - 1 - fileRow); };
  if (passes == 1) {
    s->scratch.resize(rowBytes);
    for (int y = 0; y < h; ++y) {
      png_read_row(png, s->scratch.data(), nullptr);
      ToRgb(s->scratch.data(), channels, w, outputRow(y));
    }
  } else {
    s->scratch.resize(rowBytes * h);
    s->rows.resize(h);
    for (int y = 0; y < h; ++y) s->rows[y] = s->scratch.data() + rowBytes * y;
    png_read_image(png, s->rows.data());
    for (int y = 0; y < h; ++y) ToRgb(s->rows[y], channels, w, outputRow(y));
  }
  // What follows the image data cannot change the picture, so it is not read.
  s->width = w;
  s->height = h;
  return true;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// What a refusal tells the user, from libpng's message: what is wrong, in plain words.
std::string PlainRefusal(const std::string& message, bool inImageData) {
  const std::string damaged = "the file is damaged: ";
  if (Contains(message, "CRC error"))
    return damaged + "the checksum of its " + message.substr(0, 4) + " chunk does not match";
  if (Contains(message, "IEND: out of place") || Contains(message, "missing IDAT"))
    return damaged + "the PNG has no image data";
  if (Contains(message, "Missing PLTE") || Contains(message, "palette required"))
    return damaged + "the PNG's colours come from a palette, but it has none";
  if (Contains(message, "IHDR") && (Contains(message, "ssing") || Contains(message, "out of place")))
    return damaged + "it does not start with a PNG header (IHDR)";
  if (Contains(message, "invalid chunk type"))
    return damaged + (inImageData ? "an unknown chunk where image data should be" : "a chunk has an invalid name");
  if (Contains(message, "chunk data is too large") || Contains(message, "invalid chunk length") ||
      Contains(message, "unsigned integer out of range"))
    return damaged + "a chunk claims an impossible length";
  if (Contains(message, "Not enough image data")) return damaged + "the image data is shorter than the picture";
  if (Contains(message, "unknown critical chunk"))
    return damaged + "it holds a chunk the picture depends on that no PNG reader knows";
  if (inImageData) return damaged + "its image data is corrupt";
  if (Contains(message, "IHDR")) return damaged + "its header (IHDR) is invalid";
  if (Contains(message, "PLTE")) return damaged + "its palette (PLTE) is invalid";
  return damaged + "a chunk is invalid";
}

// "the PNG file's gAMA and tEXt chunks ...", or "" when none was skipped.
std::string SkippedChunksWarning(const std::vector<std::string>& chunks) {
  if (chunks.empty()) return "";
  std::string names;
  for (size_t i = 0; i < chunks.size(); ++i)
    names += (i == 0 ? "" : i + 1 == chunks.size() ? " and " : ", ") + chunks[i];
  const bool one = chunks.size() == 1;
  return "the PNG file's " + names + (one ? " chunk is" : " chunks are") +
         " damaged (CRC error) and skipped; " + (one ? "it does" : "they do") + " not change the pixels";
}

struct WriteState {
  std::ostream* out = nullptr;
  char message[200] = "";
};

void WriteToStream(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
  if (!state->out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length)))
    png_error(png, "write failed");
}

void FlushStream(png_structp png) { static_cast<WriteState*>(png_get_io_ptr(png))->out->flush(); }

// The signature and the header: libpng checks the size and writes them.
bool WriteHeader(png_structp png, png_infop info, WriteState* s, int width, int height, int depth, int colourType) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, s, WriteToStream, FlushStream);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  return true;
}

// One chunk straight to the stream (libpng's own writer longjmps, which must not cross
// the threads that make the image data).
bool WriteChunk(std::ostream& out, const char* type, const uint8_t* data, size_t size) {
  const auto big = [](uint32_t v) {
    return std::array<char, 4>{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                               static_cast<char>(v)};
  };
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
  return out.write(big(static_cast<uint32_t>(size)).data(), 4) && out.write(type, 4) &&
         out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)) &&
         out.write(big(static_cast<uint32_t>(crc)).data(), 4);
}

// `rowBytes` bytes a row, bottom row first in memory; 16-bit samples in the machine's order.
bool Write(std::ostream& out, int width, int height, int depth, int colourType, const uint8_t* pixels,
           size_t rowBytes) {
  if (width <= 0 || height <= 0 || !pixels) return false;
  WriteState state;
  state.out = &out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state.message, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  const bool started = info && WriteHeader(png, info, &state, width, height, depth, colourType);
  png_destroy_write_struct(&png, &info);
  if (!started) return false;
  const uint16_t probe = 1;
  PngRows rows;
  rows.pixels = pixels;
  rows.rowBytes = rowBytes;
  rows.height = height;
  rows.pixelBytes = depth == 16 ? 2 : 3;
  rows.swap16 = depth == 16 && *reinterpret_cast<const uint8_t*>(&probe) == 1;
  const bool data = DeflatePngRows(
      rows, [&out](const uint8_t* bytes, size_t size) { return WriteChunk(out, "IDAT", bytes, size); });
  return data && WriteChunk(out, "IEND", nullptr, 0) && out.flush();
}

}  // namespace

bool ReadPNG(std::istream& in, RgbImage& out, std::string* reason, const PictureLimits& limits,
             std::string* warning) {
  png_byte signature[kSignatureSize];
  if (!in.read(reinterpret_cast<char*>(signature), kSignatureSize) ||
      png_sig_cmp(signature, 0, kSignatureSize) != 0)
    return Fail(reason, "not a PNG file");

  ReadState state;
  state.in = &in;
  state.limits = &limits;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.message, OnError, OnReadWarning);
  if (!png) return Fail(reason, "the PNG reader could not start");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Fail(reason, "the PNG reader could not start");
  }
  png_set_read_fn(png, &state, ReadFromStream);
  const bool decoded = Decode(png, info, &state);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!decoded) {
    if (!state.sizeRefusal.empty()) return Fail(reason, state.sizeRefusal);
    if (state.truncated) return Fail(reason, "the file is truncated");
    return Fail(reason, PlainRefusal(state.message, state.inImageData) + " (" + state.message + ")");
  }
  out.width = state.width;
  out.height = state.height;
  out.pixels = std::move(state.pixels);
  if (warning) *warning = SkippedChunksWarning(state.skippedChunks);
  return true;
}

bool WritePNG(std::ostream& out, int width, int height, const uint8_t* rgb) {
  return Write(out, width, height, 8, PNG_COLOR_TYPE_RGB, rgb, static_cast<size_t>(width) * 3);
}

bool WritePNGGrey16(std::ostream& out, int width, int height, const uint16_t* grey) {
  return Write(out, width, height, 16, PNG_COLOR_TYPE_GRAY, reinterpret_cast<const uint8_t*>(grey),
               static_cast<size_t>(width) * 2);
}
