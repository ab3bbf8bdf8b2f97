// PaintViewHost: what the canvas view tells the program around it, so views/ needs
// nothing from app/. Notifications only: a mouse stroke dabbed, a direction line drawn,
// a long run's progress (and whether its Cancel button was pressed), what a command did,
// and errors. The settings the view paints with come with each command, not from here.
#pragma once

#include <string>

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
  // The painting changed by a command; `news` says how, in a few words for the user
  // ("Painted 3 strokes", "Paintly stopped at layer 2 of 3").
  virtual void Painted(const std::string& news) = 0;
  // An error message box (also reported on standard error).
  virtual void Alert(const std::string& message) = 0;
};
