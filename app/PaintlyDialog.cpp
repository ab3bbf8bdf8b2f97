// The "Paintly Dialog": a style preset or custom parameters, the stroke kind, and "&Run".
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>

#include <cstdint>
#include <cstdio>

#include "app/DialogSlider.h"
#include "app/PainterUI.h"
#include "app/MenuItemData.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
PainterUI* Ui(void* data) { return static_cast<PainterUI*>(data); }
PaintlySettings& P(void* data) { return Ui(data)->paintly; }
int ChosenValue(Fl_Widget* w) {
  return static_cast<int>(reinterpret_cast<intptr_t>(static_cast<Fl_Choice*>(w)->mvalue()->user_data()));
}
double V(Fl_Widget* w) { return static_cast<Fl_Value_Slider*>(w)->value(); }
float F(Fl_Widget* w) { return static_cast<float>(V(w)); }
int I(Fl_Widget* w) { return static_cast<int>(V(w)); }

void OnStyle(Fl_Widget* w, void* ui) { Ui(ui)->StyleChosen(ChosenValue(w)); }
void OnStroke(Fl_Widget* w, void* ui) { P(ui).strokeType = ChosenValue(w); }
void OnRun(Fl_Widget*, void* ui) { Ui(ui)->RunCommand(); }
void OnThreshold(Fl_Widget* w, void* ui) { P(ui).threshold = F(w); }
void OnCurvature(Fl_Widget* w, void* ui) { P(ui).curvature = F(w); }
void OnBlur(Fl_Widget* w, void* ui) { P(ui).blurFactor = F(w); }
void OnGridSize(Fl_Widget* w, void* ui) { P(ui).gridSize = F(w); }
void OnMinStrokeLength(Fl_Widget* w, void* ui) { P(ui).minStrokeLength = I(w); }
void OnMaxStrokeLength(Fl_Widget* w, void* ui) { P(ui).maxStrokeLength = I(w); }
void OnOpacity(Fl_Widget* w, void* ui) { P(ui).opacity = F(w); }
void OnLayers(Fl_Widget* w, void* ui) { P(ui).layerCount = I(w); }
void OnR0Level(Fl_Widget* w, void* ui) { P(ui).SetR0Level(I(w)); }
void OnJitterR(Fl_Widget* w, void* ui) { P(ui).jitterR = F(w); }
void OnJitterG(Fl_Widget* w, void* ui) { P(ui).jitterG = F(w); }
void OnJitterB(Fl_Widget* w, void* ui) { P(ui).jitterB = F(w); }
void OnJitterH(Fl_Widget* w, void* ui) { P(ui).jitterH = F(w); }
void OnJitterS(Fl_Widget* w, void* ui) { P(ui).jitterS = F(w); }
void OnJitterV(Fl_Widget* w, void* ui) { P(ui).jitterV = F(w); }

Fl_Menu_Item kStyleItems[] = {
    {"Velmorant", FL_ALT + 'v', nullptr, ItemData(0), 0, 0, 0, 0, 0},
    {"Expressionist", FL_ALT + 'e', nullptr, ItemData(1), 0, 0, 0, 0, 0},
    {"Color Wash", FL_ALT + 'w', nullptr, ItemData(2), 0, 0, 0, 0, 0},
    {"Pointillist", FL_ALT + 'p', nullptr, ItemData(3), 0, 0, 0, 0, 0},
    {"Customize", FL_ALT + 'c', nullptr, ItemData(4), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

Fl_Menu_Item kStrokeItems[] = {
    {"Curve Brush", FL_ALT + 'r', nullptr, ItemData(0), 0, 0, 0, 0, 0},
    {"BSpline Brush", FL_ALT + 'b', nullptr, ItemData(1), 0, 0, 0, 0, 0},
    {"Circle Brush", FL_ALT + 'c', nullptr, ItemData(2), 0, 0, 0, 0, 0},
    {"Clip Line Brush", FL_ALT + 'p', nullptr, ItemData(3), 0, 0, 0, 0, 0},
    {"Line Brush", FL_ALT + 'l', nullptr, ItemData(4), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};
}  // namespace

void PainterUI::BuildPaintlyDialog() {
  paintlyDialog = new Fl_Window(400, 270, "Paintly Dialog");

  styleChoice = new Fl_Choice(50, 10, 120, 20, "&Style");
  styleChoice->menu(kStyleItems);
  styleChoice->value(paintly.paintlyStyle);
  styleChoice->callback(OnStyle, this);

  strokeChoice = new Fl_Choice(220, 10, 110, 20, "S&troke");
  strokeChoice->menu(kStrokeItems);
  strokeChoice->callback(OnStroke, this);

  runButton = new Fl_Button(340, 10, 40, 20, "&Run");
  runButton->callback(OnRun, this);

  Fl_Group* params = new Fl_Group(10, 35, 380, 230);
  params->box(FL_THIN_UP_FRAME);
  thresholdSlider = DialogSlider(20, 40, 200, 20, "Threshold", 0, 250, 1, OnThreshold, this);
  curvatureSlider = DialogSlider(20, 65, 200, 20, "Curvature", 0, 1, 0.01, OnCurvature, this);
  blurSlider = DialogSlider(20, 90, 200, 20, "Blur", 0, 1, 0.01, OnBlur, this);
  gridSizeSlider = DialogSlider(20, 115, 200, 20, "Grid Size", 0, 1, 0.01, OnGridSize, this);
  minStrokeLengthSlider = DialogSlider(20, 140, 200, 20, "MinStrokeL", 0, 30, 1, OnMinStrokeLength, this);
  maxStrokeLengthSlider = DialogSlider(20, 165, 200, 20, "MaxStrokeL", 0, 30, 1, OnMaxStrokeLength, this);
  opacitySlider = DialogSlider(20, 190, 200, 20, "Alpha", 0, 1, 0.01, OnOpacity, this);
  layersSlider = DialogSlider(20, 215, 200, 20, "Layers", 1, 5, 1, OnLayers, this);
  r0LevelSlider = DialogSlider(20, 240, 200, 20, "R0 Level", 0, 5, 1, OnR0Level, this);
  jitterRSlider = DialogSlider(300, 40, 25, 85, "Jr", 0, 1, 0.01, OnJitterR, this);
  jitterGSlider = DialogSlider(330, 40, 25, 85, "Jg", 0, 1, 0.01, OnJitterG, this);
  jitterBSlider = DialogSlider(360, 40, 25, 85, "Jb", 0, 1, 0.01, OnJitterB, this);
  jitterHSlider = DialogSlider(300, 150, 25, 85, "Jh", 0, 1, 0.01, OnJitterH, this);
  jitterSSlider = DialogSlider(330, 150, 25, 85, "Js", 0, 1, 0.01, OnJitterS, this);
  jitterVSlider = DialogSlider(360, 150, 25, 85, "Jv", 0, 1, 0.01, OnJitterV, this);
  params->end();

  paintlyDialog->end();
  UpdatePaintlyWidgets();
  SetPaintlyWidgetsActive(paintly.paintlyStyle == kStyleCustomize);
}

void PainterUI::StyleChosen(int style) {
  paintly.paintlyStyle = style;
  paintly.ApplyStyle(style);
  UpdatePaintlyWidgets();
  SetPaintlyWidgetsActive(paintly.paintlyStyle == kStyleCustomize);
}

void PainterUI::UpdatePaintlyWidgets() {
  const PaintlySettings& p = paintly;
  thresholdSlider->value(static_cast<int>(p.threshold));
  curvatureSlider->value(p.curvature);
  blurSlider->value(p.blurFactor);
  gridSizeSlider->value(p.gridSize);
  opacitySlider->value(p.opacity);
  minStrokeLengthSlider->value(p.minStrokeLength);
  maxStrokeLengthSlider->value(p.maxStrokeLength);
  layersSlider->value(p.layerCount);
  r0LevelSlider->value(p.r0Level);
  jitterRSlider->value(p.jitterR);
  jitterGSlider->value(p.jitterG);
  jitterBSlider->value(p.jitterB);
  jitterHSlider->value(p.jitterH);
  jitterSSlider->value(p.jitterS);
  jitterVSlider->value(p.jitterV);
  // Show the stroke kind that will really be painted, not the first item.
  strokeChoice->value(p.strokeType);
}

void PainterUI::SetPaintlyWidgetsActive(bool on) {
  Fl_Widget* widgets[] = {strokeChoice,          thresholdSlider, curvatureSlider, blurSlider,
                          gridSizeSlider,        minStrokeLengthSlider, maxStrokeLengthSlider, opacitySlider,
                          layersSlider,          r0LevelSlider,   jitterRSlider,   jitterGSlider,
                          jitterBSlider,         jitterHSlider,   jitterSSlider,   jitterVSlider};
  for (Fl_Widget* w : widgets) {
    if (on)
      w->activate();
    else
      w->deactivate();
  }
}

void PainterUI::RunCommand() {
  paintlyDialog->hide();
  paintView->Refresh();
  origView->Refresh();
  paintly.PrepareForRun();
  if (document->HasPicture()) {
    paintView->StartPaintly();
  } else {
    std::printf("Can't run zelkin on null image.\n");
    std::fflush(stdout);
  }
}
