/*
 * Computes a stroke's RGBA bytes from one source pixel, optionally shifted at random. StrokeColor
 * scales the bytes to 0..1, jitters them directly or by way of RgbToHsv and HsvToRgb, and brings
 * them back through UnitToByte. The draws come from a shared generator, so adding, dropping or
 * reordering one changes the strokes that follow.
 */
#include "paintly/StrokeColor.h"

#include <algorithm>

#include "paint/Random.h"

namespace {
constexpr float kGreyHue = 400.0f;

// NaN fails both comparisons and passes through; UnitToByte then makes it 0.
float Clamp01(float v) {
  if (v > 1.0f) v = 1.0f;
  if (v < 0.0f) v = 0.0f;
  return v;
}

// v + (2u - 1) * amount * v: the amount moves a value in proportion to itself.
float Jitter(float v, float amount) {
  const float u = RandomUnit();
  // With v = 0.5, amount = 0.4 and u = 0.75 the result is 0.6; a v of 0 stays 0.
  return v + (2.0f * u - 1.0f) * amount * v;
}
}  // namespace

void RgbToHsv(float r, float g, float b, float& H, float& S, float& V) {
  V = std::max(r, std::max(g, b));
  const float m = std::min(r, std::min(g, b));
  S = V != 0.0f ? (V - m) / V : 0.0f;
  if (S == 0.0f) {
    H = kGreyHue;
    return;
  }
  const float d = V - m;
  if (r == V)
    H = (g - b) / d;
  else if (g == V)
    H = 2.0f + (b - r) / d;
  else
    H = 4.0f + (r - g) / d;
  H *= 60.0f;
  // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, wrapped to 330.
  if (H < 0.0f) H += 360.0f;
}

void HsvToRgb(float H, float S, float V, float& r, float& g, float& b) {
  if (S == 0.0f) {
    if (H == kGreyHue) r = g = b = V;
    return;
  }
  if (H == 360.0f) H = 0.0f;
  const float h = H * 0.016666668f;
  if (!(h >= 0.0f && h < 6.0f)) return;  // no sector: also keeps NaN away from the int cast
  const int i = static_cast<int>(h);
  const float f = h - static_cast<float>(i);
  // For H = 90, S = V = 1, the sector is 1 and f about 0.5, so Q is about 0.5 and the colour (0.5,
  // 1, 0).
  const float P = V * (1.0f - S);
  const float Q = V * (1.0f - S * f);
  const float T = V * (1.0f - S * (1.0f - f));
  switch (i) {
    case 0: r = V; g = T; b = P; break;
    case 1: r = Q; g = V; b = P; break;
    case 2: r = P; g = V; b = T; break;
    case 3: r = P; g = Q; b = V; break;
    case 4: r = T; g = P; b = V; break;
    default: r = V; g = P; b = Q; break;
  }
}

uint8_t UnitToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<uint8_t>(v * 255.0f);
}

void StrokeColor(const uint8_t source[3], const PaintlyParams& p, uint8_t rgba[4]) {
  rgba[0] = source[0];
  rgba[1] = source[1];
  rgba[2] = source[2];
  rgba[3] = UnitToByte(p.opacity);
  constexpr float kToUnit = 1.0f / 255.0f;
  if (p.jitterMode == 1) {
    const float amounts[3] = {p.jitterR, p.jitterG, p.jitterB};
    for (int c = 0; c < 3; ++c) {
      if (amounts[c] == 0.0f) continue;
      rgba[c] = UnitToByte(Clamp01(Jitter(rgba[c] * kToUnit, amounts[c])));
    }
  } else if (p.jitterMode == 2) {
    float r = rgba[0] * kToUnit, g = rgba[1] * kToUnit, b = rgba[2] * kToUnit;
    float H, S, V;
    RgbToHsv(r, g, b, H, S, V);
    if (p.jitterH != 0.0f) {
      H = Jitter(H, p.jitterH);
      // This also takes a grey's 400 down to 360 or less, so HsvToRgb leaves r, g, b at their
      // source values.
      if (H >= 360.0f) H = 360.0f;
      if (H < 0.0f) H = 0.0f;
    }
    if (p.jitterS != 0.0f) S = Clamp01(Jitter(S, p.jitterS));
    if (p.jitterV != 0.0f) V = Clamp01(Jitter(V, p.jitterV));
    HsvToRgb(H, S, V, r, g, b);
    rgba[0] = UnitToByte(r);
    rgba[1] = UnitToByte(g);
    rgba[2] = UnitToByte(b);
  }
}
