// HeightField: how the canvas stores paint height, one 16-bit value a pixel beside colour
// and depth. The high byte is the stroke's level (its base: later strokes stand on a
// higher level), the low byte the stroke's own thickness there (1..255 where a stroke left
// paint with relief, 0 where none did). A pixel's height in pixels is
// level * kLevelPixels + thickness / 255 * kThicknessPixels; heights are never summed.
// Rows and pixels run as in RgbImage (row 0 at the bottom).
#pragma once

#include <cstdint>

constexpr float kLevelPixels = 1.0f / 40;   // a Paintly layer spans 40 levels: one pixel
constexpr float kThicknessPixels = 1.5f;    // the thickest paint a stroke lays
constexpr int kLevelsPerLayer = 40;

inline uint16_t PackHeight(int level, int thickness) {
  return static_cast<uint16_t>((level << 8) | thickness);
}
inline int LevelOf(uint16_t h) { return h >> 8; }
inline int ThicknessOf(uint16_t h) { return h & 255; }
inline float HeightPixels(uint16_t h) {
  return LevelOf(h) * kLevelPixels + ThicknessOf(h) * (kThicknessPixels / 255.0f);
}

// A Paintly stroke's level: its layer's 40 levels, and within them its random depth z in
// [0, 1], so the stroke whose colour shows (the larger z) stands higher. Layers past the
// sixth share the top.
inline int PaintlyLevel(int layer, float z) {
  if (layer < 0) layer = 0;
  if (layer > 5) layer = 5;
  int within = z > 0.0f ? static_cast<int>(z * (kLevelsPerLayer - 1)) : 0;
  if (within > kLevelsPerLayer - 1) within = kLevelsPerLayer - 1;
  return layer * kLevelsPerLayer + within;
}
