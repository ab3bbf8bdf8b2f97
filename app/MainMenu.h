// MainMenu: the main window's menu bar items and the commands behind them.
// "&File", "&Edit", "&Display", "&Options", "&Help"; every shortcut is Alt plus the
// underlined letter, duplicates included (the menu bar picks the first match), except
// "&Undo" (Ctrl+Z), "&Redo" (Ctrl+Shift+Z), "Zoom Out" and "Zoom In" (Ctrl+minus,
// Ctrl+plus), "Fit to Window" (Ctrl+0) and "Actual Size" (Ctrl+1). Beside them a toolkit
// handler takes Ctrl+O, Ctrl+S, Ctrl+Q, Ctrl+Y (redo), Ctrl+= (zoom in) and F1 ("&About"). "&Display" and "&Options" are radio items marking what is on. The
// bar carries this object as its user data; an item's own user data is the value it
// stands for, read with Fl_Menu_Item::argument(). Items are drawn with a gap between the
// label and the shortcut, and the File items the handler serves show its Ctrl key too. "&Load Image...", "Paint Video..." (Alt+V) and a drop ask before an
// unsaved painting goes.
#pragma once

#include <FL/Fl_Widget.H>

#include "app/PainterUI.h"

class Fl_Menu_Bar;

class MainMenu {
 public:
  explicit MainMenu(PainterUI& ui) : ui_(ui) {}
  ~MainMenu();
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  // The bar shows the items and calls back into this menu.
  void Attach(Fl_Menu_Bar* bar);

  void LoadImage();
  // True when the painting was written (the chooser proposes the last name saved).
  bool SaveImage();
  void ShowBrushDialog();
  void ShowPaintlyDialog();
  // "Paint Video...": the input, the output (.mp4, .webm or .mkv), then a run with the
  // current Paintly settings and the program's seed (PaintView::StartVideo). The input's
  // first frame is read before anything changes, and before the question about an
  // unsaved painting: a file that is no video only brings an alert.
  void PaintVideo();
  void LoadEdgeImage();
  void LoadAnotherImage();
  void Quit();
  void ShowPicture(ShowType showType);
  void SetBufferMode(BufferMode mode);
  void Zoom(int direction);       // -1 "Zoom Out", 1 "Zoom In"
  void FitToWindow();
  void ActualSize();
  void About();
  void Undo();
  void Redo();
  // Marks the "&Display" item of the picture shown (after it changed elsewhere).
  void MarkPicture(ShowType showType);

 private:
  void MarkRadio(Fl_Callback* callback, int value);

  PainterUI& ui_;
};
