// ReferenceBlur: the Gaussian blur that turns the source picture into a layer's reference.
// Separable, channel by channel, edges extended by repetition on all four sides. Weights
// g(i) = exp(-i^2 / (2 sigma^2)) are kept while g(i) >= 0.1 (n of them, offsets -(n-1)..n-1),
// normalised by their sum. The kernel is sized to fit, never cut; a sigma that is 0, not a
// number or below about 0.466 keeps one weight, so the reference is the source as floats.
// A sigma so large that the half-width would pass kMaxBlurHalfWidth is held there.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kMaxBlurHalfWidth = 256;

// The weights g(0) .. g(n-1), in single precision.
std::vector<float> BlurKernel(float sigma);

// source: RGB bytes (RgbImage layout); reference: w * h * 3 floats on the 0..255 scale.
void BlurReference(const uint8_t* source, float* reference, int w, int h, float sigma);
