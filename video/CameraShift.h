// CameraShift: how far the whole picture moved between a reference frame and a later one,
// by phase correlation (OpenCV's phaseCorrelate on the luminance, under a Hann window;
// frames wider or taller than 640 pixels are box-averaged down first). The shift is in
// pixels, in RgbImage coordinates (dy > 0 is upwards): later(x, y) ~ reference(x - dx,
// y - dy). It is rounded to 1/64 pixel, so what is made of it does not hang on the last
// bits of a float. `response` (0..1) is the correlation peak's height: near 1 when one
// translation explains the frame, low for a zoom, a new scene or noise alone. Unrelated
// frames reach about 20 / sqrt(pixels compared) by chance, so `sure` asks for twice that,
// and at least 0.2.
// Every step works pixel by pixel or row by row: the same result for any thread count.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct Translation {
  double dx = 0, dy = 0;
  double response = 0;
  bool sure = false;
};

class CameraShift {
 public:
  CameraShift();
  ~CameraShift();
  CameraShift(const CameraShift&) = delete;
  CameraShift& operator=(const CameraShift&) = delete;

  // The reference frame's luminance (one byte a pixel, RgbImage rows, width x height).
  void SetReference(const std::vector<uint8_t>& gray, int width, int height);
  // The shift of `gray` (of the reference's size) from the reference; none (response 0)
  // without a reference or for frames too small to tell.
  Translation From(const std::vector<uint8_t>& gray, int width, int height);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
