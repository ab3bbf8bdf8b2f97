// PainterUI: the main window and what its parts share. Owns the painter, the brush and
// Paintly settings, the brush table, the menu (MainMenu) and the two dialogs
// (BrushDialog, PaintlyDialog), which edit the settings and run the commands. Loading a
// picture names it in the title and fits the window to it (scrolling views when the
// picture is larger than the screen allows). As the document's and the canvas view's
// host it shows alerts and what the view reports. Builds every window hidden;
// Show() shows the main window. Closing it, like "&Quit", hides every window so the
// event loop returns.
#pragma once

#include <memory>
#include <string>

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
#include "painter/Painter.h"
#include "paintly/PaintlySettings.h"
#include "views/PaintViewHost.h"

class BrushDialog;
class Fl_Menu_Bar;
class MainMenu;
class MainWindow;
class OrigView;
class PaintView;
class PaintlyDialog;
class RunProgressBox;
class ScrollingViews;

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
  // Loads the first picture file of a dropped URI list, as "&Load Image..." does.
  void LoadDropped(const std::string& uriList);
  // Hides every window, so the event loop ends.
  void Quit();
  PaintDocument& document() const { return document_; }
  // The source view shows picture `showType` (0 source, 1 edge, 2 another); the
  // "&Display" menu marks it.
  void ShowPicture(int showType);
  BrushTable& Brushes() { return brushes_; }

  // DocumentHost and PaintViewHost: wrapped to a readable width (Alerts.h).
  void Alert(const std::string& message) override;

  // PaintViewHost
  void StrokeDabbed(int kind, int x, int y) override;
  // The right-button line: the size moves the "Size" slider only within its range.
  void DirectionDrawn(float x, float y, int length) override;
  void ShowRunProgress(const RunProgress* progress) override;
  bool CancelPressed() override;
  void Painted(const std::string& news) override;

  MainWindow* mainWindow = nullptr;
  Fl_Menu_Bar* menuBar = nullptr;
  PaintView* paintView = nullptr;
  OrigView* origView = nullptr;
  ScrollingViews* views = nullptr;  // both views, their scroll position and zoom
  int bufferMode = 0;  // 0 "&Faster": show the result at the end; 1 "&Safer": watch it grow
  BrushSettings brush;
  PaintlyParams paintly;
  Painter painter;
  std::string news;  // what the last command did
  std::unique_ptr<BrushDialog> brushDialog;
  std::unique_ptr<PaintlyDialog> paintlyDialog;

 private:
  void BuildMainWindow();
  void PictureLoaded();

  PaintDocument& document_;
  BrushTable brushes_;
  std::unique_ptr<MainMenu> menu_;
  RunProgressBox* progressBox_ = nullptr;  // a child of the main window
};
