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

namespace {
// sin(pi f) at f = j / 64, where the hairs' valleys are sampled, and the dome of the
// paint across the stroke at v = -1 .. 1 in 64 steps.
struct Profiles {
  float wave[64], dome[65];
  Profiles() {
    for (int j = 0; j < 64; ++j) wave[j] = std::sin(3.14159265f * (static_cast<float>(j) / 64.0f));
    for (int i = 0; i <= 64; ++i) {
      const float v = 2.0f * i / 64 - 1.0f, a = std::fabs(v);
      dome[i] = 0.87f * (0.35f + 0.65f * std::sqrt(std::max(0.0f, 1.0f - a * a)));
    }
  }
};
}  // namespace

void StrokeTexture::Make(uint32_t seed, float radius, float length, float bristles) {
  static const Profiles profile;
  static_assert(kAcross == 64, "the profiles are sampled in 64 steps");
  radius_ = radius > 0.5f ? radius : 0.5f;
  inverseRadius_ = 1.0f / radius_;
  inverseLength_ = length > 0.0f ? 1.0f / length : 0.0f;
  bristles_ = Clamp01(bristles);
  uint32_t state = seed;
  // Hairs about 2.5 pixels apart, each pressing its own depth.
  const int hairs = std::min(24, std::max(2, static_cast<int>(radius_ * 0.8f)));
  float depth[25];
  for (int k = 0; k <= hairs; ++k) depth[k] = 0.4f + 0.6f * Unit(state);
  for (int i = 0; i <= kAcross; ++i) {
    // Hair k's gap spans i * hairs / kAcross in k .. k + 1 (the last ends on a ridge).
    const int at = i * hairs;
    const int k = std::min(hairs - 1, at / kAcross), j = at - k * kAcross;
    // Between two hair ridges the paint dips; the dip's depth is that gap's.
    const float valley = j < kAcross ? depth[k] * profile.wave[j] : 0.0f;
    across_[i] = profile.dome[i] * (1.0f - 0.7f * bristles_ * valley);
  }
  alongScale_ = 1.0f / std::max(1.5f, (length > 0.0f ? length : 0.0f) / kAlong);
  ragged_ = bristles_ * 0.22f;
  for (int i = 0; i <= kAlong; ++i) edge_[i] = Unit(state);
}
