// MainWindow: the main window, which also takes files dropped on it (drag and drop from
// a file manager). It accepts every drag over it and hands the dropped text (a URI list)
// to `onDrop`; everything else goes on as in any window.
#pragma once

#include <FL/Fl_Window.H>

#include <functional>
#include <string>

class MainWindow : public Fl_Window {
 public:
  MainWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {}

  std::function<void(const std::string& text)> onDrop;

  int handle(int event) override;

 private:
  bool dropping_ = false;
};
