/*
 * Allocates, clears and frees the canvas's pixel arrays, and hands out row ranges of them as raw
 * pointers that hold until the next Allocate or Release.
 */
#include "canvas/PixelPlanes.h"

#include <algorithm>
#include <exception>

bool PixelPlanes::Allocate(int w, int h) {
  Release();
  // Widened before multiplying: 50000 x 50000 overflows a 32-bit int.
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  try {
    rgb.assign(n * 3, 0);
    depth.assign(n, kClearedDepth);
  } catch (const std::exception&) {  // bad_alloc, or a length no vector can have
    // Colour may have been allocated before depth failed.
    Release();
    return false;
  }
  width = w;
  height = h;
  return true;
}

void PixelPlanes::Release() {
  // Swapping with an empty vector frees the memory; clear() would keep it.
  std::vector<uint8_t>().swap(rgb);
  std::vector<uint32_t>().swap(depth);
  std::vector<uint16_t>().swap(heights);
  width = height = 0;
}

void PixelPlanes::ClearDepth() { std::fill(depth.begin(), depth.end(), kClearedDepth); }

RasterTarget PixelPlanes::Band(int rowBegin, int rowEnd) {
  RasterTarget target;
  target.rgb = rgb.data();
  target.depth = depth.data();
  target.heights = heights.empty() ? nullptr : heights.data();
  target.width = width;
  target.height = height;
  target.rowBegin = rowBegin;
  target.rowEnd = rowEnd;
  return target;
}
