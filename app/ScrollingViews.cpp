#include "app/ScrollingViews.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

#include <algorithm>
#include <utility>

#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
constexpr int kWheelStep = 40;  // window pixels a wheel notch scrolls
}

ScrollingViews::ScrollingViews(int x, int y, int w, int h) : Fl_Group(x, y, w, h) {
  paintView_ = new PaintView(x, y, w / 2, h, "This is the paint view");
  paintView_->box(FL_DOWN_FRAME);
  origView_ = new OrigView(x + w / 2, y, w - w / 2, h, "This is the orig view");
  origView_->box(FL_DOWN_FRAME);
  origView_->deactivate();
  const int bar = Fl::scrollbar_size();
  vertical_ = new Fl_Scrollbar(x + w, y, bar, h);
  vertical_->type(FL_VERTICAL);
  vertical_->callback(OnScroll, this);
  vertical_->hide();
  horizontal_ = new Fl_Scrollbar(x, y + h, w, bar);
  horizontal_->type(FL_HORIZONTAL);
  horizontal_->callback(OnScroll, this);
  horizontal_->hide();
}

void ScrollingViews::Fit(int pictureWidth, int pictureHeight) {
  pictureWidth_ = pictureWidth;
  pictureHeight_ = pictureHeight;
  port_ = ViewPort();
  Layout();
}

void ScrollingViews::resize(int x, int y, int w, int h) {
  // Not Fl_Group::resize: it scales the children from the sizes they had when the group was
  // made, which puts the bars outside the group once the layout has changed.
  Fl_Widget::resize(x, y, w, h);
  Layout();
}

void ScrollingViews::Layout() {
  const int bar = Fl::scrollbar_size();
  const ViewPlacement p = PlaceViews(w(), h(), port_.ScaledWidth(pictureWidth_), port_.ScaledHeight(pictureHeight_), bar);
  const int vw = p.viewWidth, vh = p.viewHeight;
  paintView_->resize(x(), y(), vw, vh);
  origView_->resize(x() + vw, y(), vw, vh);
  if (p.scrollbars) {
    vertical_->resize(x() + 2 * vw, y(), bar, vh);
    horizontal_->resize(x(), y() + vh, 2 * vw, bar);
    vertical_->show();
    horizontal_->show();
  } else {
    vertical_->hide();
    horizontal_->hide();
  }
  redraw();
  Apply();
}

void ScrollingViews::ScrollBy(int dx, int dy) {
  port_.scrollX += dx;
  port_.scrollY += dy;
  Apply();
}

void ScrollingViews::ZoomOut() {
  port_.ZoomAtCorner(port_.NextStep(-1));
  Layout();
}

void ScrollingViews::ZoomIn() {
  port_.ZoomAtCorner(port_.NextStep(1));
  Layout();
}

void ScrollingViews::ZoomAbout(int direction, int ex, int ey) {
  port_.ZoomAbout(port_.NextStep(direction), ex, ey);
  Layout();
}

void ScrollingViews::FitToWindow() {
  // The area without scrollbars: at the fitting zoom none is needed.
  port_.SetZoom(ViewPort::FitZoom(pictureWidth_, pictureHeight_, std::max(1, w() / 2), std::max(1, h())));
  port_.scrollX = port_.scrollY = 0;
  Layout();
}

void ScrollingViews::ActualSize() {
  port_.ZoomAtCorner({1, 1});
  Layout();
}

void ScrollingViews::Apply() {
  const int vw = paintView_->w(), vh = paintView_->h();
  port_.Clamp(pictureWidth_, pictureHeight_, vw, vh);
  // The bars count window pixels of the zoomed picture; a window's worth is the slider's size.
  vertical_->value(port_.scrollY, vh, 0, port_.ScaledHeight(pictureHeight_));
  vertical_->linesize(kWheelStep);
  horizontal_->value(port_.scrollX, vw, 0, port_.ScaledWidth(pictureWidth_));
  horizontal_->linesize(kWheelStep);
  paintView_->SetViewPort(port_);
  origView_->SetViewPort(port_);
}

void ScrollingViews::OnScroll(Fl_Widget* bar, void* data) {
  ScrollingViews* views = static_cast<ScrollingViews*>(data);
  const int value = static_cast<Fl_Scrollbar*>(bar)->value();
  if (bar == views->vertical_)
    views->port_.scrollY = value;
  else
    views->port_.scrollX = value;
  views->Apply();
}

int ScrollingViews::handle(int event) {
  if (event != FL_MOUSEWHEEL) return Fl_Group::handle(event);
  int dx = Fl::event_dx(), dy = Fl::event_dy();
  if (Fl::event_state(FL_CTRL)) {
    if (dy == 0) return 0;
    // The pointer in the view it is over (the two show the same part), kept inside it.
    const Fl_Widget* view = Fl::event_inside(origView_) ? static_cast<Fl_Widget*>(origView_) : paintView_;
    const int ex = std::clamp(Fl::event_x() - view->x(), 0, view->w() - 1);
    const int ey = std::clamp(Fl::event_y() - view->y(), 0, view->h() - 1);
    ZoomAbout(dy < 0 ? 1 : -1, ex, ey);
    return 1;
  }
  if (Fl::event_state(FL_SHIFT) && dx == 0) std::swap(dx, dy);
  if (dx == 0 && dy == 0) return 0;
  ScrollBy(dx * kWheelStep, dy * kWheelStep);
  return 1;
}
