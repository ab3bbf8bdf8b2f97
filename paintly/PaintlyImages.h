// PaintlyImages: the pictures one Paintly layer works on, all w x h, row 0 at the bottom.
// source and painting are RGB bytes (the painting as read back after the previous layer),
// reference the layer's blurred source as RGB floats (0..255), edges the edge image (RGB
// bytes) the clip-line strokes stop at. Non-owning; valid for the layer.
#pragma once

#include <cstddef>
#include <cstdint>

struct PaintlyImages {
  const uint8_t* source = nullptr;
  const uint8_t* painting = nullptr;
  const float* reference = nullptr;
  const uint8_t* edges = nullptr;
  int w = 0;
  int h = 0;

  size_t Index(int col, int row) const { return (static_cast<size_t>(row) * w + col) * 3; }
};
