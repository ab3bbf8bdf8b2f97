// MainMenu: the main window's menu bar items and the commands behind them.
// "&File", "&Display", "&Options", "&Help"; every shortcut is Alt plus the underlined
// letter, duplicates included (the menu bar picks the first match), except "Zoom Out" and
// "Zoom In" (Ctrl+minus, Ctrl+plus). The bar carries this
// object as its user data; an item's own user data is the value it stands for, read
// with Fl_Menu_Item::argument().
#pragma once

class Fl_Menu_Bar;
class PainterUI;

class MainMenu {
 public:
  explicit MainMenu(PainterUI& ui) : ui_(ui) {}
  MainMenu(const MainMenu&) = delete;
  MainMenu& operator=(const MainMenu&) = delete;

  // The bar shows the items and calls back into this menu.
  void Attach(Fl_Menu_Bar* bar);

  void LoadImage();
  void SaveImage();
  void ShowBrushDialog();
  void ShowPaintlyDialog();
  void LoadEdgeImage();
  void LoadAnotherImage();
  void Quit();
  void ShowPicture(int showType);  // 0 source, 1 edge image, 2 another image
  void SetBufferMode(int mode);    // 0 "&Faster", 1 "&Safer"
  void Zoom(int direction);       // -1 "Zoom Out", 1 "Zoom In"
  void About();

 private:
  PainterUI& ui_;
};
