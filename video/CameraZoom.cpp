#include "video/CameraZoom.h"

#include <algorithm>
#include <cmath>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace {

constexpr int kMostSide = 640;   // larger frames are averaged down to this
constexpr int kLeastSide = 32;   // smaller ones tell nothing
constexpr int kCorners = 400;
constexpr double kCornerQuality = 0.01;
constexpr double kCornerSpacing = 8;  // pixels of the averaged frame
constexpr int kLeastAgreeing = 24;
constexpr double kAgreeingShare = 0.6;  // of the corners found in the reference
constexpr double kClose = 0.5;          // an agreeing corner lands this near the fit
const cv::Size kWindow(21, 21);
constexpr int kLevels = 3;

// The least-squares similarity taking p[i] to q[i] over the pairs in `use`.
Similarity Fit(const std::vector<cv::Point2f>& p, const std::vector<cv::Point2f>& q,
               const std::vector<uint8_t>& use) {
  Similarity s;
  double n = 0, px = 0, py = 0, qx = 0, qy = 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (use[i]) {
      ++n;
      px += p[i].x, py += p[i].y, qx += q[i].x, qy += q[i].y;
    }
  if (n < 2) return s;
  px /= n, py /= n, qx /= n, qy /= n;
  double spread = 0, dot = 0, cross = 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (use[i]) {
      const double ux = p[i].x - px, uy = p[i].y - py, vx = q[i].x - qx, vy = q[i].y - qy;
      spread += ux * ux + uy * uy;
      dot += ux * vx + uy * vy;
      cross += ux * vy - uy * vx;
    }
  if (spread <= 0) return s;
  s.a = dot / spread;
  s.b = cross / spread;
  s.tx = qx - (s.a * px - s.b * py);
  s.ty = qy - (s.b * px + s.a * py);
  s.sure = true;
  return s;
}

double Miss(const Similarity& s, const cv::Point2f& p, const cv::Point2f& q) {
  return std::hypot(s.X(p.x, p.y) - q.x, s.Y(p.x, p.y) - q.y);
}

}  // namespace

Similarity Similarity::Inverse() const {
  Similarity r;
  const double d = a * a + b * b;
  r.a = a / d;
  r.b = -b / d;
  r.tx = -(r.a * tx - r.b * ty);
  r.ty = -(r.b * tx + r.a * ty);
  r.sure = sure;
  return r;
}

Similarity Similarity::After(const Similarity& first) const {
  Similarity r;
  r.a = a * first.a - b * first.b;
  r.b = b * first.a + a * first.b;
  r.tx = X(first.tx, first.ty);
  r.ty = Y(first.tx, first.ty);
  r.sure = sure && first.sure;
  return r;
}

struct CameraZoom::Impl {
  int width = 0, height = 0, scale = 1;
  std::vector<cv::Mat> reference;   // its pyramid
  std::vector<cv::Point2f> corners;
  std::vector<cv::Point2f> tracked;
  std::vector<uint8_t> status, use;
  std::vector<float> errors;
  Similarity last;  // in averaged pixels, the start of the next search
  cv::Mat frame;

  // The frame's luminance averaged down by `scale` (whole blocks only).
  void Load(const std::vector<uint8_t>& gray, cv::Mat& out) const {
    const cv::Mat bytes(height, width, CV_8UC1, const_cast<uint8_t*>(gray.data()));
    if (scale == 1) {
      bytes.copyTo(out);
      return;
    }
    const int w = width / scale, h = height / scale;
    cv::resize(bytes(cv::Rect(0, 0, w * scale, h * scale)), out, cv::Size(w, h), 0, 0, cv::INTER_AREA);
  }
};

CameraZoom::CameraZoom() : impl_(std::make_unique<Impl>()) {}

CameraZoom::~CameraZoom() = default;

void CameraZoom::SetReference(const std::vector<uint8_t>& gray, int width, int height) {
  Impl& m = *impl_;
  m.reference.clear();
  m.corners.clear();
  m.last = Similarity();
  if (width < kLeastSide || height < kLeastSide || gray.size() != static_cast<size_t>(width) * height) {
    m.width = m.height = 0;
    return;
  }
  m.width = width;
  m.height = height;
  m.scale = (std::max(width, height) + kMostSide - 1) / kMostSide;
  cv::Mat small;
  m.Load(gray, small);
  cv::goodFeaturesToTrack(small, m.corners, kCorners, kCornerQuality, kCornerSpacing);
  if (static_cast<int>(m.corners.size()) < kLeastAgreeing) {
    m.corners.clear();
    return;
  }
  cv::buildOpticalFlowPyramid(small, m.reference, kWindow, kLevels);
  m.last.sure = true;
}

Similarity CameraZoom::From(const std::vector<uint8_t>& gray, int width, int height) {
  Impl& m = *impl_;
  if (m.corners.empty() || width != m.width || height != m.height) return Similarity();
  m.Load(gray, m.frame);
  // Searched from where the last frame's fit puts each corner.
  const size_t n = m.corners.size();
  m.tracked.resize(n);
  for (size_t i = 0; i < n; ++i)
    m.tracked[i] = cv::Point2f(static_cast<float>(m.last.X(m.corners[i].x, m.corners[i].y)),
                               static_cast<float>(m.last.Y(m.corners[i].x, m.corners[i].y)));
  cv::calcOpticalFlowPyrLK(m.reference, m.frame, m.corners, m.tracked, m.status, m.errors, kWindow, kLevels,
                           cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 30, 0.01),
                           cv::OPTFLOW_USE_INITIAL_FLOW);
  m.use.assign(m.status.begin(), m.status.end());
  // Fit, then fit again to the corners that land near the fit, twice.
  Similarity fit;
  std::vector<double> misses;
  for (int round = 0; round < 3; ++round) {
    fit = Fit(m.corners, m.tracked, m.use);
    if (!fit.sure) return Similarity();
    misses.clear();
    for (size_t i = 0; i < n; ++i)
      if (m.status[i]) misses.push_back(Miss(fit, m.corners[i], m.tracked[i]));
    std::nth_element(misses.begin(), misses.begin() + misses.size() / 2, misses.end());
    const double keep = std::max(kClose, 2.5 * misses[misses.size() / 2]);
    for (size_t i = 0; i < n; ++i) m.use[i] = m.status[i] && Miss(fit, m.corners[i], m.tracked[i]) <= keep;
  }
  long agreeing = 0;
  for (size_t i = 0; i < n; ++i) agreeing += m.status[i] && Miss(fit, m.corners[i], m.tracked[i]) <= kClose;
  fit.sure = agreeing >= kLeastAgreeing && agreeing >= kAgreeingShare * static_cast<double>(n);
  if (fit.sure) m.last = fit;
  // From averaged pixels to the frame's: p = s (p' + 1/2) - 1/2 both ways round.
  const double s = m.scale, half = 0.5 * (s - 1);
  Similarity out;
  out.a = std::round(fit.a * (1 << 20)) / (1 << 20);
  out.b = std::round(fit.b * (1 << 20)) / (1 << 20);
  const double tx = s * fit.X(-half / s, -half / s) + half, ty = s * fit.Y(-half / s, -half / s) + half;
  // The fitted map sends the frame's origin to (tx, ty); rounded to 1/1024 pixel.
  out.tx = std::round(tx * 1024) / 1024;
  out.ty = std::round(ty * 1024) / 1024;
  out.sure = fit.sure;
  return out;
}
