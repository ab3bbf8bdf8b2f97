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
  // Painting over: a curved stroke past its least length stops where the canvas under its
  // point already fits the reference better than its colour, not the canvas at its start,
  // which is wrong there (ScanChangedCell starts it at the worst pixel), so the stroke would
  // run its longest across paint that needs none.
  bool over = false;

  size_t Index(int col, int row) const { return (static_cast<size_t>(row) * w + col) * 3; }
};
