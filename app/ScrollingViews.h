// ScrollingViews: the canvas view and the source view side by side, with one scroll
// position and zoom for both (a ViewPort) and, when the picture at that zoom is larger
// than the views, a vertical and a horizontal scrollbar. Every resize of the group lays
// the views and the bars out again from the area it has. The mouse wheel scrolls up and
// down, Shift+wheel (or a sideways wheel) left and right, Ctrl+wheel zooms about the
// point under the pointer. Every change of position or zoom goes to both views at once,
// so they always show the same part of the picture.
#pragma once

#include <FL/Fl_Group.H>

#include "views/ViewPort.h"

class Fl_Scrollbar;
class OrigView;
class PaintView;

class ScrollingViews : public Fl_Group {
 public:
  // Builds the views and the scrollbars inside the group; the caller ends the group.
  ScrollingViews(int x, int y, int w, int h);

  PaintView* paintView() const { return paintView_; }
  OrigView* origView() const { return origView_; }
  const ViewPort& port() const { return port_; }

  // A new picture: back at its top-left corner and 1:1, laid out for the group's size.
  void Fit(int pictureWidth, int pictureHeight);
  // Moves the part in view by so many window pixels (kept inside the picture).
  void ScrollBy(int dx, int dy);
  // One step of ZoomSteps nearer in or farther out; the picture pixel at the views'
  // top-left stays there as far as it can.
  void ZoomOut();
  void ZoomIn();
  // One step about window pixel (ex, ey) of either view: the picture point under it stays.
  void ZoomAbout(int direction, int ex, int ey);
  // "Fit to Window": the largest zoom that shows the whole picture in the group's area.
  void FitToWindow();
  // "Actual Size": 1:1, the picture pixel at the top-left kept.
  void ActualSize();

  int handle(int event) override;
  void resize(int x, int y, int w, int h) override;

 private:
  void Layout();
  void Apply();
  static void OnScroll(Fl_Widget* bar, void* views);

  PaintView* paintView_;
  OrigView* origView_;
  Fl_Scrollbar* vertical_;
  Fl_Scrollbar* horizontal_;
  ViewPort port_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
};
