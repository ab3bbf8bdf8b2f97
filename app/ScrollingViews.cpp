#include "app/ScrollingViews.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>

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

void ScrollingViews::Fit(const ViewLayout& layout, int pictureWidth, int pictureHeight) {
  pictureWidth_ = pictureWidth;
  pictureHeight_ = pictureHeight;
  const int vw = layout.viewWidth, vh = layout.viewHeight, bar = Fl::scrollbar_size();
  paintView_->resize(x(), y(), vw, vh);
  origView_->resize(x() + vw, y(), vw, vh);
  if (layout.scrollbars) {
    vertical_->resize(x() + 2 * vw, y(), bar, vh);
    horizontal_->resize(x(), y() + vh, 2 * vw, bar);
    vertical_->show();
    horizontal_->show();
  } else {
    vertical_->hide();
    horizontal_->hide();
  }
  port_ = ViewPort();
  Apply();
}

void ScrollingViews::ScrollBy(int dx, int dy) {
  port_.left += dx;
  port_.top += dy;
  Apply();
}

void ScrollingViews::SetZoom(int zoom) {
  port_.zoom = zoom;
  Apply();
}

void ScrollingViews::ZoomOut() { SetZoom(port_.zoom * 2); }

void ScrollingViews::ZoomIn() { SetZoom(port_.zoom / 2); }

void ScrollingViews::Apply() {
  const int vw = paintView_->w(), vh = paintView_->h();
  port_.Clamp(pictureWidth_, pictureHeight_, vw, vh);
  // The bars count picture pixels; a window's worth of them is the slider's size.
  vertical_->value(port_.top, vh * port_.zoom, 0, pictureHeight_);
  vertical_->linesize(kWheelStep * port_.zoom);
  horizontal_->value(port_.left, vw * port_.zoom, 0, pictureWidth_);
  horizontal_->linesize(kWheelStep * port_.zoom);
  paintView_->SetViewPort(port_);
  origView_->SetViewPort(port_);
}

void ScrollingViews::resize(int x, int y, int w, int h) {
  Fl_Group::resize(x, y, w, h);
  Apply();
}

void ScrollingViews::OnScroll(Fl_Widget* bar, void* data) {
  ScrollingViews* views = static_cast<ScrollingViews*>(data);
  const int value = static_cast<Fl_Scrollbar*>(bar)->value();
  if (bar == views->vertical_)
    views->port_.top = value;
  else
    views->port_.left = value;
  views->Apply();
}

int ScrollingViews::handle(int event) {
  if (event != FL_MOUSEWHEEL) return Fl_Group::handle(event);
  int dx = Fl::event_dx(), dy = Fl::event_dy();
  if (Fl::event_state(FL_SHIFT) && dx == 0) std::swap(dx, dy);
  if (dx == 0 && dy == 0) return 0;
  const int step = kWheelStep * port_.zoom;
  ScrollBy(dx * step, dy * step);
  return 1;
}
