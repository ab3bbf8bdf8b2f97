// PaintlyDialog: the "Paintly Dialog" window. A style (the PaintlyStyle table) loads a
// preset or, as "Customize", lets the user edit every row of the Paintly parameter table;
// "&Run" starts a run; "Save Preset..." and "Load Preset..." write and read the settings
// as a preset file. Number rows are laid out from the table (horizontal sliders in one
// column, vertical ones in a grid of three), so a new row needs no code here. A loaded
// preset shows as "Customize"; a refused one changes nothing and says why.
#pragma once

#include <string>

#include "app/ParamWidgets.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"

class Fl_Button;
class Fl_Choice;
class Fl_Window;
class PainterUI;

class PaintlyDialog {
 public:
  explicit PaintlyDialog(PainterUI& ui);
  PaintlyDialog(const PaintlyDialog&) = delete;
  PaintlyDialog& operator=(const PaintlyDialog&) = delete;

  void Show();
  void Hide();
  Fl_Window* window() const { return window_; }

  // The light sliders show `light` (the painting's, after an undo or redo), when it is on.
  void ShowLight(const LightSettings& light);
  void StyleChosen(int style);
  void RunCommand();
  void SavePresetCommand();
  void LoadPresetCommand();
  // True when done; otherwise the host has shown why.
  bool SavePreset(const std::string& path);
  bool LoadPreset(const std::string& path);

 private:
  void ShowStyle(PaintlyStyle style);

  PainterUI& ui_;
  ParamWidgets<PaintlyParams> widgets_;
  PaintlyStyle style_ = PaintlyStyle::Velmorant;
  Fl_Window* window_ = nullptr;
  Fl_Choice* styleChoice_ = nullptr;
  Fl_Button* runButton_ = nullptr;
  Fl_Button* loadButton_ = nullptr;
  Fl_Button* saveButton_ = nullptr;
};
