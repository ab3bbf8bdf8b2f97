// FrameChain: how each frame of a video is painted from the one before it.
// For frame t it decides between a full repaint (frame 0, a key frame every keyframeEvery
// frames, a scene cut, or every frame in independent mode) and painting over, and for
// painting over it prepares the start: the previous painting carried along (with --flow,
// along the source's optical flow; pixels it cannot carry are whitened, to be painted
// fresh), and the changed mask. A pixel counts as changed when its 3 x 3 blurred source
// differs, in some channel, by more than motionThreshold from the source its paint was
// last made from (so slow drift adds up, and noise below the level never repaints).
// Paint is carried without blending: each pixel takes the paint whose true place lies
// nearest where it came from, and how far off its pixel that place lies is kept
// (residual_), so nothing blurs and nothing drifts however slowly it moves; such paint is
// judged against the source where it truly lies.
// With the flow, the camera's motion from the last frame (CameraZoom) stands for the flow
// wherever the flow finds nothing of its own to follow; paint moves with the camera
// whatever its record says, and along the flow elsewhere where the source it was made from
// is no farther from this frame's than the one in place.
// Without the flow, the painting follows the camera: when phase correlation (CameraShift)
// finds that the whole frame moved by a whole pixel or more since the paint was placed,
// and the moved paint's record fits this frame far better, the painting, its heights and
// the madeFor record move by that many pixels (the fraction left over adds up from frame to
// frame), and the strip that comes into view takes the paint beside it stretched over it
// until it is wide enough for the largest strokes, then is whitened and painted fresh (or
// at once when the camera is lost). A zoom or a turn (CameraZoom from a reference frame)
// is followed pixel by pixel. Then paint whose whole stroke drifted follows the source's
// colour (Retint).
// Strokes keep to the changed pixels and a small margin around them (where they end only
// over paint they fit about as well), and go only where the paint fits the source worse
// than it fitted the source it was made for (FramePlan::madeFor); paint is made for the
// source of the frame that last changed it. The result depends only on the frames, the
// settings and t: no clock, no thread count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/RgbImage.h"
#include "video/CameraShift.h"
#include "video/CameraZoom.h"
#include "video/OpticalFlow.h"

struct FrameChainSettings {
  bool independent = false;   // every frame painted from a blank canvas
  bool flow = false;          // carry the paint along the source's optical flow
  int motionThreshold = 20;   // 0..255: changes up to this level count as none
  long keyframeEvery = 0;     // 0: key frames only at the start and at scene cuts
  // A scene cut: the mean luminance of 16 x 16 blocks moves by more than this on average.
  double sceneCutLevel = 40;
};

struct FramePlan {
  bool full = true;            // a full repaint from a white canvas
  std::string why;             // "first frame", "key frame", "scene cut", "independent"
  // painting over: one byte a pixel, RgbImage rows: 1 changed, kPaintFresh whitened
  const uint8_t* changed = nullptr;
  const uint8_t* madeFor = nullptr;  // and the (blurred) source the paint in place was made for
  double changedShare = 0;     // of the pixels
};

class FrameChain {
 public:
  explicit FrameChain(const FrameChainSettings& settings);

  // Plans frame t (t counts from 0, one call a frame, in order). `painting` holds the
  // previous painting and becomes the start of this one (carried by the flow, whitened
  // where painted fresh); for a full repaint it is left as it is. `heights`, when given
  // and of the painting's size, are its paint heights (relief/HeightField.h), carried
  // with it and made flat where it is whitened.
  void Prepare(const RgbImage& source, long t, RgbImage& painting, FramePlan& plan,
               std::vector<uint16_t>* heights = nullptr);
  // After frame t is painted: pixels farther than kStrokeSpill from every changed pixel
  // get back their start, heights too (a stroke begun where the source changed may not
  // repaint where it did not), and the paint now stands for this source where it is new.
  void Painted(RgbImage& painting, std::vector<uint16_t>* heights = nullptr);
  static constexpr int kStrokeSpill = 2;
  // Following the camera, what comes into view is painted once it is this wide (the
  // largest strokes fit it), and its strokes may reach this far over the paint beside it.
  static constexpr int kFreshStrip = 16;
  static constexpr int kFreshSpill = 8;

 private:
  // Paint over follows the source's colour with the strokes in place: a flat patch of
  // paint (the visible part of a stroke) whose source drifted as a whole moves by the mean
  // drift, so only what such a tint cannot follow is repainted.
  void Retint(RgbImage& painting, const RgbImage& source);
  // Paint over follows the camera: when the frame moved as a whole by a whole pixel or
  // more since the paint was placed, the painting, its heights and its madeFor record
  // move with it (the strip that comes into view held back in pending_).
  void FollowCamera(RgbImage& painting, std::vector<uint16_t>* heights);
  // Follows a zoom or a turn of the camera (`motion`: from the zoom's reference to this
  // frame). Each pixel takes the paint whose true place lies nearest where this pixel was
  // (residual_ keeps how far from its pixel each paint truly lies), so paint is neither
  // blurred nor drifts, however slowly the camera zooms. False when the moved paint's
  // record does not fit this frame clearly better.
  bool FollowZoom(RgbImage& painting, std::vector<uint16_t>* heights, const Similarity& motion);
  // Moves the painting, its heights, its record, the strip held back and the residuals:
  // pixel i takes pixel from_[i]'s; a pixel marked in entered_ came into view.
  void Carry(RgbImage& painting, std::vector<uint16_t>* heights, bool residuals);
  // The paint stands where this frame does: both camera measures start from it.
  void AnchorCamera();
  // Among the pixel under (fx, fy) and its eight neighbours, the one whose paint truly lies
  // nearest (fx, fy); (ex, ey) is how far that paint lies from it.
  size_t NearestPaint(float fx, float fy, int w, int h, float& ex, float& ey) const;
  bool AnyOffPixel() const;  // whether any paint lies off its pixel
  // The flow's carry: each pixel gets, in the carried buffers and nextResidual_, the
  // paint (record, heights) whose true place lies nearest where the backward flow points,
  // so carried paint is never blurred.
  void CarryAlongFlow(const RgbImage& painting, const std::vector<uint16_t>* heights);
  // With the flow: where the picture has little texture, or the flow agrees with the
  // camera's motion from the last frame (CameraZoom), the camera's motion replaces the
  // flow, which finds nothing to follow on flat paint and drags it along edges.
  void FollowCameraInFlow();
  // The source where each pixel's paint truly lies (blurred_ itself when all lie on their
  // pixels): carried paint is judged there, or every sharp edge would count as changed.
  const RgbImage* AlignedSource();
  // Whitens the strip held back (pending_) and marks it to be painted fresh (occluded_).
  void PaintPendingFresh(RgbImage& painting, std::vector<uint16_t>* heights);

  FrameChainSettings settings_;
  std::unique_ptr<OpticalFlow> flow_;
  RgbImage blurred_, madeFrom_, carried_, carriedPainting_, start_;
  std::vector<uint8_t> gray_, lastGray_, changed_, occluded_, spill_;
  std::vector<uint16_t> carriedHeights_, startHeights_;
  std::vector<int32_t> patch_;
  // Retint's figures per patch, kept from frame to frame.
  std::vector<long> patchSums_, patchCloser_;
  std::vector<int16_t> patchShift_;
  std::vector<uint8_t> patchMoved_, patchStill_;
  bool full_ = true;
  FlowField backward_, forward_;
  // The camera's shift is measured from a reference frame; the paint has moved by moved_
  // (whole pixels) since, and the reference itself lay offset_ from the paint
  // (in 1/64 pixel), so slow sub-pixel pans add up.
  CameraShift camera_;
  int movedX_ = 0, movedY_ = 0, offsetX_ = 0, offsetY_ = 0;
  std::vector<uint8_t> pending_;  // came into view, not yet painted fresh
  // A zoom is followed from its own reference: applied_ maps it to the frame the paint
  // stands for; the paint at pixel i truly lies at i + residual_[2i..2i+1] there.
  CameraZoom zoom_;
  Similarity applied_;
  bool zooming_ = false;
  std::vector<int16_t> residual_, nextResidual_;  // in 1/kOffsetSteps pixel
  bool offPixel_ = false;  // as AnyOffPixel() when the carry began
  RgbImage aligned_;  // the source where each pixel's paint truly lies
  std::vector<uint8_t> whitened_;  // painted fresh along the flow
  CameraZoom step_;  // with the flow: the camera's motion from the last frame
  std::vector<uint8_t> byCamera_;  // per pixel: 0 the flow carries it, else the camera (still or moving)
  std::vector<int32_t> blockGradients_;
  std::vector<int32_t> from_;
  std::vector<uint8_t> entered_;
};

// Mean absolute difference of 16 x 16 block luminance means between two pictures of one
// size, in levels (0..255): how FrameChain tells a scene cut.
double BlockLuminanceChange(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int w, int h);
