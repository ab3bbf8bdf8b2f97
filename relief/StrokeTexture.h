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
  // 0..1 of the thickest paint (never 0 inside a stroke).
  float Thickness(float s, float v) const;

 private:
  static constexpr int kAcross = 64, kAlong = 32;
  float radius_ = 1, length_ = 0, bristles_ = 0;
  float alongScale_ = 1;  // s to the edge table's index
  float ragged_ = 0;
  float valley_[kAcross + 1] = {};  // 0 on a ridge, up to 1 between hairs
  float edge_[kAlong + 1] = {};     // how far in the edge wanders at points along s, 0..1
};

// A small hash for seeds: the same bits give the same number everywhere.
uint32_t MixSeed(uint32_t a, uint32_t b);
