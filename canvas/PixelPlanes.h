// PixelPlanes (private to canvas/): the canvas's per-pixel channels, all of the picture's
// size with row 0 at the bottom: colour (RgbImage layout), depth (24 bits a pixel,
// kClearedDepth where nothing has been drawn since the last clear) and, once a stroke
// with relief asks for it, paint height (relief/HeightField.h). A channel added here
// is allocated, released and handed to the rasteriser with the others.
#pragma once

#include <cstdint>
#include <vector>

#include "canvas/Raster.h"

constexpr uint32_t kClearedDepth = 0xffffff;

struct PixelPlanes {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  std::vector<uint32_t> depth;
  std::vector<uint16_t> heights;  // empty while no height is kept

  // Black colour, cleared depth. False, with nothing held, when the memory cannot be had.
  bool Allocate(int w, int h);
  void Release();
  void ClearDepth();
  // Rows rowBegin .. rowEnd - 1 for the rasteriser.
  RasterTarget Band(int rowBegin, int rowEnd);
};
