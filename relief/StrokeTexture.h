// StrokeTexture: the paint one stroke lays, made by the program from a seed (nothing is
// read from files). It is given in the stroke's own frame: s, the distance along its spine
// from the start (0 .. length, in pixels), and v, the distance across it in radii (-1 and 1
// at the edges), so it follows a curved stroke. Opacity is the ragged edge the bristles
// leave (1 inside, falling to 0 over about a pixel at an edge that wanders along s).
// Thickness is the paint's height profile: a dome across, ridges along the stroke from the
// brush's hairs, thick where the stroke starts and thinning towards its end. The same seed,
// radius, length and bristles give the same texture on every machine.
#pragma once

#include <cstdint>
#include <emmintrin.h>

class StrokeTexture {
 public:
  void Make(uint32_t seed, float radius, float length, float bristles);
  float Opacity(float s, float v) const {
    if (bristles_ <= 0.0f) return v <= 1.0f && v >= -1.0f ? 1.0f : 0.0f;
    float x = s * alongScale_;
    x = x < 0.0f ? 0.0f : x > kAlong ? static_cast<float>(kAlong) : x;
    const int i = x < kAlong ? static_cast<int>(x) : kAlong - 1;
    const float wander = edge_[i] + (edge_[i + 1] - edge_[i]) * (x - i);
    const float o = (1.0f - ragged_ * wander - (v < 0.0f ? -v : v)) * radius_ + 0.5f;
    return o < 0.0f ? 0.0f : o > 1.0f ? 1.0f : o;
  }
  // Opacity at four points at once, by the same arithmetic.
  __m128 Opacity4(__m128 s, __m128 v) const {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    if (bristles_ <= 0.0f)
      return _mm_and_ps(_mm_and_ps(_mm_cmple_ps(v, one), _mm_cmpge_ps(v, _mm_set1_ps(-1.0f))), one);
    __m128 x = _mm_mul_ps(s, _mm_set1_ps(alongScale_));
    x = _mm_min_ps(_mm_set1_ps(static_cast<float>(kAlong)), _mm_max_ps(zero, x));
    const __m128 wander = Lookup4(edge_, x, kAlong - 1);
    const __m128 width = _mm_sub_ps(_mm_sub_ps(one, _mm_mul_ps(_mm_set1_ps(ragged_), wander)),
                                    _mm_andnot_ps(_mm_set1_ps(-0.0f), v));
    const __m128 o = _mm_add_ps(_mm_mul_ps(width, _mm_set1_ps(radius_)), _mm_set1_ps(0.5f));
    return _mm_min_ps(one, _mm_max_ps(zero, o));
  }
  // Opacity is exactly 1 wherever |v| is at most this (inside the edge's farthest wander).
  float SolidWithin() const {
    return bristles_ <= 0.0f ? 1.0f : 1.0f - ragged_ - 0.5f / radius_ - 1e-3f;
  }
  // 0..1 of the thickest paint (never 0 inside a stroke).
  float Thickness(float s, float v) const {
    const float along = s * inverseLength_;
    // A loaded brush: thickest where it lands, a little more in its first radius.
    float load = 1.0f - 0.55f * (along < 0.0f ? 0.0f : along > 1.0f ? 1.0f : along);
    if (s < radius_) load *= 1.0f + 0.15f * (1.0f - (s > 0.0f ? s : 0.0f) * inverseRadius_);
    float x = 0.5f * (v + 1.0f) * kAcross;
    x = x < 0.0f ? 0.0f : x > kAcross ? static_cast<float>(kAcross) : x;
    const int i = x < kAcross ? static_cast<int>(x) : kAcross - 1;
    const float across = across_[i] + (across_[i + 1] - across_[i]) * (x - i);
    const float t = load * across;
    return t < 1.0f / 255.0f ? 1.0f / 255.0f : t > 1.0f ? 1.0f : t;
  }
  // Thickness at four points at once, by the same arithmetic.
  __m128 Thickness4(__m128 s, __m128 v) const {
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f);
    const __m128 along = _mm_mul_ps(s, _mm_set1_ps(inverseLength_));
    __m128 load = _mm_sub_ps(one, _mm_mul_ps(_mm_set1_ps(0.55f), _mm_min_ps(_mm_max_ps(along, zero), one)));
    const __m128 start = _mm_add_ps(
        one, _mm_mul_ps(_mm_set1_ps(0.15f), _mm_sub_ps(one, _mm_mul_ps(_mm_max_ps(s, zero), _mm_set1_ps(inverseRadius_)))));
    const __m128 early = _mm_cmplt_ps(s, _mm_set1_ps(radius_));
    load = _mm_or_ps(_mm_and_ps(early, _mm_mul_ps(load, start)), _mm_andnot_ps(early, load));
    __m128 x = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), _mm_add_ps(v, one)), _mm_set1_ps(static_cast<float>(kAcross)));
    x = _mm_min_ps(_mm_max_ps(x, zero), _mm_set1_ps(static_cast<float>(kAcross)));
    const __m128 across = Lookup4(across_, x, kAcross - 1);
    return _mm_min_ps(_mm_max_ps(_mm_mul_ps(load, across), _mm_set1_ps(1.0f / 255.0f)), one);
  }

 private:
  // A table read between its entries at four points x (0..last + 1): entry i = x truncated
  // (at most last) and the next, blended by x - i, as the scalar reads do.
  static __m128 Lookup4(const float* table, __m128 x, int last) {
    const __m128i i4 = _mm_cvttps_epi32(_mm_min_ps(x, _mm_set1_ps(static_cast<float>(last))));
    alignas(16) int32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), i4);
    const __m128 a = _mm_setr_ps(table[i[0]], table[i[1]], table[i[2]], table[i[3]]);
    const __m128 b = _mm_setr_ps(table[i[0] + 1], table[i[1] + 1], table[i[2] + 1], table[i[3] + 1]);
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_sub_ps(x, _mm_cvtepi32_ps(i4))));
  }

  static constexpr int kAcross = 64, kAlong = 32;
  float radius_ = 1, bristles_ = 0;
  float inverseRadius_ = 1, inverseLength_ = 0;
  float alongScale_ = 1;  // s to the edge table's index
  float ragged_ = 0;
  // The height across the stroke at v = -1 .. 1: a dome, dipping between the hairs.
  float across_[kAcross + 1] = {};
  float edge_[kAlong + 1] = {};  // how far in the edge wanders at points along s, 0..1
};

// A small hash for seeds: the same bits give the same number everywhere.
uint32_t MixSeed(uint32_t a, uint32_t b);
