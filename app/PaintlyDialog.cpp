/*
 * Builds the settings window for a Paintly run and carries out its commands. The constructor
 * counts the table's rows, sizes the layout from those counts and the text widths, then creates
 * the widgets, which write the user's edits straight into the shared settings block `ui_.paintly`.
 * Code that changes that block itself, through a style, a preset file or the painting's light, has
 * to make the widgets read it again afterwards. A run prepares the same block and hands it to the
 * paint view.
 */
#include "app/PaintlyDialog.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/DialogSlider.h"
#include "app/FileChooser.h"
#include "app/LabelWidth.h"
#include "app/PainterUI.h"
#include "paintly/PaintlyStyle.h"
#include "paintly/StrokeKind.h"
#include "settings/PresetFile.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
PaintlyDialog& Dialog(void* data) { return *static_cast<PaintlyDialog*>(data); }
void OnStyle(Fl_Widget* w, void* d) {
  // The item carries the style's enum value as its argument, so the result does not depend on the
  // item's position in the menu.
  Dialog(d).StyleChosen(static_cast<int>(static_cast<Fl_Choice*>(w)->mvalue()->argument()));
}
void OnRun(Fl_Widget*, void* d) { Dialog(d).RunCommand(); }
void OnSavePreset(Fl_Widget*, void* d) { Dialog(d).SavePresetCommand(); }
void OnLoadPreset(Fl_Widget*, void* d) { Dialog(d).LoadPresetCommand(); }

// The parameter area: horizontal sliders one under another, vertical ones three a row
// (at the default font size: the columns from x 300, 30 apart, rows 110 apart).
constexpr int kTop = 40, kSliderW = 200;


// FLTK keeps the label and tooltip pointers without copying the text, so both must outlive the
// button, as string literals do.
Fl_Button* Button(int x, int y, int w, int h, const char* label, Fl_Callback* cb, void* data, const char* tip) {
  Fl_Button* b = new Fl_Button(x, y, w, h, label);
  b->callback(cb, data);
  b->tooltip(tip);
  return b;
}
}  // namespace

PaintlyDialog::PaintlyDialog(PainterUI& ui) : ui_(ui), widgets_(PaintlyParamTable(), ui.paintly) {
  const ParamTable<PaintlyParams>& table = PaintlyParamTable();
  int horizontal = 0, vertical = 0, surface = 0, labelW = 0;
  // This pass only counts, because the frames and the window need their sizes before anything is
  // placed. Surface sliders are counted apart.
  for (const Param<PaintlyParams>& row : table) {
    if (row.type != ParamType::Number) continue;
    if (row.Has(kParamSurface)) {
      ++surface;
      continue;
    }
    ++(row.Has(kParamVertical) ? vertical : horizontal);
    if (!row.Has(kParamVertical)) labelW = std::max(labelW, SliderLabelWidth(row.label));
  }
  // The sliders' labels and values grow with the font: the columns move right and apart.
  const int columnX = std::max(300, 20 + kSliderW + 3 + labelW + 2);
  const int rowH = std::max(20, SliderLabelSize() + 6), rowStep = rowH + 5;
  // Adding 5 before dividing by 10 rounds to the nearest pixel: value size 11 gives 280 / 10 = 28,
  // where plain division would give 27.
  const int columnW = std::max(25, (25 * SliderValueSize() + 5) / 10), columnStep = columnW + 5;
  const int gridStep = std::max(110, 85 + SliderLabelSize() + 13);
  // The frame itself starts at x 10, hence the - 10: columns at 300, 30 apart and 25 wide, end at
  // 385, and 385 + 5 - 10 = 380.
  const int groupW = std::max(380, columnX + 2 * columnStep + columnW + 5 - 10);
  // (vertical + 2) / 3 rounds up to whole grid rows: 4 vertical sliders take 2 rows, which at a
  // gridStep of 110 makes 230 pixels.
  const int groupH = std::max(rowStep * horizontal + 5, gridStep * ((vertical + 2) / 3) + 10);
  const int buttonsY = 35 + groupH + 5;
  // Paint as a surface gets its own group under the preset buttons, so the rest keeps its place.
  const int surfaceY = buttonsY + 30;
  const int surfaceH = rowStep * surface + 5;
  // The top row and the preset buttons are as wide as their texts need at the user's
  // font size, so nothing overlaps or is cut off with a larger font.
  // At the default size this is the dialog's usual layout.
  const int styleX = std::max(50, LabelWidth("&Style") + 4);
  const int styleW = std::max(120, WidestLabel(kPaintlyStyles) + 30);
  // A choice draws its label to its left, so the label's width is added before the menu: 50 + 120
  // + a 40-pixel label + 4 = 214, which still leaves the menu at 220.
  const int strokeX = std::max(220, styleX + styleW + LabelWidth("S&troke") + 4);
  const int strokeW = std::max(140, WidestLabel(kStrokeKinds) + 30);
  const int runX = std::max(365, strokeX + strokeW + 5);
  const int runW = std::max(50, LabelWidth("&Run") + 16);
  const int presetW = std::max(100, WidestLabel({"Load Preset...", "Save Preset..."}) + 16);
  // The surface group's toggle, right of its sliders' labels.
  const int toggleX = columnX - 10, toggleW = std::max(90, LabelWidth(table["soft-edges"].label) + 30);
  const int windowW =
      std::max({430, runX + runW + 15, 180 + 2 * presetW + 25, 10 + groupW + 10, toggleX + toggleW + 20});
  // The new window becomes FLTK's current group, so widgets created before its end() become its
  // children. Each frame below takes over that role until its own end(), so the order of creation
  // decides the parent.
  window_ = new Fl_Window(windowW, surfaceY + surfaceH + 5, "Paintly Dialog");

  styleChoice_ = new Fl_Choice(styleX, 10, styleW, 20, "&Style");
  SetKindMenu(styleChoice_, kPaintlyStyles);
  styleChoice_->callback(OnStyle, this);
  styleChoice_->tooltip(kPaintlyStyles.tooltip());
  widgets_.Place("stroke", strokeX, 10, strokeW, 20);
  runButton_ = Button(runX, 10, runW, 20, "&Run", OnRun, this, "Repaint the whole picture with these settings");

  Fl_Group* params = new Fl_Group(10, 35, groupW, groupH);
  params->box(FL_THIN_UP_FRAME);
  int h = 0, v = 0;
  for (const Param<PaintlyParams>& row : table) {
    if (row.type != ParamType::Number || row.Has(kParamSurface)) continue;
    if (row.Has(kParamVertical)) {
      // The fifth vertical slider (v = 4) lands in column 1 of row 1: at the smallest steps, x =
      // 300 + 30 and y = 40 + 110.
      widgets_.Place(row, columnX + columnStep * (v % 3), kTop + gridStep * (v / 3), columnW, 85);
      ++v;
    } else {
      widgets_.Place(row, 20, kTop + rowStep * h, kSliderW, rowH);
      ++h;
    }
  }
  params->end();

  Fl_Group* surfaceGroup = new Fl_Group(10, surfaceY, std::max(380, toggleX + toggleW + 5 - 10), surfaceH);
  surfaceGroup->box(FL_THIN_UP_FRAME);
  int s = 0;
  for (const Param<PaintlyParams>& row : table) {
    if (!row.Has(kParamSurface)) continue;
    // Only sliders advance s, in step with surfaceH, which counts only number rows; a toggle sits
    // beside the first slider.
    if (row.type == ParamType::Number)
      widgets_.Place(row, 20, surfaceY + 5 + rowStep * s++, kSliderW, rowH);
    else
      widgets_.Place(row, toggleX, surfaceY + 5, toggleW, rowH);
  }
  surfaceGroup->end();

  loadButton_ = Button(180, buttonsY, presetW, 22, "Load Preset...", OnLoadPreset, this,
                       "Read every setting from a preset file; the style becomes Customize");
  saveButton_ = Button(180 + presetW + 10, buttonsY, presetW, 22, "Save Preset...", OnSavePreset, this,
                       "Write every setting to a preset file");
  window_->end();
  // The light falls on the painting as it is: moving it relights what is shown and saved.
  widgets_.OnChange([this](const Param<PaintlyParams>& row, Fl_Widget*) {
    // The field is already written when this runs, so LightOf reads the new value. A row without
    // this flag changes only the settings block, for the next run to use.
    if (!row.Has(kParamAnyMode)) return;
    ui_.painter.SetLight(LightOf(ui_.paintly, true));
    ui_.paintView->Refresh();
  });
  // Number rows place themselves, but any other row outside the surface group needs its own Place
  // call, as "stroke" has. Forgetting one stops the program here instead of leaving a setting
  // nobody can reach.
  const std::string unplaced = widgets_.Unplaced();
  if (!unplaced.empty()) {
    std::fprintf(stderr, "Paintly Dialog: no place for %s\n", unplaced.c_str());
    std::abort();
  }
  ShowStyle(style_);
}

void PaintlyDialog::Show() { window_->show(); }
void PaintlyDialog::Hide() { window_->hide(); }

void PaintlyDialog::ShowStyle(PaintlyStyle style) {
  style_ = style;
  ShowKind(styleChoice_, kPaintlyStyles, static_cast<int>(style));
  // Show the stroke kind that will really be painted, not the first item.
  widgets_.ShowValues();
  widgets_.SetActive(style == PaintlyStyle::Customize);
}

void PaintlyDialog::ShowLight(const LightSettings& light) {
  if (!light.on) return;
  PaintlyParams& p = ui_.paintly;
  // Rounded, not cut off, so 44.6 shows as 45. Writing the block as well as the sliders keeps the
  // next run on the light being shown; no callback runs, so the painting is not relit.
  p.lightAngle = static_cast<int>(std::lround(light.angle));
  p.lightHeight = static_cast<int>(std::lround(light.elevation));
  p.shine = light.shine;
  p.canvasGrain = light.canvasGrain;
  widgets_.ShowValues();
}

void PaintlyDialog::StyleChosen(int style) {
  // The style goes into the block first, because ShowStyle fills the widgets from it.
  ApplyStyle(ui_.paintly, static_cast<PaintlyStyle>(style));
  ShowStyle(static_cast<PaintlyStyle>(style));
}

void PaintlyDialog::RunCommand() {
  window_->hide();
  ui_.paintView->Refresh();
  ui_.origView->Refresh();
  ui_.paintly.PrepareForRun();
  if (ui_.document().HasPicture()) {
    ui_.paintView->StartPaintly(ui_.paintly);
  } else {
    std::printf("Can't run zelkin on null image.\n");
    // Flushed so the line is out before the alert, even when stdout is buffered.
    std::fflush(stdout);
    ui_.Alert("There is nothing to paint yet: load a picture with \"Load Image...\" first.");
  }
}

bool PaintlyDialog::SavePreset(const std::string& path) {
  std::string error;
  if (WritePreset(path, kPaintlyPresetTitle, PaintlyParamTable(), ui_.paintly, error)) return true;
  ui_.Alert("Can't save the preset\n\n" + error);
  return false;
}

bool PaintlyDialog::LoadPreset(const std::string& path) {
  std::string error;
  // A failed read returns before ShowStyle, so the style menu stays as it was.
  if (!ReadPreset(path, PaintlyParamTable(), ui_.paintly, error)) {
    ui_.Alert("Can't load the preset\n\n" + error);
    return false;
  }
  // Not StyleChosen, which would run ApplyStyle over the values just read.
  ShowStyle(PaintlyStyle::Customize);
  return true;
}

void PaintlyDialog::SavePresetCommand() {
  std::string path;
  if (ChooseFile("Save Preset?", "*.toml", "preset.toml", ChooserMode::kSave, path)) SavePreset(path);
}

void PaintlyDialog::LoadPresetCommand() {
  std::string path;
  if (ChooseFile("Load Preset?", "*.toml", "", ChooserMode::kOpen, path)) LoadPreset(path);
}
