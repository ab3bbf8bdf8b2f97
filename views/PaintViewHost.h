// PaintViewHost: what the canvas view tells the program around it, so views/ needs
// nothing from app/. Notifications only: a mouse stroke dabbed, a direction line drawn,
// a long run's progress (and whether its Cancel button was pressed), a video's frames,
// what happened, and errors. The settings the view paints with come with each command, not from here.
#pragma once

#include <string>

struct RgbImage;
struct RunProgress;

class PaintViewHost {
 public:
  virtual ~PaintViewHost() = default;

  // A mouse stroke dabbed at (x, y) of the view's window (kind 0 press, 1 drag, 2 release).
  virtual void StrokeDabbed(int kind, int x, int y) = 0;
  // The right-button line of a line brush: its unit direction and its length.
  virtual void DirectionDrawn(float x, float y, int length) = 0;
  // A long pass or run: shown with its progress (at most a few times a second), then
  // nullptr when it ends. CancelPressed: the user asked to stop it (polled, like Escape).
  virtual void ShowRunProgress(const RunProgress* progress) = 0;
  virtual bool CancelPressed() = 0;
  // A video run: frames done of frames (0 when unknown), with `fraction` of the whole
  // done, at most a few times a second; ShowRunProgress(nullptr) hides it at the end.
  virtual void ShowVideoProgress(long framesDone, long frames, double fraction) = 0;
  // The source view shows this frame of the video now (it stays valid until the next
  // call); nullptr: the document's picture again.
  virtual void ShowVideoFrame(const RgbImage* frame) = 0;
  // An error message box (also reported on standard error).
  virtual void Alert(const std::string& message) = 0;
  // What the user should know happened, in a few words for the status line ("Painted 3
  // strokes", "Paintly stopped at layer 2 of 3", "Can't paint here: ...").
  virtual void Report(const std::string& text) = 0;
};
