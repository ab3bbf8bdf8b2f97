#include "app/RunProgressBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/x.H>

#include <cstdio>

namespace {
constexpr int kW = 260, kH = 25, kButtonW = 70;
// Room the menu titles need at the menu bar's left.
constexpr int kMenuTitles = 300;

// The Cancel button's place on the screen.
struct ScreenRect {
  int x0, y0, x1, y1;
  bool Holds(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Bool IsPressIn(Display*, XEvent* event, XPointer data) {
  const ScreenRect* r = reinterpret_cast<const ScreenRect*>(data);
  return event->type == ButtonPress && event->xbutton.button == Button1 &&
         r->Holds(event->xbutton.x_root, event->xbutton.y_root);
}
}  // namespace

RunProgressBox::RunProgressBox() : Fl_Window(0, 0, kW, kH) {
  bar_ = new Fl_Progress(2, 3, kW - kButtonW - 6, kH - 6);
  bar_->minimum(0);
  bar_->maximum(1);
  bar_->selection_color(FL_BLUE);
  bar_->labelsize(12);
  cancel_ = new Fl_Button(kW - kButtonW - 2, 2, kButtonW, kH - 4, "Cancel");
  cancel_->tooltip("Stop the run here and keep what is painted (as Escape does)");
  end();
  box(FL_FLAT_BOX);
  hide();
}

void RunProgressBox::Start(int windowW, int windowH, int menuBarH) {
  // Sized anew each time: resizing the main window may have scaled the hidden box.
  if (windowW - kW >= kMenuTitles)
    resize(windowW - kW, (menuBarH - kH) / 2, kW, kH);
  else
    resize(0, windowH - kH, kW, kH);
  bar_->resize(2, 3, kW - kButtonW - 6, kH - 6);
  cancel_->resize(kW - kButtonW - 2, 2, kButtonW, kH - 4);
  label_ = "Starting";
  bar_->value(0);
  bar_->label(label_.c_str());
  show();  // drawn by the Update that follows; a whole Fl::flush here would redraw the busy view
}

void RunProgressBox::Update(const RunProgress& p) {
  char text[64];
  if (p.layers > 1)
    std::snprintf(text, sizeof text, "Layer %d of %d  %.0f%%", p.layer + 1, p.layers, 100 * p.fraction);
  else
    std::snprintf(text, sizeof text, "%.0f%%", 100 * p.fraction);
  ShowLabel(text, p.fraction);
}

void RunProgressBox::UpdateFrames(long framesDone, long frames, double fraction) {
  char text[64];
  if (frames > 0)
    std::snprintf(text, sizeof text, "Frame %ld of %ld", framesDone, frames);
  else
    std::snprintf(text, sizeof text, "Frame %ld", framesDone);
  ShowLabel(text, fraction);
}

void RunProgressBox::ShowLabel(const char* text, double fraction) {
  label_ = text;
  bar_->label(label_.c_str());
  bar_->value(static_cast<float>(fraction));
  // Drawn now: the event loop is not turning while the run works.
  damage(FL_DAMAGE_ALL);
  flush();
  if (fl_display) XFlush(fl_display);
}

void RunProgressBox::Stop() { hide(); }

bool RunProgressBox::CancelPressed() {
  if (!shown() || !visible() || !fl_display) return false;
  const ScreenRect button{x_root() + cancel_->x(), y_root() + cancel_->y(), x_root() + cancel_->x() + cancel_->w(),
                          y_root() + cancel_->y() + cancel_->h()};
  // A press waiting in the queue (taken out, nothing else is), or the button held down
  // now: whichever window the server gave the press to while the program was busy.
  XEvent event;
  if (XCheckIfEvent(fl_display, &event, IsPressIn, reinterpret_cast<XPointer>(const_cast<ScreenRect*>(&button))))
    return true;
  Window root, child;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  return XQueryPointer(fl_display, DefaultRootWindow(fl_display), &root, &child, &rootX, &rootY, &winX, &winY,
                       &mask) &&
         (mask & Button1Mask) && button.Holds(rootX, rootY);
}
