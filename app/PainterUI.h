// PainterUI: the main window and what its parts share. Owns the painter, the brush and
// Paintly settings, the brush table, the menu (MainMenu) and the two dialogs
// (BrushDialog, PaintlyDialog), which edit the settings and run the commands. Loading a
// picture names it in the title and fits the window to it (scrolling views when the
// picture is larger than the screen allows). As the document's and the canvas view's
// host it shows alerts and what the view reports. A status line under the views tells
// the zoom, the picture's size, the pixel under the pointer and the last thing that
// happened. Builds every window hidden; Show() shows the main window. Closing it, like
// "&Quit", hides every window so the event loop returns, once the user has saved or let
// go a painting changed since it was last saved or loaded.
// VELMORANT_STATUS_FILE=<path> also writes each new status line to that file (for tests).
#pragma once

#include <memory>
#include <string>

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
#include "painter/Painter.h"
#include "paintly/PaintlySettings.h"
#include "views/OrigView.h"
#include "views/PaintViewHost.h"
#include "views/StatusText.h"

class BrushDialog;
class Fl_Box;
class Fl_Window;
class Fl_Menu_Bar;
class MainMenu;
class MainWindow;
class PaintView;
class PaintlyDialog;
class RunProgressBox;
class ScrollingViews;

// "&Faster": a long pass shows its result at the end; "&Safer": the user watches it grow.
enum class BufferMode { kFaster, kSafer };

class PainterUI : public DocumentHost, public PaintViewHost {
 public:
  explicit PainterUI(PaintDocument& document);
  ~PainterUI() override;
  PainterUI(const PainterUI&) = delete;
  PainterUI& operator=(const PainterUI&) = delete;

  void Show();
  // Loads a picture as the source, then fits the window and the views to it. False,
  // after an alert, when it could not be loaded (nothing changed then).
  bool LoadPicture(const std::string& path);
  // Installs a picture already read (a video's first frame) as LoadPicture does, named
  // `name` in the title. False, after an alert, when it could not be.
  bool SetPicture(RgbImage picture, const std::string& name);
  // Loads the first picture file of a dropped URI list, as "&Load Image..." does.
  void LoadDropped(const std::string& uriList);
  // Hides every window, so the event loop ends (unless the user keeps the painting open).
  void Quit();
  // True when the painting may be replaced or thrown away: it holds nothing unsaved, or
  // the user asked to save it and it was saved, or chose to discard it. False on Cancel.
  bool MayDiscardPainting();
  // The last thing that happened, for the status line.
  void SetEvent(const std::string& text);
  PaintDocument& document() const { return document_; }
  // The source view shows that picture; the "&Display" menu marks it.
  void ShowPicture(ShowType showType);
  BrushTable& Brushes() { return brushes_; }

  // DocumentHost and PaintViewHost: wrapped to a readable width (Alerts.h).
  void Alert(const std::string& message) override;

  // PaintViewHost
  void StrokeDabbed(int kind, int x, int y) override;
  // The right-button line: the size moves the "Size" slider only within its range.
  void DirectionDrawn(float x, float y, int length) override;
  void ShowRunProgress(const RunProgress* progress) override;
  bool CancelPressed() override;
  void ShowVideoProgress(long framesDone, long frames, double fraction) override;
  void ShowVideoFrame(const RgbImage* frame) override;
  void Report(const std::string& text) override { SetEvent(text); }

  MainWindow* mainWindow = nullptr;
  Fl_Menu_Bar* menuBar = nullptr;
  PaintView* paintView = nullptr;
  OrigView* origView = nullptr;
  ScrollingViews* views = nullptr;  // both views, their scroll position and zoom
  BufferMode bufferMode = BufferMode::kFaster;
  BrushSettings brush;
  PaintlyParams paintly;
  uint32_t seed = 0;  // the random generator's at the start: a video's seed
  Painter painter;
  std::string savedName;  // the file name (no folders) last saved; empty before any save
  std::unique_ptr<BrushDialog> brushDialog;
  std::unique_ptr<PaintlyDialog> paintlyDialog;

 private:
  void BuildMainWindow();
  void PictureLoaded();
  void ShowStatus();
  // The pointer's picture pixel and its colour, when it is over one of the views.
  void TrackPointer();
  static int Dispatch(int event, Fl_Window* window);
  static void LoadPendingDrop(void* ui);

  PaintDocument& document_;
  BrushTable brushes_;
  std::unique_ptr<MainMenu> menu_;
  RunProgressBox* progressBox_ = nullptr;  // a child of the main window
  Fl_Box* status_ = nullptr;                // the status line, a child of the main window
  StatusInfo statusInfo_;
  std::string statusShown_;
  std::string statusFile_;  // VELMORANT_STATUS_FILE
  std::string pendingDrop_;  // a dropped file, loaded once the drop is over
};
