// StrokeTrace: the shape of a curved Paintly stroke.
// From the start pixel the stroke steps one radius at a time across the luminance
// gradient of the reference (so along edges), turning no faster than `curvature` allows,
// and stops at the picture border, where the reference is flat, after maxStrokeLength
// steps, or, past minStrokeLength points, where the canvas at the start pixel (under the
// point when painting over, PaintlyImages::over) already matches the reference better than
// the stroke colour. Draws the stroke's depth first.
#pragma once

#include "paintly/PaintlyImages.h"
#include "paintly/PaintlySettings.h"

struct StrokePoint {
  float x, y, z;
};

constexpr int kMaxStrokePoints = 32;

// Gradient of the reference's luminance (0.299 r + 0.587 g + 0.114 b) at pixel (x, y),
// with the border rules and Sobel operator of the image analysis. 0 <= x < w, 0 <= y < h.
void ReferenceGradient(int x, int y, const float* reference, int w, int h, float& gx, float& gy);

// Fills points from index 0 (the start pixel first, all sharing one random z) and
// returns the count, 1 to min(maxStrokeLength + 1, kMaxStrokePoints).
int TraceStroke(int col, int row, float radius, const PaintlyImages& im, const PaintlyParams& p,
                StrokePoint points[kMaxStrokePoints]);
// The same path with the given z and no random draw: it reads only the images, so
// strokes of one layer may be traced ahead, on any thread.
int TracePath(int col, int row, float radius, const PaintlyImages& im, const PaintlyParams& p, float z,
              StrokePoint points[kMaxStrokePoints]);

// TracePath for many strokes, a few stepped side by side (faster than one by one): each
// gets its path in points (kMaxStrokePoints room) and its count.
struct TraceStart {
  int col = 0, row = 0;
  StrokePoint* points = nullptr;
  int count = 0;
};
constexpr int kTraceTogether = 4;
void TracePaths(int n, TraceStart* strokes, float radius, const PaintlyImages& im, const PaintlyParams& p,
                float z);
