// PhotoLike: a deterministic picture with what photographs have and flat test patterns
// lack: smooth gradients, soft and hard edges, fine texture and noise. For benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "formats/RgbImage.h"

inline RgbImage PhotoLikePicture(int w, int h) {
  RgbImage img(w, h);
  uint32_t seed = 12345;
  auto noise = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 24) & 0x1f) - 16;
  };
  const double sx = 1.0 / w, sy = 1.0 / h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double u = x * sx, v = y * sy;  // v = 1 at the top
      double r, g, b;
      const double hill = 0.35 + 0.08 * std::sin(u * 9.0) + 0.05 * std::sin(u * 23.0 + 1.0);
      const double far = 0.5 + 0.06 * std::sin(u * 5.0 + 2.0);
      if (v > far) {  // sky, brighter towards the horizon
        const double t = (v - far) / (1.0 - far);
        r = 250 - 150 * t, g = 220 - 90 * t, b = 255 - 30 * t;
        const double dx = u - 0.72, dy = (v - 0.8) * h / w;  // the sun
        if (dx * dx + dy * dy < 0.003) r = 255, g = 240, b = 180;
      } else if (v > hill) {  // distant hills, hazy blue
        r = 90 + 60 * (v - hill), g = 110, b = 150;
      } else {  // a field with stripes and texture
        const double stripe = 0.5 + 0.5 * std::sin(u * 60.0 + v * 40.0);
        r = 70 + 60 * stripe, g = 120 + 50 * v + 30 * stripe, b = 40;
        const double tx = u - 0.3, ty = (v - 0.2) * h / w;  // a tree crown
        if (tx * tx / 0.004 + ty * ty / 0.01 < 1.0) r = 30, g = 70 + 40 * std::sin(u * 200.0), b = 30;
        if (std::fabs(u - 0.3) < 0.008 && v < 0.2) r = 80, g = 50, b = 20;  // its trunk
      }
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(std::clamp(r + noise(), 0.0, 255.0));
      p[1] = static_cast<uint8_t>(std::clamp(g + noise(), 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(b + noise(), 0.0, 255.0));
    }
  return img;
}
