#include "app/MainMenu.h"

#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <cstdint>
#include <string>

#include "app/MenuItemData.h"
#include "app/PainterUI.h"
#include "views/OrigView.h"

namespace {
PainterUI* UiOf(Fl_Widget* menuBar) {
  return static_cast<PainterUI*>(static_cast<Fl_Menu_*>(menuBar)->window()->user_data());
}
int ValueOf(void* data) { return static_cast<int>(reinterpret_cast<intptr_t>(data)); }

void OnLoadImage(Fl_Widget* w, void*) { UiOf(w)->LoadImageCommand(); }
void OnSaveImage(Fl_Widget* w, void*) { UiOf(w)->SaveImageCommand(); }
void OnBrushes(Fl_Widget* w, void*) { UiOf(w)->ShowBrushDialog(); }
void OnPaintly(Fl_Widget* w, void*) { UiOf(w)->ShowPaintlyDialog(); }
void OnLoadEdgeImage(Fl_Widget* w, void*) { UiOf(w)->LoadEdgeImageCommand(); }
void OnLoadAnotherImage(Fl_Widget* w, void*) { UiOf(w)->LoadAnotherImageCommand(); }
void OnQuit(Fl_Widget* w, void*) { UiOf(w)->Quit(); }
void OnDisplay(Fl_Widget* w, void* v) { UiOf(w)->ShowPicture(ValueOf(v)); }
void OnBufferMode(Fl_Widget* w, void* v) { UiOf(w)->SetBufferMode(ValueOf(v)); }
void OnAbout(Fl_Widget* w, void*) { UiOf(w)->About(); }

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
    {"&Another Image", FL_ALT + 'a', OnDisplay, ItemData(2), 0, 0, 0, 0, 0},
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
bool ChooseFile(const char* message, const char* pattern, const char* preset, std::string& path) {
  const char* chosen = fl_file_chooser(message, pattern, preset);
  if (!chosen) return false;
  path = chosen;
  return true;
}
}  // namespace

Fl_Menu_Item* MainMenuItems() { return kMainMenu; }

void PainterUI::LoadImageCommand() {
  std::string path;
  if (ChooseFile("Open File?", "*.bmp", document->GetImageName(), path)) document->LoadImage(path);
}

void PainterUI::SaveImageCommand() {
  std::string path;
  if (ChooseFile("Save File?", "*.bmp", "save.bmp", path)) document->SaveImage(path);
}

void PainterUI::ShowBrushDialog() {
  brushDialog->show();
  paintlyDialog->hide();
}

void PainterUI::ShowPaintlyDialog() {
  brushDialog->hide();
  paintlyDialog->show();
}

void PainterUI::LoadEdgeImageCommand() {
  std::string path;
  if (ChooseFile("Open File?", "*.bmp", document->GetImageName(), path)) {
    // A new edge image shows at once when the edge image is on display.
    if (document->LoadEdgeImage(path)) origView->Refresh();
  }
}

void PainterUI::LoadAnotherImageCommand() {
  std::string path;
  if (ChooseFile("Open File?", "*.bmp", document->GetImageName(), path)) {
    if (document->LoadAnotherImage(path)) origView->Refresh();
  }
}

void PainterUI::Quit() {
  mainWindow->hide();
  brushDialog->hide();
  paintlyDialog->hide();
}

void PainterUI::ShowPicture(int showType) {
  origView->showType = (showType == 2 && !document->anotherLoaded) ? 0 : showType;
  origView->Refresh();
}

void PainterUI::SetBufferMode(int mode) { bufferMode = mode; }

void PainterUI::About() {
  fl_message(
      "Velmorant\n\n"
      "A painterly rendering program: load a 24-bit BMP picture,\n"
      "paint over it with six brushes that take their colours from it,\n"
      "let the automatic pass or the layered Paintly renderer paint it\n"
      "for you, and save the painting as a BMP file.\n\n"
      "Escape stops a long Paint or Paintly pass.");
}
