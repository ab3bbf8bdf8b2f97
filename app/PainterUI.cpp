#include "app/PainterUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/Alerts.h"
#include "app/BrushDialog.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/PaintlyDialog.h"
#include "app/RunProgressBox.h"
#include "app/ScrollingViews.h"
#include "formats/FileUri.h"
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

constexpr int kMenuHeight = 25;
// Room for one line of text at the user's size.
int StatusHeight() { return FL_NORMAL_SIZE + 8; }

PainterUI* gStatusUi = nullptr;  // the window whose status line follows the pointer

bool Inside(const Fl_Window* w, int rx, int ry) {
  return w->visible() && rx >= w->x_root() && ry >= w->y_root() && rx < w->x_root() + w->w() &&
         ry < w->y_root() + w->h();
}
}  // namespace

PainterUI::PainterUI(PaintDocument& document)
    : painter(document), document_(document), brushes_(document, brush) {
  BuildMainWindow();
  brushDialog = std::make_unique<BrushDialog>(*this);
  paintlyDialog = std::make_unique<PaintlyDialog>(*this);
}

PainterUI::~PainterUI() {
  if (gStatusUi != this) return;
  Fl::event_dispatch(nullptr);
  gStatusUi = nullptr;
}

void PainterUI::BuildMainWindow() {
  const int statusH = StatusHeight();
  mainWindow = new MainWindow(600, 300 + statusH, "Velmorant");
  mainWindow->user_data(this);
  mainWindow->callback(OnMainWindowClose, this);
  mainWindow->onDrop = [this](const std::string& text) { LoadDropped(text); };
  menu_ = std::make_unique<MainMenu>(*this);
  menuBar = new Fl_Menu_Bar(0, 0, 600, kMenuHeight);
  menu_->Attach(menuBar);
  views = new ScrollingViews(0, kMenuHeight, 600, 300 - kMenuHeight);
  paintView = views->paintView();
  origView = views->origView();
  views->end();
  mainWindow->resizable(views);
  status_ = new Fl_Box(0, 300, 600, statusH);
  status_->box(FL_THIN_UP_BOX);
  status_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
  progressBox_ = new RunProgressBox;
  mainWindow->end();
  paintView->SetHost(this);
  paintView->SetPainter(&painter, &brushes_);
  origView->SetDocument(&document_);
  if (const char* file = std::getenv("VELMORANT_STATUS_FILE")) statusFile_ = file;
  gStatusUi = this;
  Fl::event_dispatch(Dispatch);
  ShowStatus();
}

int PainterUI::Dispatch(int event, Fl_Window* window) {
  const int handled = Fl::handle_(event, window);
  // Every event may have moved the pointer, the picture or the zoom.
  if (gStatusUi) gStatusUi->TrackPointer();
  return handled;
}

void PainterUI::TrackPointer() {
  StatusInfo& info = statusInfo_;
  info.picture = document_.HasPicture();
  info.pointer = false;
  if (info.picture) {
    const ViewPort& port = views->port();
    info.width = document_.width;
    info.height = document_.height;
    info.scale = port.Scale();
    const int rx = Fl::event_x_root(), ry = Fl::event_y_root();
    const bool overCanvas = Inside(paintView, rx, ry);
    if (overCanvas || Inside(origView, rx, ry)) {
      const Fl_Window* view = overCanvas ? static_cast<Fl_Window*>(paintView) : origView;
      const PicturePoint p = port.ToPicture(rx - view->x_root(), ry - view->y_root(), document_.height);
      const size_t pixels = static_cast<size_t>(document_.width) * document_.height;
      const uint8_t* rgb = overCanvas ? (document_.painting.size() == pixels * 3 ? document_.painting.data() : nullptr)
                                      : origView->ShownPicture();
      if (rgb && p.x >= 0 && p.y >= 0 && p.x < document_.width && p.y < document_.height) {
        const uint8_t* at = rgb + (static_cast<size_t>(p.y) * document_.width + p.x) * 3;
        info.pointer = true;
        info.x = p.x;
        info.y = document_.height - 1 - p.y;
        for (int c = 0; c < 3; ++c) info.rgb[c] = at[c];
      }
    }
  }
  ShowStatus();
}

void PainterUI::SetEvent(const std::string& text) {
  statusInfo_.event = text;
  ShowStatus();
}

void PainterUI::ShowStatus() {
  statusInfo_.picture = document_.HasPicture();
  const std::string text = StatusLineText(statusInfo_);
  if (text == statusShown_) return;
  statusShown_ = text;
  status_->copy_label(text.c_str());
  status_->redraw();
  if (statusFile_.empty()) return;
  if (FILE* f = std::fopen(statusFile_.c_str(), "w")) {
    std::fprintf(f, "%s\n", text.c_str());
    std::fclose(f);
  }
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

void PainterUI::ShowVideoProgress(long framesDone, long frames, double fraction) {
  if (!progressBox_->shown() || !progressBox_->visible())
    progressBox_->Start(mainWindow->w(), mainWindow->h(), menuBar->h());
  progressBox_->UpdateFrames(framesDone, frames, fraction);
}

void PainterUI::ShowVideoFrame(const RgbImage* frame) {
  const bool fits = frame && frame->width == document_.width && frame->height == document_.height;
  origView->ShowFrame(fits ? frame->pixels.data() : nullptr);
  // Drawn now: the run works inside the canvas view's draw, where the event loop stands still.
  if (frame && origView->shown()) origView->flush();
}

void PainterUI::Show() {
  mainWindow->show();
  paintView->show();
  origView->show();
}

bool PainterUI::MayDiscardPainting() {
  // A stroke released a moment ago reaches the painting in the canvas's next draw: now.
  Fl::flush();
  if (!document_.HasPicture() || !painter.Modified()) return true;
  fl_message_title("Unsaved Painting");
  switch (fl_choice("Save changes to the painting before closing?", "Cancel", "&Save", "&Discard")) {
    case 1:
      return menu_->SaveImage();
    case 2:
      return true;
    default:
      return false;
  }
}

void PainterUI::Quit() {
  if (!MayDiscardPainting()) return;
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

void PainterUI::Alert(const std::string& message) {
  // Also on stderr, so the reason survives in a terminal or a log after the box is gone.
  std::fprintf(stderr, "velmorant: %s\n", message.c_str());
  SetEvent(message.substr(0, message.find('\n')));
  ShowAlert(message);
}

void PainterUI::ShowPicture(ShowType showType) {
  origView->showType = showType;
  menu_->MarkPicture(showType);
  origView->Refresh();
}

bool PainterUI::LoadPicture(const std::string& path) {
  if (!document_.LoadImage(path, brush.edgeThreshold)) return false;
  PictureLoaded();
  return true;
}

bool PainterUI::SetPicture(RgbImage picture, const std::string& name) {
  if (!document_.SetSourceImage(std::move(picture), brush.edgeThreshold)) return false;
  document_.pictureName = name;
  document_.loadWarning.clear();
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
  // The status line takes its height from the work area the views may fill.
  const int statusH = StatusHeight();
  ViewLayout layout = LayoutFor(w, h, sw, sh - statusH, Fl::scrollbar_size());
  layout.windowHeight += statusH;
  // A window that fits stays where it is; a large one fills the work area from its corner.
  int x = mainWindow->x(), y = mainWindow->y();
  if (layout.scrollbars || x + layout.windowWidth > sx + sw || y + layout.windowHeight > sy + sh) {
    x = sx;
    y = sy;
  }
  // The views' group lays its views and bars out at every resize; Fit starts the new
  // picture at 1:1 in the area the window gives it.
  mainWindow->resize(x, y, layout.windowWidth, layout.windowHeight);
  views->resize(0, kMenuHeight, layout.windowWidth, layout.windowHeight - kMenuHeight - statusH);
  status_->resize(0, layout.windowHeight - statusH, layout.windowWidth, statusH);
  views->Fit(w, h);
  ShowPicture(ShowType::kSource);
  SetEvent(LoadedText(document_.pictureName, w, h, document_.loadWarning));
  paintView->PictureChanged();
  paintView->Refresh();
}

void PainterUI::LoadDropped(const std::string& uriList) {
  const std::vector<std::string> paths = PathsFromUriList(uriList);
  if (paths.empty()) {
    Alert("Nothing to load in what was dropped.");
    return;
  }
  // Loaded once the drop is over: the question about an unsaved painting must not keep
  // the program that dropped the file waiting.
  const bool waiting = !pendingDrop_.empty();
  pendingDrop_ = paths.front();
  if (!waiting) Fl::add_timeout(0, LoadPendingDrop, this);
}

void PainterUI::LoadPendingDrop(void* data) {
  PainterUI& ui = *static_cast<PainterUI*>(data);
  const std::string path = ui.pendingDrop_;
  if (ui.MayDiscardPainting()) ui.LoadPicture(path);
  ui.pendingDrop_.clear();
}
