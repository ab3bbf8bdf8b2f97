// The "Brush Dialog": which brush paints and how, the automatic pass and the edge image.
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <cstdint>

#include "app/DialogSlider.h"
#include "app/PainterUI.h"
#include "app/MenuItemData.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
PainterUI* Ui(void* data) { return static_cast<PainterUI*>(data); }
int ChosenValue(Fl_Widget* w) {
  return static_cast<int>(reinterpret_cast<intptr_t>(static_cast<Fl_Choice*>(w)->mvalue()->user_data()));
}
double SliderValue(Fl_Widget* w) { return static_cast<Fl_Value_Slider*>(w)->value(); }
int ButtonOn(Fl_Widget* w) { return static_cast<Fl_Light_Button*>(w)->value() ? 1 : 0; }

void OnBrushType(Fl_Widget* w, void* ui) { Ui(ui)->BrushTypeChosen(ChosenValue(w)); }
void OnAnotherGradient(Fl_Widget*, void* ui) { Ui(ui)->AnotherGradientToggled(); }
// The toggles follow their buttons, so field and button cannot drift apart.
void OnEdgeClipping(Fl_Widget* w, void* ui) { Ui(ui)->brush.edgeClipping = ButtonOn(w); }
void OnSizeRand(Fl_Widget* w, void* ui) { Ui(ui)->brush.sizeRandom = ButtonOn(w); }
void OnColorRand(Fl_Widget* w, void* ui) { Ui(ui)->brush.colorRandom = ButtonOn(w); }
void OnStrokeDirection(Fl_Widget* w, void* ui) { Ui(ui)->brush.strokeDirection = ChosenValue(w); }
void OnSize(Fl_Widget* w, void* ui) { Ui(ui)->brush.size = static_cast<int>(SliderValue(w)); }
void OnLineWidth(Fl_Widget* w, void* ui) { Ui(ui)->brush.lineWidth = static_cast<int>(SliderValue(w)); }
void OnLineAngle(Fl_Widget* w, void* ui) { Ui(ui)->LineAngleMoved(SliderValue(w)); }
void OnAlpha(Fl_Widget* w, void* ui) { Ui(ui)->brush.alpha = static_cast<float>(SliderValue(w)); }
void OnSpacing(Fl_Widget* w, void* ui) {
  BrushSettings& b = Ui(ui)->brush;
  b.spacingY = static_cast<float>(SliderValue(w));
  b.spacingX = b.spacingY;
}
void OnEdgeThreshold(Fl_Widget* w, void* ui) { Ui(ui)->brush.edgeThreshold = static_cast<float>(SliderValue(w)); }
void OnPaint(Fl_Widget*, void* ui) { Ui(ui)->AutoPaintCommand(); }
void OnDoIt(Fl_Widget*, void* ui) { Ui(ui)->DoItCommand(); }

Fl_Menu_Item kBrushItems[] = {
    {"Points", FL_ALT + 'p', nullptr, ItemData(0), 0, 0, 0, 0, 0},
    {"Lines", FL_ALT + 'l', nullptr, ItemData(1), 0, 0, 0, 0, 0},
    {"Circles", FL_ALT + 'c', nullptr, ItemData(2), 0, 0, 0, 0, 0},
    {"Scattered Points", FL_ALT + 'q', nullptr, ItemData(3), 0, 0, 0, 0, 0},
    {"Scattered Lines", FL_ALT + 'm', nullptr, ItemData(4), 0, 0, 0, 0, 0},
    {"Scattered Circles", FL_ALT + 'd', nullptr, ItemData(5), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

Fl_Menu_Item kDirectionItems[] = {
    {"Slider/Right Mouse", FL_ALT + 's', nullptr, ItemData(0), 0, 0, 0, 0, 0},
    {"Gradient", FL_ALT + 'g', nullptr, ItemData(1), 0, 0, 0, 0, 0},
    {"Brush Direction", FL_ALT + 'b', nullptr, ItemData(2), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

Fl_Value_Slider* Slider(int x, int y, int w, int h, const char* label, double lo, double hi, double step,
                        double value, Fl_Callback* cb, PainterUI* ui) {
  Fl_Value_Slider* s = DialogSlider(x, y, w, h, label, lo, hi, step, cb, ui);
  s->value(value);
  return s;
}

Fl_Light_Button* Toggle(int x, int y, int w, int h, const char* label, int on, Fl_Callback* cb, PainterUI* ui) {
  Fl_Light_Button* b = new Fl_Light_Button(x, y, w, h, label);
  b->value(on);
  b->callback(cb, ui);
  return b;
}
}  // namespace

void PainterUI::BuildBrushDialog() {
  brushDialog = new Fl_Window(400, 300, "Brush Dialog");

  brushTypeChoice = new Fl_Choice(50, 10, 150, 25, "&Brush");
  brushTypeChoice->menu(kBrushItems);
  brushTypeChoice->callback(OnBrushType, this);

  anotherGradientButton = Toggle(240, 10, 150, 25, "&Another Gradient", brush.anotherGradient, OnAnotherGradient, this);
  edgeClippingButton = Toggle(10, 45, 120, 25, "&Edge Clipping", brush.edgeClipping, OnEdgeClipping, this);

  strokeDirectionChoice = new Fl_Choice(240, 45, 140, 25, "&Stroke Direction");
  strokeDirectionChoice->menu(kDirectionItems);
  strokeDirectionChoice->value(brush.strokeDirection);
  strokeDirectionChoice->callback(OnStrokeDirection, this);

  sizeSlider = Slider(10, 80, 300, 20, "Size", 1, 40, 1, brush.size, OnSize, this);
  lineWidthSlider = Slider(10, 110, 300, 20, "Line Width", 1, 40, 1, brush.lineWidth, OnLineWidth, this);
  lineAngleSlider = Slider(10, 140, 300, 20, "Line Angle", 0, 359, 1, brush.lineAngle, OnLineAngle, this);
  alphaSlider = Slider(10, 170, 300, 20, "Alpha", 0, 1, 0.01, brush.alpha, OnAlpha, this);

  Fl_Group* autoPaint = new Fl_Group(10, 200, 380, 60);
  autoPaint->box(FL_THIN_UP_FRAME);
  spacingSlider = Slider(20, 220, 140, 20, "Spacing", 1, 16, 1, static_cast<int>(brush.spacingX), OnSpacing, this);
  sizeRandButton = Toggle(220, 205, 100, 22, "&Size Rand.", brush.sizeRandom, OnSizeRand, this);
  colorRandButton = Toggle(220, 232, 100, 22, "&Color Rand.", brush.colorRandom, OnColorRand, this);
  paintButton = new Fl_Button(330, 220, 50, 20, "&Paint");
  paintButton->callback(OnPaint, this);
  autoPaint->end();

  Fl_Group* edges = new Fl_Group(10, 265, 380, 30);
  edges->box(FL_THIN_UP_FRAME);
  edgeThresholdSlider = Slider(20, 270, 200, 20, "Edge Threshold", 0, 500, 1, static_cast<int>(brush.edgeThreshold),
                               OnEdgeThreshold, this);
  doItButton = new Fl_Button(330, 270, 50, 20, "&Do it");
  doItButton->callback(OnDoIt, this);
  edges->end();

  brushDialog->end();
  SetLineBrushWidgetsActive(false);
}

void PainterUI::SetLineBrushWidgetsActive(bool on) {
  Fl_Widget* lineWidgets[] = {strokeDirectionChoice, lineWidthSlider, lineAngleSlider, anotherGradientButton,
                              edgeClippingButton};
  for (Fl_Widget* w : lineWidgets) {
    if (on)
      w->activate();
    else
      w->deactivate();
  }
}

void PainterUI::BrushTypeChosen(int index) {
  const bool lines = index == 1 || index == 4;
  SetLineBrushWidgetsActive(lines);
  brush.lineBrushSelected = lines ? 1 : 0;
  document->SetCurrentBrush(index);
}

void PainterUI::AnotherGradientToggled() {
  // Only an another image has a gradient to follow: without one the button springs back.
  brush.anotherGradient = brush.anotherGradient ? 0 : document->anotherLoaded;
  anotherGradientButton->value(brush.anotherGradient);
}

void PainterUI::LineAngleMoved(double degrees) { brush.SetLineAngle(degrees); }

void PainterUI::AutoPaintCommand() {
  brushDialog->hide();
  paintView->Refresh();
  origView->Refresh();
  paintView->StartAutoPaint();
}

void PainterUI::DoItCommand() {
  document->RecomputeEdges();
  origView->showType = 1;
  origView->Refresh();
}
