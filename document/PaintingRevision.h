// PaintingRevision: whether the painting holds work not yet in a file. Every change to
// the painting (a stroke, a pass, a run, an undo or a redo) counts as one; loading a new
// picture or saving the painting marks the count saved. An undo back to the saved state
// still counts as a change: the user is asked once too often rather than once too few.
#pragma once

#include <cstdint>

class PaintingRevision {
 public:
  void Changed() { ++current_; }
  void Saved() { saved_ = current_; }
  bool Unsaved() const { return current_ != saved_; }

 private:
  uint64_t current_ = 0;
  uint64_t saved_ = 0;
};
