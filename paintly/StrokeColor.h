// StrokeColor: the colour of one Paintly stroke.
// The source bytes with alpha = opacity * 255 truncated, then, by jitterMode, RGB jitter
// (each channel with a non-zero amount moves by (2u - 1) * amount * itself) or HSV jitter
// (hue, saturation, value likewise; hue 400 marks a grey). One RandomUnit() per non-zero
// amount of the active mode, in the order r, g, b or h, s, v; none for a zero amount.
// Values outside 0..1 (or not numbers) end up as 0 or 255, never as undefined bytes.
#pragma once

#include <cstdint>

#include "paintly/PaintlySettings.h"

// H in degrees (0 <= H < 360, or 400 for a grey), S and V from 0 to 1.
void RgbToHsv(float r, float g, float b, float& H, float& S, float& V);
// Leaves r, g, b untouched for S = 0 with H other than 400, and for a hue sector outside 0..5.
void HsvToRgb(float H, float S, float V, float& r, float& g, float& b);

// A unit value to a byte: v * 255 truncated, with 0 for v <= 0 or NaN and 255 for v >= 1.
uint8_t UnitToByte(float v);

void StrokeColor(const uint8_t source[3], const PaintlyParams& p, uint8_t rgba[4]);
