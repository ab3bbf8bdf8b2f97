// RunProgressBox: the progress bar and the Cancel button shown while "&Paint", "&Run"
// or "Paint Video..." works. A small subwindow of the main window: in the menu bar's empty right part when
// the window is wide enough, otherwise over the bottom edge of the canvas view, so the
// window keeps its size. The run works inside the canvas view's draw, where the event
// loop does not turn: Update draws the box at once, and CancelPressed looks into the X
// queue for a press on the button (taking only that event).
#pragma once

#include <FL/Fl_Window.H>

#include <string>

#include "paint/RunProgress.h"

class Fl_Button;
class Fl_Progress;

class RunProgressBox : public Fl_Window {
 public:
  RunProgressBox();

  // Places the box for a main window of this size and shows it.
  void Start(int windowW, int windowH, int menuBarH);
  void Update(const RunProgress& p);
  // A video: "Frame 3 of 20" (or "Frame 3" when the length is unknown), the bar at `fraction`.
  void UpdateFrames(long framesDone, long frames, double fraction);
  void Stop();
  bool CancelPressed();

 private:
  Fl_Progress* bar_;
  void ShowLabel(const char* text, double fraction);

  Fl_Button* cancel_;
  std::string label_;
};
