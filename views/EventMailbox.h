// EventMailbox: the canvas's one-slot mailbox between input and drawing.
// Each posting replaces whatever has not been performed yet, so a burst of mouse events
// collapses into the last one (a stroke may then start with a move, or end without the
// last drag's dab). One thing is never lost: the press of a direction line. Its start
// point decides the brush direction and size, so when a drag or release overtakes it,
// Take() hands out the press first. No toolkit here: the view feeds it window coordinates.
#pragma once

#include <vector>

enum CanvasEventCode {
  kNoEvent = 0,
  kStrokeBegin = 1,
  kStrokeMove = 2,
  kStrokeEnd = 3,
  kLineStart = 4,
  kLineDrag = 5,
  kLineEnd = 6,
  kAutoPaint = 7,
  kPaintly = 8,
  kPaintVideo = 9,
};

struct CanvasEvent {
  int code = kNoEvent;
  int x = 0, y = 0;
};

class EventMailbox {
 public:
  void Post(int code, int x = 0, int y = 0) {
    if (code == kLineStart) {
      linePress_ = {code, x, y};
      linePressWaiting_ = true;
    } else if (code != kLineDrag && code != kLineEnd) {
      linePressWaiting_ = false;  // anything else ends that line's chance to start
    }
    slot_ = {code, x, y};
    pending_ = true;
  }

  bool Pending() const { return pending_; }

  // The events to perform now, in order; empty when nothing is pending.
  std::vector<CanvasEvent> Take() {
    std::vector<CanvasEvent> events;
    if (!pending_) return events;
    if (linePressWaiting_ && slot_.code != kLineStart) events.push_back(linePress_);
    events.push_back(slot_);
    pending_ = false;
    linePressWaiting_ = false;
    return events;
  }

  // Mouse events still waiting refer to a canvas that is gone; the automatic pass, a
  // Paintly run and a video stay posted.
  void DropMouseEvents() {
    linePressWaiting_ = false;
    if (pending_ && slot_.code <= kLineEnd) pending_ = false;
  }

 private:
  CanvasEvent slot_;
  bool pending_ = false;
  CanvasEvent linePress_;
  bool linePressWaiting_ = false;
};
