// PngImageData: the image data of a non-interlaced PNG (every row filtered, all in one
// zlib stream) made on several threads, as IDAT chunk contents handed out in order.
// The rows are cut into pieces of about 256 KiB; each piece is filtered (per row the better
// of Sub and Up by the sum of absolute values) and deflated on its own thread, primed with
// the 32 KiB before it, and ended with a sync flush, so the pieces join into one stream
// (the way pigz does it). The bytes depend on the picture only, not on the thread count.
// Pixels: `rowBytes` bytes a row, bottom row first in memory, `pixelBytes` (1 .. 8) a pixel
// for the filters; with `swap16` each pair of bytes is swapped on the way (16-bit samples
// in a little-endian machine's order to the file's big-endian one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

struct PngRows {
  const uint8_t* pixels = nullptr;
  size_t rowBytes = 0;
  int height = 0;
  int pixelBytes = 3;
  bool swap16 = false;
};

// `chunk` takes each IDAT's contents in order and returns false to stop. False when a
// chunk was refused or memory ran out.
bool DeflatePngRows(const PngRows& rows, const std::function<bool(const uint8_t* data, size_t size)>& chunk);
