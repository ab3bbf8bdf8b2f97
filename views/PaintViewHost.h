// PaintViewHost: what the canvas view asks of the program around it, so views/ needs
// nothing from app/. The host owns the brushes and the Paintly settings the view paints
// with, says whether a long pass is watched as it grows ("&Safer"), shows the stroke
// marker in the source view, takes the right-button line's direction and length, and
// shows a long run's progress with its Cancel button, and shows the view's error messages.
#pragma once

#include <string>

class BrushTable;
struct PaintlyParams;
struct RunProgress;

class PaintViewHost {
 public:
  virtual ~PaintViewHost() = default;

  // The brush a mouse stroke and the automatic pass paint with, and their settings.
  virtual BrushTable& Brushes() = 0;
  // The settings of a Paintly run, the "&Run" rules applied.
  virtual const PaintlyParams& PaintlySettings() const = 0;
  // "&Safer": present while painting; "&Faster": only at the end.
  virtual bool WatchPainting() const = 0;
  // A mouse stroke dabbed at (x, y) of the view's window (kind 0 press, 1 drag, 2 release).
  virtual void MarkSource(int kind, int x, int y) = 0;
  // The right-button line of a line brush: its unit direction, then its length.
  virtual void SetDirection(float x, float y) = 0;
  virtual void SetSize(int n) = 0;
  // A long pass or run: shown with its progress (at most a few times a second), then
  // nullptr when it ends. CancelPressed: the user asked to stop it (polled, like Escape).
  virtual void ShowRunProgress(const RunProgress* progress) = 0;
  virtual bool CancelPressed() = 0;
  // An error message box (also reported on standard error).
  virtual void Alert(const std::string& message) = 0;
  // What the user should know happened, for the status line ("Painted 3 strokes").
  virtual void Report(const std::string& text) = 0;
};
