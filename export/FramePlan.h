// FramePlan: when a time-lapse of the painting takes a frame. Told after every stroke,
// it says whether a frame is due then; Finish says whether the end still needs one, so
// the last frame is always the finished painting. Every N strokes when asked (every > 0).
// Otherwise about `target` frames, evenly spread over the expected stroke total when one
// is known (it may be revised during the run, e.g. as each layer begins, and the frames
// left are spread over the strokes left); with no total, the gap between frames starts at
// one stroke and doubles every 10 frames, so frames stay few however long the run.
#pragma once

#include <string>

// The name of frame `number` of a time-lapse or a video's frames: frame-00001.png for 1.
std::string FrameFileName(long number);

class FramePlan {
 public:
  static constexpr int kDefaultTarget = 100;
  static constexpr int kFramesPerDoubling = 10;

  // expectedTotal <= 0: unknown. every <= 0: not asked. target below 1 counts as 1.
  explicit FramePlan(long expectedTotal = 0, long every = 0, int target = kDefaultTarget);

  void SetExpectedTotal(long total);
  // Counts one stroke; true when a frame is to be taken now.
  bool AfterStroke();
  // At the end of the run: true when the last stroke has no frame yet (or there was
  // none). Counts that frame.
  bool Finish();

  long strokes() const { return strokes_; }
  int frames() const { return frames_; }

 private:
  void PlanNext();

  long expected_;
  long every_;
  int target_;
  long strokes_ = 0;
  long lastFrame_ = 0;  // the stroke count at the last frame
  int frames_ = 0;
  long gap_ = 1;        // with no total: the current gap
  long next_ = 1;       // the stroke count at which the next frame is due
};
