// Lighting: the painting as a lit surface. Takes the unlit colour (RgbImage layout) and
// the height field (HeightField.h) and writes the picture that is shown and saved:
// normals from the heights' central differences (slope bounded), a
// directional light (angle counter-clockwise from the right, height above the canvas)
// giving diffuse shade relative to a flat surface, a specular highlight ("Shine") on
// facets turned towards the light, and a woven canvas grain in the height where the
// paint is thin. Where the surface is flat (equal heights around, no grain) the colour is
// the unlit colour exactly; switched off, the whole pass is a copy. Each pixel depends on
// its neighbours' heights only, so any rectangle can be relit alone and rows can be split
// among threads: every thread count gives the same bytes.
#pragma once

#include <cstdint>

// Strokes lay their relief into the heights as they are drawn; the light only reads them.
struct LightSettings {
  bool on = false;         // off: the lit picture is the unlit one
  float angle = 135;       // degrees, counter-clockwise from the right (y up)
  float elevation = 45;    // degrees above the canvas, 10..90
  float shine = 0;         // 0..1
  float canvasGrain = 0;   // 0..1
};

// Lights columns x0 .. x1 - 1 of rows y0 .. y1 - 1 (clipped to the picture) from `unlit`
// and `height` into `lit`; all three are w x h and `lit` overlaps neither of the others.
void LightRect(const uint8_t* unlit, const uint16_t* height, int w, int h, const LightSettings& light, int x0,
               int y0, int x1, int y1, uint8_t* lit);
// The whole picture, rows split among the picture-wide threads.
void LightPicture(const uint8_t* unlit, const uint16_t* height, int w, int h, const LightSettings& light,
                  uint8_t* lit);

// The normals as an RGB normal map (x right, y up, z out of the canvas; each component
// from -1..1 to 0..255, rounded), rows as RgbImage; the grain is included.
void NormalMap(const uint16_t* height, int w, int h, const LightSettings& light, uint8_t* rgb);
// The surface's heights, relief and grain included, as 16-bit values: 65535 is
// kMapFullScalePixels high, higher is clipped. Rows as RgbImage.
constexpr float kMapFullScalePixels = 8.0f;
void HeightMap16(const uint16_t* height, int w, int h, const LightSettings& light, uint16_t* out);
