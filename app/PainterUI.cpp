#include "app/PainterUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>

#include <cstdio>
#include <vector>

#include "app/Alerts.h"
#include "app/BrushDialog.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/PaintlyDialog.h"
#include "app/RunProgressBox.h"
#include "app/ScrollingViews.h"
#include "document/FileUri.h"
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

PainterUI::PainterUI(PaintDocument& document)
    : painter(document), document_(document), brushes_(document, brush) {
  BuildMainWindow();
  brushDialog = std::make_unique<BrushDialog>(*this);
  paintlyDialog = std::make_unique<PaintlyDialog>(*this);
}

PainterUI::~PainterUI() = default;

void PainterUI::BuildMainWindow() {
  mainWindow = new MainWindow(600, 300, "Velmorant");
  mainWindow->user_data(this);
  mainWindow->callback(OnMainWindowClose, this);
  mainWindow->onDrop = [this](const std::string& text) { LoadDropped(text); };
  menu_ = std::make_unique<MainMenu>(*this);
  menuBar = new Fl_Menu_Bar(0, 0, 600, 25);
  menu_->Attach(menuBar);
  views = new ScrollingViews(0, 25, 600, 275);
  paintView = views->paintView();
  origView = views->origView();
  views->end();
  mainWindow->resizable(views);
  progressBox_ = new RunProgressBox;
  mainWindow->end();
  paintView->SetHost(this);
  paintView->SetPainter(&painter, &brushes_);
  origView->SetDocument(&document_);
}

void PainterUI::ShowRunProgress(const RunProgress* progress) {
  if (!progress) {
    progressBox_->Stop();
    return;
  }
  if (!progressBox_->shown() || !progressBox_->visible())
    progressBox_->Start(mainWindow->w(), mainWindow->h(), menuBar->h());
  progressBox_->Update(*progress);
}

bool PainterUI::CancelPressed() { return progressBox_->CancelPressed(); }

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

void PainterUI::StrokeDabbed(int kind, int x, int y) {
  origView->SetMarker(kind, x, y);
  origView->Refresh();
}

void PainterUI::DirectionDrawn(float x, float y, int length) {
  brushDialog->SetDirection(x, y);
  brushDialog->SetSize(length);
}

void PainterUI::Painted(const std::string& what) { news = what; }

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

bool PainterUI::LoadPicture(const std::string& path) {
  if (!document_.LoadImage(path, brush.edgeThreshold)) return false;
  PictureLoaded();
  return true;
}

void PainterUI::PictureLoaded() {
  std::string error;
  if (!painter.PictureChanged(&error)) Alert(error);
  const int w = document_.width, h = document_.height;
  const std::string title = document_.pictureName.empty() ? "Velmorant" : "Velmorant - " + document_.pictureName;
  mainWindow->copy_label(title.c_str());
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_work_area(sx, sy, sw, sh, mainWindow->x(), mainWindow->y());
  const ViewLayout layout = LayoutFor(w, h, sw, sh, Fl::scrollbar_size());
  // A window that fits stays where it is; a large one fills the work area from its corner.
  int x = mainWindow->x(), y = mainWindow->y();
  if (layout.scrollbars || x + layout.windowWidth > sx + sw || y + layout.windowHeight > sy + sh) {
    x = sx;
    y = sy;
  }
  // The views sit in a group that scales with the window, so resizing the window first
  // puts them side by side; then Fit gives each its exact place.
  mainWindow->resize(x, y, layout.windowWidth, layout.windowHeight);
  views->resize(0, 25, layout.windowWidth, layout.windowHeight - 25);
  views->Fit(layout, w, h);
  ShowPicture(0);
  paintView->PictureChanged();
  paintView->Refresh();
}

void PainterUI::LoadDropped(const std::string& uriList) {
  const std::vector<std::string> paths = PathsFromUriList(uriList);
  if (paths.empty()) {
    Alert("Nothing to load in what was dropped.");
    return;
  }
  LoadPicture(paths.front());
}
