// BrushDialog: the "Brush Dialog" window. Which brush paints (the BrushKind table) and
// how (every row of the brush parameter table, each placed once), "&Paint" for the
// automatic pass and "&Do it" for the edge image. The widgets write the shared brush
// settings; the line-brush widgets are active only while a line brush is chosen.
#pragma once

#include "app/ParamWidgets.h"
#include "brushes/BrushSettings.h"

class Fl_Button;
class Fl_Choice;
class Fl_Window;
class PainterUI;

class BrushDialog {
 public:
  explicit BrushDialog(PainterUI& ui);
  BrushDialog(const BrushDialog&) = delete;
  BrushDialog& operator=(const BrushDialog&) = delete;

  void Show();
  void Hide();
  Fl_Window* window() const { return window_; }

  // The right-button line: size and direction, shown by the sliders within their range.
  void SetSize(int n);
  void SetDirection(float x, float y);

  void BrushChosen(int kind);
  void AutoPaintCommand();
  void DoItCommand();

 private:
  void Changed(const Param<BrushSettings>& row, Fl_Widget* widget);

  PainterUI& ui_;
  ParamWidgets<BrushSettings> widgets_;
  Fl_Window* window_ = nullptr;
  Fl_Choice* brushChoice_ = nullptr;
  Fl_Button* paintButton_ = nullptr;
  Fl_Button* doItButton_ = nullptr;
};
