// Raster: fills one primitive into one band of rows of an RGB picture with depth.
// The picture is RgbImage layout (3 bytes a pixel, row 0 at the bottom); depth is one
// 24-bit value a pixel (0 nearest, 0xffffff cleared). A primitive is a convex polygon in
// window coordinates (pixel centres at i + 0.5, y up), its vertices already snapped to
// 1/256 pixel. A pixel is covered when its centre is inside; a centre exactly on an edge
// belongs to the polygon on the edge's left or bottom side, so two polygons sharing an
// edge never both or neither cover it. Colour blends source alpha over one minus source
// alpha, as 8-bit OpenGL does; with the depth test on, a fragment lands only where its
// depth is less than the stored one, and then stores its depth.
#pragma once

#include <cstdint>

struct RasterTarget {
  uint8_t* rgb = nullptr;
  uint32_t* depth = nullptr;  // may be null when no primitive uses the depth test
  uint16_t* heights = nullptr;  // paint height (relief/HeightField.h); null when none is kept
  int width = 0, height = 0;
  int rowBegin = 0, rowEnd = 0;  // the band: rows rowBegin .. rowEnd - 1
};

// Depth as a plane over window coordinates: d(X, Y) = d0 + dx * X + dy * Y, in [0, 1].
struct DepthPlane {
  double d0 = 0, dx = 0, dy = 0;
  bool Constant() const { return dx == 0 && dy == 0; }
};

struct RasterPrimitive {
  const double* xy = nullptr;  // vertex count pairs of window coordinates
  int count = 0;
  uint8_t rgba[4] = {0, 0, 0, 255};
  DepthPlane depth;
  bool depthTest = false;
  // Filled in by Prepare: the bounding box and the winding.
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  bool counterClockwise = true;
};

// Measures the polygon; false when it has no area or is not made of finite numbers
// (such a polygon covers nothing).
bool PreparePolygon(RasterPrimitive& p);

// Window depth to the stored 24-bit value (rounded, clamped to 0..1).
uint32_t QuantizeDepth(double d);

// Snaps a window coordinate to the rasteriser's 1/256-pixel grid, ties to even. Adding
// and taking away 1.5 * 2^52 rounds in the FPU's default mode without a library call;
// values too large for that are whole multiples of 1/256 already (or not numbers).
inline double SnapCoordinate(double v) {
  constexpr double kRound = 6755399441055744.0;
  const double scaled = v * 256.0;
  if (!(scaled < 4503599627370496.0 && scaled > -4503599627370496.0)) return v;
  return ((scaled + kRound) - kRound) / 256.0;
}

// Fills a prepared polygon into the target's band.
void FillPolygon(const RasterTarget& target, const RasterPrimitive& p);
// After FillPolygon: `value` into the target's heights where the polygon's colour landed.
void FillPolygonHeight(const RasterTarget& target, const RasterPrimitive& p, uint16_t value);
