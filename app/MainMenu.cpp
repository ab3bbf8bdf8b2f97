#include "app/MainMenu.h"

#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl.H>

#include <string>

#include "app/Alerts.h"
#include "app/BrushDialog.h"
#include "app/MenuItemData.h"
#include "app/PainterUI.h"
#include "app/PaintlyDialog.h"
#include "app/ScrollingViews.h"
#include "document/PicturePatterns.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
MainMenu& MenuOf(Fl_Widget* bar) { return *static_cast<MainMenu*>(bar->user_data()); }
int ChosenValue(Fl_Widget* bar) { return static_cast<int>(static_cast<Fl_Menu_*>(bar)->mvalue()->argument()); }

void OnLoadImage(Fl_Widget* w, void*) { MenuOf(w).LoadImage(); }
void OnSaveImage(Fl_Widget* w, void*) { MenuOf(w).SaveImage(); }

void OnBrushes(Fl_Widget* w, void*) { MenuOf(w).ShowBrushDialog(); }
void OnPaintly(Fl_Widget* w, void*) { MenuOf(w).ShowPaintlyDialog(); }
void OnLoadEdgeImage(Fl_Widget* w, void*) { MenuOf(w).LoadEdgeImage(); }
void OnLoadAnotherImage(Fl_Widget* w, void*) { MenuOf(w).LoadAnotherImage(); }
void OnQuit(Fl_Widget* w, void*) { MenuOf(w).Quit(); }
void OnDisplay(Fl_Widget* w, void*) { MenuOf(w).ShowPicture(ChosenValue(w)); }
void OnBufferMode(Fl_Widget* w, void*) { MenuOf(w).SetBufferMode(ChosenValue(w)); }
void OnAbout(Fl_Widget* w, void*) { MenuOf(w).About(); }
void OnZoom(Fl_Widget* w, void*) { MenuOf(w).Zoom(ChosenValue(w)); }
void OnUndo(Fl_Widget* w, void*) { MenuOf(w).Undo(); }
void OnRedo(Fl_Widget* w, void*) { MenuOf(w).Redo(); }

constexpr int kRadio = FL_MENU_RADIO;
constexpr int kRadioOn = FL_MENU_RADIO | FL_MENU_VALUE;

Fl_Menu_Item kMainMenu[] = {
    {"&File", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Load Image...", FL_ALT + 'l', OnLoadImage, ItemData(0), 0, 0, 0, 0, 0},
    {"&Save Image...", FL_ALT + 's', OnSaveImage, ItemData(0), 0, 0, 0, 0, 0},
    {"&Brushes...", FL_ALT + 'b', OnBrushes, ItemData(0), 0, 0, 0, 0, 0},
    {"&Paintly...", FL_ALT + 'p', OnPaintly, ItemData(0), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Load Edge Image...", FL_ALT + 'e', OnLoadEdgeImage, ItemData(0), 0, 0, 0, 0, 0},
    {"Load Another Image...", FL_ALT + 'a', OnLoadAnotherImage, ItemData(0), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Quit", FL_ALT + 'q', OnQuit, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Edit", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Undo", FL_CTRL + 'z', OnUndo, ItemData(0), 0, 0, 0, 0, 0},
    {"&Redo", FL_CTRL + FL_SHIFT + 'z', OnRedo, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Display", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Original Image", FL_ALT + 'o', OnDisplay, ItemData(0), kRadioOn, 0, 0, 0, 0},
    {"&Edge Image", FL_ALT + 'e', OnDisplay, ItemData(1), kRadio, 0, 0, 0, 0},
    {"&Another Image", FL_ALT + 'a', OnDisplay, ItemData(2), kRadio | FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Zoom Out", FL_CTRL + '-', OnZoom, ItemData(-1), 0, 0, 0, 0, 0},
    {"Zoom In", FL_CTRL + '+', OnZoom, ItemData(1), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Options", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Faster", FL_ALT + 'f', OnBufferMode, ItemData(0), kRadioOn, 0, 0, 0, 0},
    {"&Safer", FL_ALT + 's', OnBufferMode, ItemData(1), kRadio, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Help", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&About", FL_ALT + 'a', OnAbout, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// The standard shortcuts an item cannot carry beside its own: the menu bar's items keep
// the Alt ones. Asked only after no widget took the key; never while a modal box is up.
MainMenu* gShortcutMenu = nullptr;

int StandardShortcut(int event) {
  if (event != FL_SHORTCUT || !gShortcutMenu || Fl::modal()) return 0;
  MainMenu& menu = *gShortcutMenu;
  const int key = Fl::event_key();
  const int mods = Fl::event_state() & (FL_CTRL | FL_ALT | FL_META | FL_SHIFT);
  if (key == FL_F + 1 && mods == 0) {
    menu.About();
    return 1;
  }
  if (mods != FL_CTRL) return 0;
  switch (key) {
    case 'o':
      menu.LoadImage();
      return 1;
    case 's':
      menu.SaveImage();
      return 1;
    case 'q':
      menu.Quit();
      return 1;
    case 'y':
      menu.Redo();
      return 1;
    default:
      return 0;
  }
}

// The chooser's text lives in the toolkit until the next call: keep a copy.
bool ChooseFile(const char* message, const char* preset, std::string& path) {
  static const std::string patterns = ChooserPatterns();
  const char* chosen = fl_file_chooser(message, patterns.c_str(), preset);
  if (!chosen) return false;
  path = chosen;
  return true;
}
}  // namespace

void MainMenu::Attach(Fl_Menu_Bar* bar) {
  bar->menu(kMainMenu);
  bar->user_data(this);
  if (!gShortcutMenu) Fl::add_handler(StandardShortcut);
  gShortcutMenu = this;
}

MainMenu::~MainMenu() {
  if (gShortcutMenu != this) return;
  Fl::remove_handler(StandardShortcut);
  gShortcutMenu = nullptr;
}

void MainMenu::Undo() {
  if (ui_.painter.Undo()) ui_.paintView->Refresh();
}
void MainMenu::Redo() {
  if (ui_.painter.Redo()) ui_.paintView->Refresh();
}

void MainMenu::MarkRadio(Fl_Callback* callback, int value) {
  for (Fl_Menu_Item& item : kMainMenu) {
    if (!item.text || item.callback_ != callback) continue;
    if (item.argument() == value)
      item.set();
    else
      item.clear();
  }
}

void MainMenu::MarkPicture(int showType) { MarkRadio(OnDisplay, showType); }

void MainMenu::LoadImage() {
  PaintDocument& document = ui_.document();
  std::string path;
  if (ChooseFile("Open File?", document.GetImageName(), path)) ui_.LoadPicture(path);
}

void MainMenu::SaveImage() {
  std::string path;
  if (!ChooseFile("Save File?", "save.bmp", path)) return;
  std::string reason;
  if (ui_.painter.Save(path, &reason)) {
    if (Painter::SavesStrokes(path) && ui_.painter.StrokesFlattened())
      ui_.Alert("The SVG holds the strokes flat\n\n" + path +
                ": relief and light show only in a picture file (.bmp, .png, .jpg).");
    return;
  }
  const char* heading = Painter::SavesStrokes(path) ? "Can't save SVG file" : "Can't save bitmap file";
  ui_.Alert(std::string(heading) + "\n\n" + path + ": " + reason);
}

void MainMenu::ShowBrushDialog() {
  ui_.brushDialog->Show();
  ui_.paintlyDialog->Hide();
}

void MainMenu::ShowPaintlyDialog() {
  ui_.brushDialog->Hide();
  ui_.paintlyDialog->Show();
}

void MainMenu::LoadEdgeImage() {
  PaintDocument& document = ui_.document();
  std::string path;
  if (ChooseFile("Open File?", document.GetImageName(), path)) {
    // A new edge image shows at once when the edge image is on display.
    if (document.LoadEdgeImage(path)) ui_.origView->Refresh();
  }
}

void MainMenu::LoadAnotherImage() {
  PaintDocument& document = ui_.document();
  std::string path;
  if (ChooseFile("Open File?", document.GetImageName(), path)) {
    if (document.LoadAnotherImage(path)) ui_.origView->Refresh();
  }
}

void MainMenu::Quit() { ui_.Quit(); }

void MainMenu::ShowPicture(int showType) {
  ui_.ShowPicture((showType == 2 && !ui_.document().anotherLoaded) ? 0 : showType);
}

void MainMenu::SetBufferMode(int mode) {
  ui_.bufferMode = mode;
  ui_.paintView->SetWatchPainting(mode != 0);
  MarkRadio(OnBufferMode, mode);
}

void MainMenu::Zoom(int direction) {
  if (direction < 0)
    ui_.views->ZoomOut();
  else
    ui_.views->ZoomIn();
}

void MainMenu::About() {
  ShowMessage(
      "Velmorant\n\n"
      "A painterly rendering program: load a BMP, PNG or JPEG picture\n"
      "(or drop one on the window),\n"
      "paint over it with six brushes that take their colours from it,\n"
      "let the automatic pass or the layered Paintly renderer paint it\n"
      "for you, and save the painting as BMP, PNG or JPEG.\n\n"
      "Ctrl+minus and Ctrl+plus zoom out and in; painting with the\n"
      "mouse works at 1:1.\n\n"
      "Escape stops a long Paint or Paintly pass. Ctrl+Z undoes a stroke or a pass,\n"
      "Ctrl+Shift+Z or Ctrl+Y redoes it.");
}
