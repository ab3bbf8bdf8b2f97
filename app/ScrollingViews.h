// ScrollingViews: the canvas view and the source view side by side, with one scroll
// position and zoom for both (a ViewPort) and, for a picture larger than the views, a
// vertical and a horizontal scrollbar. The mouse wheel scrolls up and down, Shift+wheel
// (or a sideways wheel) left and right. Every change of position or zoom goes to both
// views at once, so they always show the same part of the picture.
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

  // Places the views (and the scrollbars, when the layout has them) for a new picture,
  // back at its top-left corner and 1:1.
  void Fit(const ViewLayout& layout, int pictureWidth, int pictureHeight);
  // Moves the part in view by so many picture pixels (kept inside the picture).
  void ScrollBy(int dx, int dy);
  // One step between 1:1 and 1:ViewPort::kMaxZoom (factors 1, 2, 4, 8); the picture pixel
  // at the views' top-left stays there as far as it can.
  void ZoomOut();
  void ZoomIn();

  int handle(int event) override;
  // A resized window changes how much of the picture is in view.
  void resize(int x, int y, int w, int h) override;

 private:
  void SetZoom(int zoom);
  void Apply();
  static void OnScroll(Fl_Widget* bar, void* views);

  PaintView* paintView_;
  OrigView* origView_;
  Fl_Scrollbar* vertical_;
  Fl_Scrollbar* horizontal_;
  ViewPort port_;
  int pictureWidth_ = 0, pictureHeight_ = 0;
};
