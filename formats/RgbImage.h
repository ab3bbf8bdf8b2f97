// RgbImage: a picture held in memory.
// Three bytes per pixel (red, green, blue), rows packed without gaps (stride 3 * width),
// row 0 is the bottom row of the picture. This is the layout the BMP module reads and
// writes and the layout exchanged with OpenGL (alignment 1). An empty image has no pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  RgbImage() = default;
  RgbImage(int w, int h, uint8_t fill = 0)
      : width(w), height(h), pixels(static_cast<size_t>(w) * h * 3, fill) {}

  bool empty() const { return pixels.empty(); }
  uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
  const uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 3];
  }
};
