/*
 * Builds the brush window and turns its commands into calls on the document and the views. The
 * constructor measures the labels, derives column positions from them, then places the parameter
 * rows by name and adds the brush choice and two buttons. Toolkit callbacks get the dialog as
 * their data pointer and forward to its public methods. The parameter widgets are bound to the
 * shared settings in ui.brush, so code that changes a setting directly must also ask for its
 * widget to be shown again.
 */
#include "app/BrushDialog.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/DialogSlider.h"
#include "app/LabelWidth.h"
#include "app/PainterUI.h"
#include "brushes/BrushKind.h"
#include "brushes/DirectionMode.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
BrushDialog& Dialog(void* data) { return *static_cast<BrushDialog*>(data); }
void OnBrush(Fl_Widget* w, void* d) {
  // The kind is read from the menu item's argument, not from its position in the menu.
  Dialog(d).BrushChosen(static_cast<int>(static_cast<Fl_Choice*>(w)->mvalue()->argument()));
}
void OnPaint(Fl_Widget*, void* d) { Dialog(d).AutoPaintCommand(); }
void OnDoIt(Fl_Widget*, void* d) { Dialog(d).DoItCommand(); }

bool LineBrushOnly(const ParamInfo& row) { return row.Has(kParamLineBrushOnly); }
}  // namespace

BrushDialog::BrushDialog(PainterUI& ui) : ui_(ui), widgets_(BrushParamTable(), ui.brush) {
  // Rows sized to their texts at the user's font size, so nothing overlaps with a larger font.
  const auto labelOf = [](const char* name) { return LabelWidth(BrushParamTable().Find(name)->label); };
  const auto sliderLabelOf = [](const char* name) { return SliderLabelWidth(BrushParamTable().Find(name)->label); };
  // Slider labels sit to the right: x 10, width 300, a gap of 3, then the widest label of the
  // four.
  const int wideSliderEnd = 10 + 300 + 3 +
                            std::max({sliderLabelOf("size"), sliderLabelOf("line-width"), sliderLabelOf("line-angle"),
                                      sliderLabelOf("brush-alpha")});
  // At the default size this is the dialog's usual layout.
  const int brushX = std::max(50, LabelWidth("&Brush") + 4);
  const int brushW = std::max(150, WidestLabel(kBrushKinds) + 30);
  const int anotherX = std::max(240, brushX + brushW + 10);
  const int anotherW = std::max(150, labelOf("another-gradient") + 30);
  const int clipW = std::max(130, labelOf("edge-clipping") + 30);
  // This choice's label is drawn to its left, so the column starts after the clipping button plus
  // the label's width.
  const int directionX = std::max(265, 10 + clipW + LabelWidth("&Stroke Direction") + 4);
  const int directionW = std::max(165, WidestLabel(kDirectionModes) + 30);
  const int toggleW = std::max(110, std::max(labelOf("size-rand"), labelOf("color-rand")) + 24);
  const int toggleX = std::max(220, 20 + 140 + 3 + sliderLabelOf("spacing") + 4);
  // One column serves both buttons, so it must clear the toggles and the threshold slider's label.
  // With the toggles at their minimum, 220 + 110 + 10 = 340 and the 345 holds; a threshold label
  // over 112 pixels pushes it right.
  const int buttonX = std::max({345, toggleX + toggleW + 10, 20 + 200 + 3 + sliderLabelOf("edge-threshold") + 10});
  const int buttonW = std::max(60, WidestLabel({"&Paint", "&Do it"}) + 16);
  // Beside the "Alpha" slider's label.
  const int smoothX = 10 + 300 + LabelWidth("Alpha") + 20;
  const int smoothW = labelOf("smooth-strokes") + 30;
  // The widest row decides. With every column at its minimum the direction row needs 265 + 165 +
  // 10 = 440, the same as the floor.
  const int windowW = std::max({440, anotherX + anotherW + 10, directionX + directionW + 10, buttonX + buttonW + 20,
                                wideSliderEnd + 10, smoothX + smoothW + 10});
  window_ = new Fl_Window(windowW, 330, "Brush Dialog");

  brushChoice_ = new Fl_Choice(brushX, 10, brushW, 25, "&Brush");
  SetKindMenu(brushChoice_, kBrushKinds);
  ShowKind(brushChoice_, kBrushKinds, static_cast<int>(ui_.Brushes().CurrentKind()));
  brushChoice_->callback(OnBrush, this);
  brushChoice_->tooltip(kBrushKinds.tooltip());

  widgets_.Place("another-gradient", anotherX, 10, anotherW, 25);
  widgets_.Place("edge-clipping", 10, 45, clipW, 25);
  widgets_.Place("stroke-direction", directionX, 45, directionW, 25);
  widgets_.Place("size", 10, 80, 300, 20);
  widgets_.Place("line-width", 10, 110, 300, 20);
  widgets_.Place("line-angle", 10, 140, 300, 20);
  widgets_.Place("brush-alpha", 10, 170, 300, 20);
  widgets_.Place("smooth-strokes", smoothX, 168, smoothW, 24);

  // A new Fl_Group stays the current group until end(), so toolkit widgets constructed in between
  // become its children. Moving a button past end() would put it in the window instead.
  Fl_Group* autoPaint = new Fl_Group(10, 200, windowW - 20, 60);
  autoPaint->box(FL_THIN_UP_FRAME);
  widgets_.Place("spacing", 20, 220, 140, 20);
  widgets_.Place("size-rand", toggleX, 205, toggleW, 22);
  widgets_.Place("color-rand", toggleX, 232, toggleW, 22);
  paintButton_ = new Fl_Button(buttonX, 220, buttonW, 20, "&Paint");
  paintButton_->callback(OnPaint, this);
  paintButton_->tooltip("Paint the whole canvas with the brush on a grid");
  autoPaint->end();

  Fl_Group* edges = new Fl_Group(10, 265, windowW - 20, 30);
  edges->box(FL_THIN_UP_FRAME);
  widgets_.Place("edge-threshold", 20, 270, 200, 20);
  doItButton_ = new Fl_Button(buttonX, 270, buttonW, 20, "&Do it");
  doItButton_->callback(OnDoIt, this);
  doItButton_->tooltip("Make the edge image again with this threshold, and show it");
  edges->end();

  // Below the rest, so every other widget keeps its place.
  widgets_.Place("brush-relief", 10, 302, 300, 20);

  window_->end();
  // A row added to the brush parameter table needs a Place call above; without one the program
  // stops here and names the row on stderr.
  const std::string unplaced = widgets_.Unplaced();
  if (!unplaced.empty()) {
    std::fprintf(stderr, "Brush Dialog: no place for %s\n", unplaced.c_str());
    std::abort();
  }
  widgets_.OnChange([this](const Param<BrushSettings>& row, Fl_Widget* widget) { Changed(row, widget); });
  // Sets the starting state for the current brush; BrushChosen repeats this at each later choice.
  widgets_.SetActive(IsLineBrush(ui_.Brushes().CurrentKind()), LineBrushOnly);
}

void BrushDialog::Show() { window_->show(); }
void BrushDialog::Hide() { window_->hide(); }

void BrushDialog::Changed(const Param<BrushSettings>& row, Fl_Widget* widget) {
  // Only an another image has a gradient to follow: without one the button springs back.
  if (std::string(row.name) == "another-gradient" && !ui_.document().anotherLoaded) {
    // The setting and the button are reset together, or the light would disagree with what the
    // brush uses. The cast below relies on this row's widget being a light button.
    ui_.brush.anotherGradient = false;
    static_cast<Fl_Light_Button*>(widget)->value(0);
  }
}

void BrushDialog::SetSize(int n) {
  ui_.brush.size = n;
  // A size above the slider's upper end is still stored and used; the slider just keeps showing
  // its previous value.
  if (n <= BrushParamTable()["size"].hi) widgets_.ShowValue("size");
}

void BrushDialog::SetDirection(float x, float y) {
  // The setting is written first, because ShowValue is given only the row's name and not the new
  // angle.
  ui_.brush.SetDirection(x, y);
  widgets_.ShowValue("line-angle");
}

void BrushDialog::BrushChosen(int kind) {
  const BrushKind chosen = static_cast<BrushKind>(kind);
  widgets_.SetActive(IsLineBrush(chosen), LineBrushOnly);
  ui_.Brushes().Select(chosen);
}

void BrushDialog::AutoPaintCommand() {
  // The dialog closes before the check, so it is gone even when the alert is all that follows.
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
  // The edge image must be made again before it is shown, or the view would switch to the one from
  // the old threshold. Unlike the paint command, this leaves the dialog open for another try.
  ui_.document().RecomputeEdges(ui_.brush.edgeThreshold);
  ui_.ShowPicture(ShowType::kEdge);
}
