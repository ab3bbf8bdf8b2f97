/*
 * Measures the shift between two luminance frames by phase correlation. SetReference stores the
 * reduced reference and a matching window, and From reduces a later frame the same way and
 * compares them. A size mismatch or a missing reference yields the default, unsure Translation.
 */
#include "video/CameraShift.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

namespace {

constexpr int kMostSide = 640;  // larger frames are averaged down to this
constexpr int kLeastSide = 16;  // smaller ones tell no shift
constexpr double kSteps = 64;   // a shift is rounded to 1/kSteps pixel
constexpr double kChance = 20;  // unrelated frames' response, times sqrt(pixels)
constexpr double kLeastSure = 0.2;

}  // namespace

struct CameraShift::Impl {
  int width = 0, height = 0, scale = 1;
  cv::Mat reference, window, frame;

  // Luminance bytes into floats, averaged down by `scale`.
  void Load(const std::vector<uint8_t>& gray, cv::Mat& out) const {
    // Wraps the caller's bytes without copying; the const_cast only satisfies the constructor, as
    // convertTo just reads them.
    const cv::Mat bytes(height, width, CV_8UC1, const_cast<uint8_t*>(gray.data()));
    cv::Mat floats;
    bytes.convertTo(floats, CV_32F);
    if (scale == 1) {
      out = floats;
      return;
    }
    cv::resize(floats, out, cv::Size(width / scale, height / scale), 0, 0, cv::INTER_AREA);
  }
};

CameraShift::CameraShift() : impl_(std::make_unique<Impl>()) {}

// Defined here, where Impl is complete, as unique_ptr needs that to delete it.
CameraShift::~CameraShift() = default;

void CameraShift::SetReference(const std::vector<uint8_t>& gray, int width, int height) {
  Impl& m = *impl_;
  if (width < kLeastSide || height < kLeastSide || gray.size() != static_cast<size_t>(width) * height) {
    // Zeroed sizes make the next usable reference rebuild its scale and window.
    m.width = m.height = 0;
    m.reference.release();
    return;
  }
  if (width != m.width || height != m.height) {
    m.width = width;
    m.height = height;
    // Rounds up: 640 gives 1, 641 gives 2, and 1920 gives 3.
    m.scale = (std::max(width, height) + kMostSide - 1) / kMostSide;
    cv::createHanningWindow(m.window, cv::Size(width / m.scale, height / m.scale), CV_32F);
  }
  m.Load(gray, m.reference);
}

Translation CameraShift::From(const std::vector<uint8_t>& gray, int width, int height) {
  Impl& m = *impl_;
  Translation t;
  if (m.reference.empty() || width != m.width || height != m.height) return t;
  m.Load(gray, m.frame);
  double response = 0;
  const cv::Point2d shift = cv::phaseCorrelate(m.reference, m.frame, m.window, &response);
  if (!std::isfinite(shift.x) || !std::isfinite(shift.y) || !std::isfinite(response)) return t;
  // Scales back to full-size pixels before rounding: 1.37 at scale 3 is 4.11, stored as 263/64 =
  // 4.109375.
  t.dx = std::round(shift.x * m.scale * kSteps) / kSteps;
  t.dy = std::round(shift.y * m.scale * kSteps) / kSteps;
  t.response = response;
  // At 160x90, 40 / 120 asks for 0.33; from 40000 pixels up, the 0.2 floor decides.
  t.sure = response >= std::max(kLeastSure, 2 * kChance / std::sqrt(static_cast<double>(m.frame.total())));
  return t;
}
