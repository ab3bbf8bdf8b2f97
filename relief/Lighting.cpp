#include "relief/Lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <vector>

#include "analysis/ParallelRows.h"
#include "relief/HeightField.h"
#include "relief/TwelveBytes.h"

namespace {
// Heights as the light sees them: a little steeper than laid, so thin paint still shows.
constexpr float kReliefScale = 1.5f;
// The steepest slope the light sees; a cliff between strokes reads as an edge, not a wall.
constexpr float kMaxSlope = 3.0f;
// The grain's height, in pixels, where the paint is thinnest.
constexpr float kGrainPixels = 0.6f;
// Shade keeps this much of the colour facing away from the light.
constexpr float kAmbient = 0.35f;
constexpr float kMaxDiffuse = 2.2f;
// Specular sharpness: (n . h)^16.
inline float Pow16(float v) {
  v *= v;
  v *= v;
  v *= v;
  return v * v;
}

// A woven canvas: threads 4 pixels wide, over and under in turn, each a rounded bump
// across its width.
struct Weave {
  float bump[8][8];
  Weave() {
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool warp = ((x / 4) + (y / 4)) % 2 == 0;
        const float across = ((warp ? x : y) % 4 + 0.5f) / 4.0f;
        bump[y][x] = std::sin(3.14159265f * across);
      }
  }
};
const Weave& TheWeave() {
  static const Weave weave;
  return weave;
}

struct Surface {
  const uint16_t* height;
  int w, h;
  float scale, grain;
  const Weave& weave;

  // The lit surface's height at (x, y), clamped to the picture.
  float At(int x, int y) const {
    x = std::min(std::max(x, 0), w - 1);
    y = std::min(std::max(y, 0), h - 1);
    const uint16_t v = height[static_cast<size_t>(y) * w + x];
    float s = scale * HeightPixels(v);
    const int t = ThicknessOf(v);
    if (grain > 0 && t > 0) {
      const float thin = 1.0f - t / 255.0f;
      s += grain * thin * thin * weave.bump[y & 7][x & 7];
    }
    return s;
  }
  bool Slope(int x, int y, float& gx, float& gy) const;
};

// The slope from the central differences across and up, bounded; false where flat.
bool SlopeOf(float across, float up, float& gx, float& gy) {
  gx = 0.5f * across;
  gy = 0.5f * up;
  if (gx == 0.0f && gy == 0.0f) return false;
  const float g = std::sqrt(gx * gx + gy * gy);
  if (g > kMaxSlope) {
    gx *= kMaxSlope / g;
    gy *= kMaxSlope / g;
  }
  return true;
}

// The slope at (x, y).
bool Surface::Slope(int x, int y, float& gx, float& gy) const {
  return SlopeOf(At(x + 1, y) - At(x - 1, y), At(x, y + 1) - At(x, y - 1), gx, gy);
}

Surface SurfaceOf(const uint16_t* height, int w, int h, const LightSettings& light) {
  const float grain = std::min(std::max(light.canvasGrain, 0.0f), 1.0f);
  return {height, w, h, kReliefScale, grain * kGrainPixels, TheWeave()};
}

// Four pixels at a time, by the same arithmetic as one at a time in LightRect (a flat
// pixel's shade of 1 and no highlight give its colour back exactly).
class Light4 {
 public:
  Light4(float lx, float ly, float lz, float hx, float hy, float hz, float flatSpecular, float specularScale)
      : lx_(_mm_set1_ps(lx)), ly_(_mm_set1_ps(ly)), lz_(_mm_set1_ps(lz)), hx_(_mm_set1_ps(hx)), hy_(_mm_set1_ps(hy)),
        hz_(_mm_set1_ps(hz)), flat_(_mm_set1_ps(flatSpecular)), scale_(_mm_set1_ps(specularScale)) {}

  // `across` and `up`: the central differences of the surface at four pixels in a row.
  void Shade(__m128 across, __m128 up, const uint8_t* unlit, uint8_t* lit) const {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    __m128 gx = _mm_mul_ps(half, across), gy = _mm_mul_ps(half, up);
    const __m128 flat = _mm_and_ps(_mm_cmpeq_ps(gx, zero), _mm_cmpeq_ps(gy, zero));
    const __m128 g = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy)));
    const __m128 steep = _mm_cmpgt_ps(g, _mm_set1_ps(kMaxSlope));
    const __m128 bound = _mm_div_ps(_mm_set1_ps(kMaxSlope), g);
    gx = Select(steep, _mm_mul_ps(gx, bound), gx);
    gy = Select(steep, _mm_mul_ps(gy, bound), gy);
    const __m128 n = _mm_div_ps(one, _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(gx, gx), _mm_mul_ps(gy, gy)), one)));
    const __m128 minus = _mm_set1_ps(-0.0f);
    const __m128 nx = _mm_mul_ps(_mm_xor_ps(gx, minus), n), ny = _mm_mul_ps(_mm_xor_ps(gy, minus), n), nz = n;
    const __m128 facing = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, lx_), _mm_mul_ps(ny, ly_)), _mm_mul_ps(nz, lz_));
    const __m128 diffuse = _mm_min_ps(_mm_max_ps(_mm_div_ps(facing, lz_), zero), _mm_set1_ps(kMaxDiffuse));
    __m128 shade = _mm_add_ps(one, _mm_mul_ps(_mm_set1_ps(1.0f - kAmbient), _mm_sub_ps(diffuse, one)));
    const __m128 nh =
        _mm_max_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, hx_), _mm_mul_ps(ny, hy_)), _mm_mul_ps(nz, hz_)), zero);
    __m128 p = _mm_mul_ps(nh, nh);
    p = _mm_mul_ps(p, p);
    p = _mm_mul_ps(p, p);
    p = _mm_mul_ps(p, p);
    __m128 specular = _mm_mul_ps(_mm_max_ps(_mm_sub_ps(p, flat_), zero), scale_);
    shade = Select(flat, one, shade);
    specular = Select(flat, zero, specular);

    // The twelve bytes r g b r g b ..., each with its own pixel's shade and highlight.
    const __m128i packed = LoadTwelve(unlit);
    const __m128i words = _mm_unpacklo_epi8(packed, _mm_setzero_si128());
    const __m128i high = _mm_unpackhi_epi8(packed, _mm_setzero_si128());
    const __m128 c0 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, _mm_setzero_si128()));
    const __m128 c1 = _mm_cvtepi32_ps(_mm_unpackhi_epi16(words, _mm_setzero_si128()));
    const __m128 c2 = _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, _mm_setzero_si128()));
    const __m128i v0 = ToBytes(_mm_add_ps(_mm_mul_ps(c0, _mm_shuffle_ps(shade, shade, _MM_SHUFFLE(1, 0, 0, 0))),
                                          _mm_shuffle_ps(specular, specular, _MM_SHUFFLE(1, 0, 0, 0))));
    const __m128i v1 = ToBytes(_mm_add_ps(_mm_mul_ps(c1, _mm_shuffle_ps(shade, shade, _MM_SHUFFLE(2, 2, 1, 1))),
                                          _mm_shuffle_ps(specular, specular, _MM_SHUFFLE(2, 2, 1, 1))));
    const __m128i v2 = ToBytes(_mm_add_ps(_mm_mul_ps(c2, _mm_shuffle_ps(shade, shade, _MM_SHUFFLE(3, 3, 3, 2))),
                                          _mm_shuffle_ps(specular, specular, _MM_SHUFFLE(3, 3, 3, 2))));
    const __m128i out = _mm_packus_epi16(_mm_packs_epi32(v0, v1), _mm_packs_epi32(v2, v2));
    StoreTwelve(lit, out);
  }

 private:
  static __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
  // ToByte's rounding: held to 0..255, then half up.
  static __m128i ToBytes(__m128 v) {
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    return _mm_cvttps_epi32(_mm_add_ps(v, _mm_set1_ps(0.5f)));
  }

  __m128 lx_, ly_, lz_, hx_, hy_, hz_, flat_, scale_;
};

uint8_t ToByte(float v) {
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v + 0.5f);
}
}  // namespace

void LightRect(const uint8_t* unlit, const uint16_t* height, int w, int h, const LightSettings& light, int x0,
               int y0, int x1, int y1, uint8_t* lit) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, w);
  y1 = std::min(y1, h);
  if (x0 >= x1 || y0 >= y1) return;
  const bool on = light.on && height;
  if (!on) {
    for (int y = y0; y < y1; ++y) {
      const size_t i = (static_cast<size_t>(y) * w + x0) * 3;
      std::copy(unlit + i, unlit + i + 3 * static_cast<size_t>(x1 - x0), lit + i);
    }
    return;
  }
  const Surface surface = SurfaceOf(height, w, h, light);
  constexpr float kDeg = 3.14159265358979f / 180.0f;
  const float elevation = std::min(std::max(light.elevation, 1.0f), 90.0f) * kDeg;
  const float azimuth = light.angle * kDeg;
  const float lx = std::cos(elevation) * std::cos(azimuth), ly = std::cos(elevation) * std::sin(azimuth);
  const float lz = std::sin(elevation);
  // The half vector between the light and the viewer straight above.
  float hx = lx, hy = ly, hz = lz + 1.0f;
  const float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hl;
  hy /= hl;
  hz /= hl;
  const float flatSpecular = Pow16(hz);
  const float shine = std::min(std::max(light.shine, 0.0f), 1.0f);
  const float specularScale = flatSpecular < 0.999f ? 0.5f * 255.0f * shine / (1.0f - flatSpecular) : 0.0f;

  // The surface's heights of the rows above, at and below the one lit, each worked out
  // once (columns x0 - 1 .. x1, edges clamped as At clamps them).
  const int span = x1 - x0 + 2;
  thread_local std::vector<float> rows;
  rows.resize(3 * static_cast<size_t>(span));
  const auto fill = [&](float* row, int y) {
    for (int k = 0; k < span; ++k) row[k] = surface.At(x0 - 1 + k, y);
  };
  float* below = rows.data();
  float* at = below + span;
  float* above = at + span;
  fill(below, y0 - 1);
  fill(at, y0);
  const Light4 light4(lx, ly, lz, hx, hy, hz, flatSpecular, specularScale);
  for (int y = y0; y < y1; ++y) {
    fill(above, y + 1);
    int x = x0;
    for (; x + 4 <= x1; x += 4) {
      const int k = x - x0 + 1;
      const size_t i = (static_cast<size_t>(y) * w + x) * 3;
      light4.Shade(_mm_sub_ps(_mm_loadu_ps(at + k + 1), _mm_loadu_ps(at + k - 1)),
                   _mm_sub_ps(_mm_loadu_ps(above + k), _mm_loadu_ps(below + k)), unlit + i, lit + i);
    }
    for (; x < x1; ++x) {
      const size_t i = (static_cast<size_t>(y) * w + x) * 3;
      const int k = x - x0 + 1;
      float gx, gy;
      if (!SlopeOf(at[k + 1] - at[k - 1], above[k] - below[k], gx, gy)) {
        lit[i] = unlit[i];
        lit[i + 1] = unlit[i + 1];
        lit[i + 2] = unlit[i + 2];
        continue;
      }
      const float n = 1.0f / std::sqrt(gx * gx + gy * gy + 1.0f);
      const float nx = -gx * n, ny = -gy * n, nz = n;
      const float diffuse = std::min(std::max((nx * lx + ny * ly + nz * lz) / lz, 0.0f), kMaxDiffuse);
      const float shade = 1.0f + (1.0f - kAmbient) * (diffuse - 1.0f);
      const float nh = std::max(nx * hx + ny * hy + nz * hz, 0.0f);
      const float specular = std::max(Pow16(nh) - flatSpecular, 0.0f) * specularScale;
      for (int c = 0; c < 3; ++c) lit[i + c] = ToByte(unlit[i + c] * shade + specular);
    }
    std::swap(below, at);
    std::swap(at, above);
  }
}

void LightPicture(const uint8_t* unlit, const uint16_t* height, int w, int h, const LightSettings& light,
                  uint8_t* lit) {
  ParallelRows(h, [&](int begin, int end) { LightRect(unlit, height, w, h, light, 0, begin, w, end, lit); }, 32);
}

void NormalMap(const uint16_t* height, int w, int h, const LightSettings& light, uint8_t* rgb) {
  const Surface surface = SurfaceOf(height, w, h, light);
  ParallelRows(
      h,
      [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
          for (int x = 0; x < w; ++x) {
            float gx = 0, gy = 0;
            if (light.on) surface.Slope(x, y, gx, gy);
            const float n = 1.0f / std::sqrt(gx * gx + gy * gy + 1.0f);
            uint8_t* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
            p[0] = ToByte((-gx * n * 0.5f + 0.5f) * 255.0f);
            p[1] = ToByte((-gy * n * 0.5f + 0.5f) * 255.0f);
            p[2] = ToByte((n * 0.5f + 0.5f) * 255.0f);
          }
      },
      32);
}

void HeightMap16(const uint16_t* height, int w, int h, const LightSettings& light, uint16_t* out) {
  const Surface surface = SurfaceOf(height, w, h, light);
  ParallelRows(
      h,
      [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
          for (int x = 0; x < w; ++x) {
            const float s = light.on ? surface.At(x, y) : 0.0f;
            const float v = s / kMapFullScalePixels * 65535.0f;
            out[static_cast<size_t>(y) * w + x] = !(v > 0.0f) ? 0 : v >= 65535.0f ? 65535 : static_cast<uint16_t>(v + 0.5f);
          }
      },
      32);
}
