#include "relief/StrokeTexture.h"

#include <algorithm>
#include <cmath>

namespace {
// splitmix32's finaliser.
uint32_t Mix(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}
float Unit(uint32_t& state) {
  state = Mix(state + 0x9e3779b9u);
  return (state >> 8) * (1.0f / 16777216.0f);
}
float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
}  // namespace

uint32_t MixSeed(uint32_t a, uint32_t b) { return Mix(a ^ Mix(b + 0x632be5abu)); }

void StrokeTexture::Make(uint32_t seed, float radius, float length, float bristles) {
  radius_ = radius > 0.5f ? radius : 0.5f;
  length_ = length > 0.0f ? length : 0.0f;
  bristles_ = Clamp01(bristles);
  uint32_t state = seed;
  // Hairs about 2.5 pixels apart, each pressing its own depth.
  const int hairs = std::min(24, std::max(2, static_cast<int>(radius_ * 0.8f)));
  float depth[25];
  for (int k = 0; k <= hairs; ++k) depth[k] = 0.4f + 0.6f * Unit(state);
  for (int i = 0; i <= kAcross; ++i) {
    const float t = hairs * static_cast<float>(i) / kAcross;
    const int k = std::min(hairs - 1, static_cast<int>(t));
    const float f = t - k;
    // Between two hair ridges the paint dips; the dip's depth is that gap's.
    valley_[i] = depth[k] * std::sin(3.14159265f * f);
  }
  alongScale_ = 1.0f / std::max(1.5f, length_ / kAlong);
  ragged_ = bristles_ * 0.22f;
  for (int i = 0; i <= kAlong; ++i) edge_[i] = Unit(state);
}

float StrokeTexture::Thickness(float s, float v) const {
  const float along = length_ > 0.0f ? Clamp01(s / length_) : 0.0f;
  // A loaded brush: thickest where it lands, a little more in its first radius.
  float load = 1.0f - 0.55f * along;
  if (s < radius_) load *= 1.0f + 0.15f * (1.0f - std::max(s, 0.0f) / radius_);
  const float a = Clamp01(std::fabs(v));
  const float dome = 0.35f + 0.65f * std::sqrt(1.0f - a * a);
  const float x = Clamp01(0.5f * (v + 1.0f)) * kAcross;
  const int i = std::min(kAcross - 1, static_cast<int>(x));
  const float valley = valley_[i] + (valley_[i + 1] - valley_[i]) * (x - i);
  const float hairs = 1.0f - 0.7f * bristles_ * valley;
  return std::max(1.0f / 255.0f, std::min(1.0f, 0.87f * load * dome * hairs));
}
