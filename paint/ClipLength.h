// ClipLength: how far a stroke may run from a start pixel in a direction before it
// leaves the picture or reaches a pixel whose first byte differs from the start pixel's
// in an RGB image (the edge image), measured to the pixel where an integer Bresenham
// walk stops, and never more than `maximum`. 0 for a start outside the picture.
#pragma once

#include <cstdint>

float ClipLength(int sx, int sy, float dx, float dy, float maximum, const uint8_t* image, int width, int height);
