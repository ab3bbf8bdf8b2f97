#include "app/PainterUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include <cstdio>

#include "app/Alerts.h"
#include "app/BrushDialog.h"
#include "app/MainMenu.h"
#include "app/PaintlyDialog.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
// The window manager's close button ends the program like "&Quit". Escape does not: it
// stops a long "&Paint" or "&Run", and one pressed a moment too late must not throw the
// painting away.
void OnMainWindowClose(Fl_Widget*, void* ui) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  static_cast<PainterUI*>(ui)->Quit();
}
}  // namespace

PainterUI::PainterUI(PaintDocument& document) : document_(document), brushes_(document, brush) {
  BuildMainWindow();
  brushDialog = std::make_unique<BrushDialog>(*this);
  paintlyDialog = std::make_unique<PaintlyDialog>(*this);
}

PainterUI::~PainterUI() = default;

void PainterUI::BuildMainWindow() {
  mainWindow = new Fl_Window(600, 300, "Velmorant");
  mainWindow->user_data(this);
  mainWindow->callback(OnMainWindowClose, this);
  menu_ = std::make_unique<MainMenu>(*this);
  menuBar = new Fl_Menu_Bar(0, 0, 600, 25);
  menu_->Attach(menuBar);
  Fl_Group* views = new Fl_Group(0, 25, 600, 275);
  paintView = new PaintView(0, 25, 300, 275, "This is the paint view");
  paintView->box(FL_DOWN_FRAME);
  origView = new OrigView(300, 25, 300, 275, "This is the orig view");
  origView->box(FL_DOWN_FRAME);
  origView->deactivate();
  views->end();
  mainWindow->resizable(views);
  mainWindow->end();
  paintView->SetHost(this);
  paintView->SetDocument(&document_);
  origView->SetDocument(&document_);
}

void PainterUI::Show() {
  mainWindow->show();
  paintView->show();
  origView->show();
}

void PainterUI::Quit() {
  mainWindow->hide();
  brushDialog->Hide();
  paintlyDialog->Hide();
}

void PainterUI::MarkSource(int kind, int x, int y) {
  origView->SetMarker(kind, x, y);
  origView->Refresh();
}

void PainterUI::SetSize(int n) { brushDialog->SetSize(n); }

void PainterUI::SetDirection(float x, float y) { brushDialog->SetDirection(x, y); }

void PainterUI::Alert(const std::string& message) {
  // Also on stderr, so the reason survives in a terminal or a log after the box is gone.
  std::fprintf(stderr, "velmorant: %s\n", message.c_str());
  ShowAlert(message);
}

void PainterUI::ShowPicture(int showType) {
  origView->showType = showType;
  menu_->MarkPicture(showType);
  origView->Refresh();
}

void PainterUI::PictureLoaded(int w, int h) {
  const std::string title = document_.pictureName.empty() ? "Velmorant" : "Velmorant - " + document_.pictureName;
  mainWindow->copy_label(title.c_str());
  // The views sit in a group that scales with the window, so resizing the window first
  // puts them side by side; then each is given the picture's exact size.
  mainWindow->resize(mainWindow->x(), mainWindow->y(), 2 * w, h + 25);
  origView->ResizeWindow(w, h);
  ShowPicture(0);
  paintView->ResizeWindow(w, h);
  paintView->PictureChanged();
  paintView->Refresh();
}
