/*
 * Decides after each stroke whether a frame is due, by comparing the stroke count with next_.
 * PlanNext recomputes next_ from the last frame whenever a frame is taken or the expected total
 * changes.
 */
#include "export/FramePlan.h"

#include <algorithm>
#include <cstdio>

FramePlan::FramePlan(long expectedTotal, long every, int target)
    : expected_(std::max(0L, expectedTotal)), every_(std::max(0L, every)), target_(std::max(1, target)) {
  PlanNext();
}

void FramePlan::SetExpectedTotal(long total) {
  expected_ = std::max(0L, total);
  PlanNext();
}

void FramePlan::PlanNext() {
  if (every_ > 0) {
    next_ = lastFrame_ + every_;
  } else if (expected_ > 0) {
    // The frames left, spread over the strokes left; past the expected total (a low
    // estimate) the run goes on at the average gap.
    const long framesLeft = std::max(1L, static_cast<long>(target_ - frames_));
    // Rounded up: 250 strokes for 100 frames give a first gap of 3, then 247 strokes over 99
    // frames give 3 again.
    const long strokesLeft = expected_ - lastFrame_;
    const long gap = strokesLeft > 0 ? (strokesLeft + framesLeft - 1) / framesLeft
                                     : std::max(1L, expected_ / target_);
    next_ = lastFrame_ + std::max(1L, gap);
  } else {
    next_ = lastFrame_ + gap_;
  }
}

bool FramePlan::AfterStroke() {
  ++strokes_;
  if (strokes_ < next_) return false;
  ++frames_;
  lastFrame_ = strokes_;
  // Frame 10 falls on stroke 10, the gap becomes 2, and frame 11 falls on stroke 12.
  if (expected_ <= 0 && every_ <= 0 && frames_ % kFramesPerDoubling == 0) gap_ *= 2;
  PlanNext();
  return true;
}

bool FramePlan::Finish() {
  if (frames_ > 0 && lastFrame_ == strokes_) return false;
  ++frames_;
  lastFrame_ = strokes_;
  return true;
}

std::string FrameFileName(long number) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05ld.png", number);
  return name;
}
