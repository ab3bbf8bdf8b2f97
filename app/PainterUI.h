// PainterUI: the main window and what its parts share. Owns the brush and Paintly
// settings, the brush table, the menu (MainMenu) and the two dialogs (BrushDialog,
// PaintlyDialog), which edit the settings and run the commands. As the document's host
// it shows alerts, names the picture in the title and fits the window to a new picture
// (scrolling views when the picture is larger than the screen allows); as the canvas's
// host it hands
// the view the brushes and Paintly settings to paint with. Builds every window hidden;
// Show() shows the main window. Closing it, like "&Quit", hides every window so the
// event loop returns.
#pragma once

#include <memory>
#include <string>

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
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
  // Loads the first picture file of a dropped URI list, as "&Load Image..." does.
  void LoadDropped(const std::string& uriList);
  // Hides every window, so the event loop ends.
  void Quit();
  PaintDocument& document() const { return document_; }
  // The source view shows picture `showType` (0 source, 1 edge, 2 another); the
  // "&Display" menu marks it.
  void ShowPicture(int showType);

  // DocumentHost and PaintViewHost: wrapped to a readable width (Alerts.h).
  void Alert(const std::string& message) override;
  void PictureLoaded(int w, int h) override;

  // PaintViewHost
  BrushTable& Brushes() override { return brushes_; }
  const PaintlyParams& PaintlySettings() const override { return paintly; }
  bool WatchPainting() const override { return bufferMode != 0; }
  void MarkSource(int kind, int x, int y) override;
  // The right-button line: the size moves the "Size" slider only within its range.
  void SetDirection(float x, float y) override;
  void SetSize(int n) override;
  void ShowRunProgress(const RunProgress* progress) override;
  bool CancelPressed() override;

  MainWindow* mainWindow = nullptr;
  Fl_Menu_Bar* menuBar = nullptr;
  PaintView* paintView = nullptr;
  OrigView* origView = nullptr;
  ScrollingViews* views = nullptr;  // both views, their scroll position and zoom
  int bufferMode = 0;  // 0 "&Faster": show the result at the end; 1 "&Safer": watch it grow
  BrushSettings brush;
  PaintlyParams paintly;
  std::unique_ptr<BrushDialog> brushDialog;
  std::unique_ptr<PaintlyDialog> paintlyDialog;

 private:
  void BuildMainWindow();

  PaintDocument& document_;
  BrushTable brushes_;
  std::unique_ptr<MainMenu> menu_;
  RunProgressBox* progressBox_ = nullptr;  // a child of the main window
};
