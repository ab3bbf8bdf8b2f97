// A small picture for Paintly tests where nothing is symmetric and nothing is near
// white: a dark blue-green gradient with a red block at the lower left, a yellow disc at
// the upper right and a diagonal stripe (its shapes sized for 64 x 48).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "formats/RgbImage.h"

inline RgbImage ShapesPicture(int w = 64, int h = 48) {
  RgbImage img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(20 + x);
      p[1] = static_cast<uint8_t>(60 + 2 * y);
      p[2] = static_cast<uint8_t>(140 - x);
      if (x >= 4 && x < 24 && y >= 3 && y < 18) p[0] = 220, p[1] = 30, p[2] = 40;
      const int dx = x - 46, dy = y - 32;
      if (dx * dx + dy * dy < 100) p[0] = 230, p[1] = 200, p[2] = 20;
      if (std::abs(x - y - 10) < 3) p[0] = 30, p[1] = 20, p[2] = 90;
    }
  return img;
}
