#include "app/MainWindow.h"

#include <FL/Fl.H>

int MainWindow::handle(int event) {
  switch (event) {
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
      // The window takes the drag itself, so the paste that follows the drop comes here
      // and not to one of the views.
      Fl::belowmouse(this);
      dropping_ = event == FL_DND_RELEASE || dropping_;
      return 1;
    case FL_DND_LEAVE:
      dropping_ = false;
      return 1;
    case FL_PASTE:
      if (!dropping_) break;
      dropping_ = false;
      if (onDrop) onDrop(Fl::event_text() ? std::string(Fl::event_text(), Fl::event_length()) : std::string());
      return 1;
    default:
      break;
  }
  return Fl_Window::handle(event);
}
