// Image analysis: the maps that steer painting, derived once per load.
// All maps are w x h, pixel (x, y) at index y * w + x, row 0 the bottom row.
// Luminance bytes; its 3x3 blur (borders copied); the gradient of the blurred map
// (Sobel inside, plain differences on the border, NaN directions where it is flat);
// and the edge image (white where the magnitude exceeds the threshold, else black).
// Pictures one pixel wide or high never read outside the map (the missing axis gets a
// gradient of 0). Output buffers must not overlap the input.
#pragma once

#include <cstdint>

void ComputeLuminance(const uint8_t* rgb, int w, int h, uint8_t* luminance);
void BlurLuminance(float* out, const uint8_t* luminance, int w, int h);
void PixelGradient(int x, int y, const float* map, int w, int h, float& gx, float& gy);
void ComputeGradient(float* directionX, float* directionY, float* magnitude, const float* map, int w, int h);
// The magnitude alone, the same bits as ComputeGradient's (for the edge image only).
void ComputeGradientMagnitude(float* magnitude, const float* map, int w, int h);
void ThresholdEdges(const float* magnitude, float threshold, uint8_t* edges, int w, int h);

// The border rules and Sobel operator of PixelGradient over any map m(x, y) -> double,
// so other maps (Paintly's reference luminance) share one definition.
template <class Map>
void PixelGradientOf(int x, int y, int w, int h, const Map& m, double& gx, double& gy);

#include "analysis/PixelGradient.inl"
