// Small PNG and JPEG files made in memory with libpng and libjpeg directly, for tests and
// fuzz seeds: kinds the program's writers never produce (grey, palette, transparency,
// 16-bit and interlaced PNGs; grey, progressive, CMYK and EXIF-tagged JPEGs) and the chunk
// surgery that damages a PNG on purpose. Samples are rows top first, as the files hold them.
#pragma once

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace picture_makers {

struct PngRecipe {
  int width = 1, height = 1;
  int colorType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  // Rows top first, packed as in the file: sub-byte depths packed high bits first, 16-bit big-endian.
  std::vector<uint8_t> samples;
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;  // the tRNS of a palette picture
  bool hasKey = false;                // the tRNS of a grey or RGB picture: this colour is transparent
  png_color_16 key{};
};

inline size_t PngRowBytes(const PngRecipe& s) {
  const int channels = s.colorType == PNG_COLOR_TYPE_RGB ? 3
                       : s.colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                       : s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
  return (static_cast<size_t>(s.width) * channels * s.bitDepth + 7) / 8;
}

inline void AppendToString(png_structp png, png_bytep data, size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline std::string MakePng(const PngRecipe& s) {
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(png, &bytes, AppendToString, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), static_cast<int>(s.paletteAlpha.size()), nullptr);
  if (s.hasKey) png_set_tRNS(png, info, nullptr, 0, &s.key);
  png_write_info(png, info);
  std::vector<png_bytep> rows(s.height);
  for (int y = 0; y < s.height; ++y) rows[y] = const_cast<png_bytep>(s.samples.data() + PngRowBytes(s) * y);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// A PNG file as its chunks, for damaging one on purpose.
struct PngChunk {
  std::string type;
  std::string data;
  uint32_t crc = 0;  // as stored
};

inline uint32_t BigEndian32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) << 24 | static_cast<uint8_t>(s[at + 1]) << 16 |
         static_cast<uint8_t>(s[at + 2]) << 8 | static_cast<uint8_t>(s[at + 3]);
}

inline void PutBigEndian32(std::string& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>(v >> shift));
}

inline uint32_t ChunkCrc(const std::string& type, const std::string& data) {
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4);
  return static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

inline std::vector<PngChunk> SplitPng(const std::string& png) {
  std::vector<PngChunk> chunks;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = BigEndian32(png, at);
    PngChunk c{png.substr(at + 4, 4), png.substr(at + 8, length), BigEndian32(png, at + 8 + length)};
    chunks.push_back(c);
    at += 12 + length;
  }
  return chunks;
}

// fixCrc: store the right CRC for each chunk; otherwise keep the one each chunk has.
inline std::string JoinPng(const std::vector<PngChunk>& chunks, bool fixCrc = true) {
  std::string png = "\x89PNG\r\n\x1a\n";
  for (const PngChunk& c : chunks) {
    PutBigEndian32(png, static_cast<uint32_t>(c.data.size()));
    png += c.type + c.data;
    PutBigEndian32(png, fixCrc ? ChunkCrc(c.type, c.data) : c.crc);
  }
  return png;
}

struct JpegRecipe {
  int width = 1, height = 1;
  J_COLOR_SPACE input = JCS_RGB;  // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK samples
  J_COLOR_SPACE stored = JCS_UNKNOWN;  // the file's colour space; JCS_UNKNOWN: libjpeg's default
  bool progressive = false;
  int quality = 95;
  bool fullChroma = true;  // no chroma subsampling
  bool arithmetic = false;
  int restartRows = 0;
  std::vector<jpeg_scan_info> scans;  // a progressive scan script of one's own
  std::vector<uint8_t> samples;
};

struct JpegErrorJump {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

inline void JpegMakerError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrorJump*>(cinfo->err)->jump, 1); }

inline std::string MakeJpeg(const JpegRecipe& s) {
  jpeg_compress_struct cinfo;
  JpegErrorJump errors;
  cinfo.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = JpegMakerError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return "";
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = s.width;
  cinfo.image_height = s.height;
  cinfo.input_components = s.input == JCS_GRAYSCALE ? 1 : s.input == JCS_CMYK ? 4 : 3;
  cinfo.in_color_space = s.input;
  jpeg_set_defaults(&cinfo);
  if (s.stored != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, s.stored);
  jpeg_set_quality(&cinfo, s.quality, TRUE);
  if (s.fullChroma)
    for (int i = 0; i < cinfo.num_components; ++i) cinfo.comp_info[i].h_samp_factor = cinfo.comp_info[i].v_samp_factor = 1;
  if (s.progressive) jpeg_simple_progression(&cinfo);
  if (!s.scans.empty()) {
    cinfo.scan_info = s.scans.data();
    cinfo.num_scans = static_cast<int>(s.scans.size());
  }
  cinfo.arith_code = s.arithmetic ? TRUE : FALSE;
  cinfo.restart_in_rows = s.restartRows;
  jpeg_start_compress(&cinfo, TRUE);
  const size_t row = static_cast<size_t>(s.width) * cinfo.input_components;
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW r = const_cast<JSAMPROW>(s.samples.data() + row * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// The JPEG with an EXIF APP1 segment holding only the Orientation tag, right after SOI.
inline std::string WithExifOrientation(const std::string& jpeg, int orientation, bool bigEndian = false) {
  std::string tiff = bigEndian ? std::string("MM\0\x2a\0\0\0\x08", 8) : std::string("II\x2a\0\x08\0\0\0", 8);
  auto put16 = [&](uint16_t v) {
    tiff.push_back(static_cast<char>(bigEndian ? v >> 8 : v & 0xFF));
    tiff.push_back(static_cast<char>(bigEndian ? v & 0xFF : v >> 8));
  };
  auto put32 = [&](uint32_t v) {
    put16(static_cast<uint16_t>(bigEndian ? v >> 16 : v & 0xFFFF));
    put16(static_cast<uint16_t>(bigEndian ? v & 0xFFFF : v >> 16));
  };
  put16(1);       // one entry in IFD0
  put16(0x0112);  // Orientation
  put16(3);       // SHORT
  put32(1);       // one value
  put16(static_cast<uint16_t>(orientation));
  put16(0);       // the rest of the 4-byte value field
  put32(0);       // no next IFD
  const std::string payload = std::string("Exif\0\0", 6) + tiff;
  const size_t length = payload.size() + 2;
  std::string segment = "\xFF\xE1";
  segment.push_back(static_cast<char>(length >> 8));
  segment.push_back(static_cast<char>(length & 0xFF));
  return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

}  // namespace picture_makers
