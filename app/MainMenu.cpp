#include "app/MainMenu.h"

#include <cctype>

#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/fl_ask.H>

#include <string>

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

bool HasSvgExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return tail == ".svg";
}
void OnBrushes(Fl_Widget* w, void*) { MenuOf(w).ShowBrushDialog(); }
void OnPaintly(Fl_Widget* w, void*) { MenuOf(w).ShowPaintlyDialog(); }
void OnLoadEdgeImage(Fl_Widget* w, void*) { MenuOf(w).LoadEdgeImage(); }
void OnLoadAnotherImage(Fl_Widget* w, void*) { MenuOf(w).LoadAnotherImage(); }
void OnQuit(Fl_Widget* w, void*) { MenuOf(w).Quit(); }
void OnDisplay(Fl_Widget* w, void*) { MenuOf(w).ShowPicture(ChosenValue(w)); }
void OnBufferMode(Fl_Widget* w, void*) { MenuOf(w).SetBufferMode(ChosenValue(w)); }
void OnAbout(Fl_Widget* w, void*) { MenuOf(w).About(); }
void OnZoom(Fl_Widget* w, void*) { MenuOf(w).Zoom(ChosenValue(w)); }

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
    {"&Display", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Original Image", FL_ALT + 'o', OnDisplay, ItemData(0), 0, 0, 0, 0, 0},
    {"&Edge Image", FL_ALT + 'e', OnDisplay, ItemData(1), 0, 0, 0, 0, 0},
    {"&Another Image", FL_ALT + 'a', OnDisplay, ItemData(2), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Zoom Out", FL_CTRL + '-', OnZoom, ItemData(-1), 0, 0, 0, 0, 0},
    {"Zoom In", FL_CTRL + '+', OnZoom, ItemData(1), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Options", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Faster", FL_ALT + 'f', OnBufferMode, ItemData(0), 0, 0, 0, 0, 0},
    {"&Safer", FL_ALT + 's', OnBufferMode, ItemData(1), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Help", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&About", FL_ALT + 'a', OnAbout, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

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
}

void MainMenu::LoadImage() {
  PaintDocument& document = ui_.document();
  std::string path;
  if (ChooseFile("Open File?", document.GetImageName(), path))
    document.LoadImage(path, ui_.brush.edgeThreshold);
}

void MainMenu::SaveImage() {
  std::string path;
  if (!ChooseFile("Save File?", "save.bmp", path)) return;
  if (!HasSvgExtension(path)) {
    ui_.document().SaveImage(path);
    return;
  }
  std::string reason;
  if (!ui_.paintView->SaveStrokesAsSvg(path, &reason)) ui_.Alert("Can't save SVG file\n\n" + path + ": " + reason);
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
  ui_.origView->showType = (showType == 2 && !ui_.document().anotherLoaded) ? 0 : showType;
  ui_.origView->Refresh();
}

void MainMenu::SetBufferMode(int mode) { ui_.bufferMode = mode; }

void MainMenu::Zoom(int direction) {
  if (direction < 0)
    ui_.views->ZoomOut();
  else
    ui_.views->ZoomIn();
}

void MainMenu::About() {
  fl_message(
      "Velmorant\n\n"
      "A painterly rendering program: load a BMP, PNG or JPEG picture\n"
      "(or drop one on the window),\n"
      "paint over it with six brushes that take their colours from it,\n"
      "let the automatic pass or the layered Paintly renderer paint it\n"
      "for you, and save the painting as BMP, PNG or JPEG.\n\n"
      "Ctrl+minus and Ctrl+plus zoom out and in; painting with the\n"
      "mouse works at 1:1.\n\n"
      "Escape stops a long Paint or Paintly pass.");
}
