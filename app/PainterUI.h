// PainterUI: the main window with its menus, the "Brush Dialog" and the "Paintly Dialog".
// Owns the brush and Paintly parameters that the widgets edit and that the document,
// the brushes and the canvas read. Builds every window hidden; Show() shows the main
// window. As the document's host it shows alerts and fits the windows to a new picture.
// Closing the main window, like "&Quit", hides every window so the event loop returns.
#pragma once

#include <string>

#include "brushes/BrushSettings.h"
#include "document/PaintDocument.h"
#include "paintly/PaintlySettings.h"

class Fl_Button;
class Fl_Choice;
class Fl_Light_Button;
class Fl_Menu_Bar;
class Fl_Value_Slider;
class Fl_Widget;
class Fl_Window;
class OrigView;
class PaintView;

class PainterUI : public DocumentHost {
 public:
  PainterUI();
  PainterUI(const PainterUI&) = delete;
  PainterUI& operator=(const PainterUI&) = delete;

  void Show();
  void SetDocument(PaintDocument* doc);
  PaintDocument* GetDocument() const { return document; }

  // The right-button line: the size moves the "Size" slider only within its range.
  void SetSize(int n);
  void SetDirection(float x, float y);

  // DocumentHost
  void Alert(const std::string& message) override;
  void PictureLoaded(int w, int h) override;

  // Menu commands (MainMenu.cpp).
  void LoadImageCommand();
  void SaveImageCommand();
  void ShowBrushDialog();
  void ShowPaintlyDialog();
  void LoadEdgeImageCommand();
  void LoadAnotherImageCommand();
  void Quit();
  void ShowPicture(int showType);
  void SetBufferMode(int mode);
  void About();

  // Brush dialog commands (BrushDialog.cpp).
  void BrushTypeChosen(int index);
  void AnotherGradientToggled();
  void LineAngleMoved(double degrees);
  void AutoPaintCommand();
  void DoItCommand();

  // Paintly dialog commands (PaintlyDialog.cpp).
  void StyleChosen(int style);
  void UpdatePaintlyWidgets();
  void SetPaintlyWidgetsActive(bool on);
  void RunCommand();

  Fl_Window* mainWindow = nullptr;
  Fl_Menu_Bar* menuBar = nullptr;
  PaintView* paintView = nullptr;
  OrigView* origView = nullptr;

  Fl_Window* brushDialog = nullptr;
  Fl_Choice* brushTypeChoice = nullptr;
  Fl_Choice* strokeDirectionChoice = nullptr;
  Fl_Value_Slider* sizeSlider = nullptr;
  Fl_Value_Slider* lineWidthSlider = nullptr;
  Fl_Value_Slider* lineAngleSlider = nullptr;
  Fl_Value_Slider* alphaSlider = nullptr;
  Fl_Value_Slider* spacingSlider = nullptr;
  Fl_Value_Slider* edgeThresholdSlider = nullptr;
  Fl_Light_Button* anotherGradientButton = nullptr;
  Fl_Light_Button* edgeClippingButton = nullptr;
  Fl_Light_Button* sizeRandButton = nullptr;
  Fl_Light_Button* colorRandButton = nullptr;
  Fl_Button* paintButton = nullptr;
  Fl_Button* doItButton = nullptr;
  BrushSettings brush;

  Fl_Window* paintlyDialog = nullptr;
  Fl_Choice* styleChoice = nullptr;
  Fl_Choice* strokeChoice = nullptr;
  Fl_Button* runButton = nullptr;
  Fl_Value_Slider* thresholdSlider = nullptr;
  Fl_Value_Slider* curvatureSlider = nullptr;
  Fl_Value_Slider* blurSlider = nullptr;
  Fl_Value_Slider* gridSizeSlider = nullptr;
  Fl_Value_Slider* minStrokeLengthSlider = nullptr;
  Fl_Value_Slider* maxStrokeLengthSlider = nullptr;
  Fl_Value_Slider* opacitySlider = nullptr;
  Fl_Value_Slider* layersSlider = nullptr;
  Fl_Value_Slider* r0LevelSlider = nullptr;
  Fl_Value_Slider* jitterRSlider = nullptr;
  Fl_Value_Slider* jitterGSlider = nullptr;
  Fl_Value_Slider* jitterBSlider = nullptr;
  Fl_Value_Slider* jitterHSlider = nullptr;
  Fl_Value_Slider* jitterSSlider = nullptr;
  Fl_Value_Slider* jitterVSlider = nullptr;
  PaintlySettings paintly;

  int bufferMode = 0;  // 0 "&Faster": show the result at the end; 1 "&Safer": watch it grow
  PaintDocument* document = nullptr;

 private:
  void BuildMainWindow();
  void BuildBrushDialog();
  void SetLineBrushWidgetsActive(bool on);
  void BuildPaintlyDialog();
};
