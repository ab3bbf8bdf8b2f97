// ExifOrientation: turning a camera picture upright.
// ExifOrientation reads the Orientation tag (0x0112) of IFD0 from an APP1 payload that starts
// with "Exif\0\0" (either byte order); anything missing, malformed or out of 1..8 gives 1,
// so a broken tag never refuses a photo. OrientUpright turns stored rows (top row first,
// packed RGB, as decoders give them) into the upright RgbImage (bottom row first): values
// 2 to 4 mirror or turn by 180 degrees, 5 to 8 also swap width and height, as viewers show them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/RgbImage.h"

int ExifOrientation(const uint8_t* app1, size_t size);

void OrientUpright(const uint8_t* topDownRgb, int width, int height, int orientation, RgbImage& out);
