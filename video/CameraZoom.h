// CameraZoom: how the whole picture zoomed, turned and moved between a reference frame and
// a later one. Corners found in the reference (OpenCV's goodFeaturesToTrack) are followed
// into the later frame (pyramidal Lucas-Kanade), and a similarity is fitted to where they
// went by least squares, dropping the worst matches and fitting again, so a few corners
// on something that moves on its own do not sway it. Frames larger than 640 pixels are
// averaged down first. Coordinates are pixel indices of the frame's rows as stored (x to
// the right, y the row index); a similarity maps a reference point p to the later frame:
// (a px - b py + tx, b px + a py + ty). `sure` when most corners agree with it closely.
// Every step depends only on the frames: the same result for any thread count.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Similarity {
  double a = 1, b = 0, tx = 0, ty = 0;
  bool sure = false;
  double X(double x, double y) const { return a * x - b * y + tx; }
  double Y(double x, double y) const { return b * x + a * y + ty; }
  // The inverse map (a similarity again).
  Similarity Inverse() const;
  // This map after `first`: p -> this(first(p)).
  Similarity After(const Similarity& first) const;
};

class CameraZoom {
 public:
  CameraZoom();
  ~CameraZoom();
  CameraZoom(const CameraZoom&) = delete;
  CameraZoom& operator=(const CameraZoom&) = delete;

  // The reference frame's luminance (one byte a pixel, width x height).
  void SetReference(const std::vector<uint8_t>& gray, int width, int height);
  // The map from the reference to `gray` (of the reference's size); unsure without a
  // reference, for a frame of another size, or when too few corners agree.
  Similarity From(const std::vector<uint8_t>& gray, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
