#include "app/BrushDialog.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/PainterUI.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
BrushDialog& Dialog(void* data) { return *static_cast<BrushDialog*>(data); }
void OnBrush(Fl_Widget* w, void* d) {
  Dialog(d).BrushChosen(static_cast<int>(static_cast<Fl_Choice*>(w)->mvalue()->argument()));
}
void OnPaint(Fl_Widget*, void* d) { Dialog(d).AutoPaintCommand(); }
void OnDoIt(Fl_Widget*, void* d) { Dialog(d).DoItCommand(); }

bool LineBrushOnly(const ParamInfo& row) { return row.Has(kParamLineBrushOnly); }
}  // namespace

BrushDialog::BrushDialog(PainterUI& ui) : ui_(ui), widgets_(BrushParamTable(), ui.brush) {
  window_ = new Fl_Window(440, 300, "Brush Dialog");

  brushChoice_ = new Fl_Choice(50, 10, 150, 25, "&Brush");
  SetKindMenu(brushChoice_, kBrushKinds);
  ShowKind(brushChoice_, kBrushKinds, static_cast<int>(ui_.Brushes().CurrentKind()));
  brushChoice_->callback(OnBrush, this);
  brushChoice_->tooltip(kBrushKinds.tooltip());

  widgets_.Place("another-gradient", 240, 10, 150, 25);
  widgets_.Place("edge-clipping", 10, 45, 130, 25);
  widgets_.Place("stroke-direction", 265, 45, 165, 25);
  widgets_.Place("size", 10, 80, 300, 20);
  widgets_.Place("line-width", 10, 110, 300, 20);
  widgets_.Place("line-angle", 10, 140, 300, 20);
  widgets_.Place("brush-alpha", 10, 170, 300, 20);

  Fl_Group* autoPaint = new Fl_Group(10, 200, 420, 60);
  autoPaint->box(FL_THIN_UP_FRAME);
  widgets_.Place("spacing", 20, 220, 140, 20);
  widgets_.Place("size-rand", 220, 205, 110, 22);
  widgets_.Place("color-rand", 220, 232, 110, 22);
  paintButton_ = new Fl_Button(345, 220, 60, 20, "&Paint");
  paintButton_->callback(OnPaint, this);
  paintButton_->tooltip("Paint the whole canvas with the brush on a grid");
  autoPaint->end();

  Fl_Group* edges = new Fl_Group(10, 265, 420, 30);
  edges->box(FL_THIN_UP_FRAME);
  widgets_.Place("edge-threshold", 20, 270, 200, 20);
  doItButton_ = new Fl_Button(345, 270, 60, 20, "&Do it");
  doItButton_->callback(OnDoIt, this);
  doItButton_->tooltip("Make the edge image again with this threshold, and show it");
  edges->end();

  window_->end();
  const std::string unplaced = widgets_.Unplaced();
  if (!unplaced.empty()) {
    std::fprintf(stderr, "Brush Dialog: no place for %s\n", unplaced.c_str());
    std::abort();
  }
  widgets_.OnChange([this](const Param<BrushSettings>& row, Fl_Widget* widget) { Changed(row, widget); });
  widgets_.SetActive(IsLineBrush(ui_.Brushes().CurrentKind()), LineBrushOnly);
}

void BrushDialog::Show() { window_->show(); }
void BrushDialog::Hide() { window_->hide(); }

void BrushDialog::Changed(const Param<BrushSettings>& row, Fl_Widget* widget) {
  // Only an another image has a gradient to follow: without one the button springs back.
  if (std::string(row.name) == "another-gradient" && !ui_.document().anotherLoaded) {
    ui_.brush.anotherGradient = 0;
    static_cast<Fl_Light_Button*>(widget)->value(0);
  }
}

void BrushDialog::SetSize(int n) {
  ui_.brush.size = n;
  if (n <= BrushParamTable()["size"].hi) widgets_.ShowValue("size");
}

void BrushDialog::SetDirection(float x, float y) {
  ui_.brush.SetDirection(x, y);
  widgets_.ShowValue("line-angle");
}

void BrushDialog::BrushChosen(int kind) {
  const BrushKind chosen = static_cast<BrushKind>(kind);
  widgets_.SetActive(IsLineBrush(chosen), LineBrushOnly);
  ui_.Brushes().Select(chosen);
}

void BrushDialog::AutoPaintCommand() {
  window_->hide();
  if (!ui_.document().HasPicture()) {
    ui_.Alert("There is nothing to paint yet: load a picture with \"Load Image...\" first.");
    return;
  }
  ui_.paintView->Refresh();
  ui_.origView->Refresh();
  ui_.paintView->StartAutoPaint();
}

void BrushDialog::DoItCommand() {
  ui_.document().RecomputeEdges(ui_.brush.edgeThreshold);
  ui_.ShowPicture(1);
}
