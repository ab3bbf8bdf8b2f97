/*
 * Turns a picked menu item, or one of a few extra keys, into a command on the attached MainMenu.
 * An item's callback finds that object through the bar's user data and, for the display, buffer
 * and zoom items, reads a value from the item itself. The command then asks for file names where
 * it needs them and acts on the PainterUI it was built with. The item table and the shortcut
 * pointer are shared by the whole program, so Attach must run before a callback or key can reach
 * an object.
 */
#include "app/MainMenu.h"

#include <cstring>
#include <filesystem>

#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <string>

#include "app/Alerts.h"
#include "app/BrushDialog.h"
#include "app/FileChooser.h"
#include "app/MenuItemData.h"
#include "app/PainterUI.h"
#include "app/PaintlyDialog.h"
#include "app/ScrollingViews.h"
#include "formats/PictureFormats.h"
#include "video/VideoReader.h"
#include "video/VideoRun.h"
#include "video/VideoWriter.h"
#include "views/OrigView.h"
#include "views/PaintView.h"

namespace {
// The toolkit hands an item's callback the menu bar, not the item. The cast holds because Attach
// stores a plain MainMenu pointer there.
MainMenu& MenuOf(Fl_Widget* bar) { return *static_cast<MainMenu*>(bar->user_data()); }
// mvalue() is the item just picked, and argument() undoes ItemData: "Zoom Out" was stored as -1
// and comes back as -1.
int ChosenValue(Fl_Widget* bar) { return static_cast<int>(static_cast<Fl_Menu_*>(bar)->mvalue()->argument()); }

void OnLoadImage(Fl_Widget* w, void*) { MenuOf(w).LoadImage(); }
void OnSaveImage(Fl_Widget* w, void*) { MenuOf(w).SaveImage(); }

void OnBrushes(Fl_Widget* w, void*) { MenuOf(w).ShowBrushDialog(); }
void OnPaintly(Fl_Widget* w, void*) { MenuOf(w).ShowPaintlyDialog(); }
void OnPaintVideo(Fl_Widget* w, void*) { MenuOf(w).PaintVideo(); }
void OnLoadEdgeImage(Fl_Widget* w, void*) { MenuOf(w).LoadEdgeImage(); }
void OnLoadAnotherImage(Fl_Widget* w, void*) { MenuOf(w).LoadAnotherImage(); }
void OnQuit(Fl_Widget* w, void*) { MenuOf(w).Quit(); }
void OnDisplay(Fl_Widget* w, void*) { MenuOf(w).ShowPicture(static_cast<ShowType>(ChosenValue(w))); }
void OnBufferMode(Fl_Widget* w, void*) { MenuOf(w).SetBufferMode(static_cast<BufferMode>(ChosenValue(w))); }
void OnAbout(Fl_Widget* w, void*) { MenuOf(w).About(); }
void OnZoom(Fl_Widget* w, void*) { MenuOf(w).Zoom(ChosenValue(w)); }
void OnFitToWindow(Fl_Widget* w, void*) { MenuOf(w).FitToWindow(); }
void OnActualSize(Fl_Widget* w, void*) { MenuOf(w).ActualSize(); }
void OnUndo(Fl_Widget* w, void*) { MenuOf(w).Undo(); }
void OnRedo(Fl_Widget* w, void*) { MenuOf(w).Redo(); }

constexpr int kRadio = FL_MENU_RADIO;
constexpr int kRadioOn = FL_MENU_RADIO | FL_MENU_VALUE;

// Not const: Attach writes label types into these rows and MarkRadio their on/off flags. A row
// with null text closes a submenu and the last one closes the table, so a new submenu needs its
// own closing row. The two rows that start as kRadioOn must agree with what the program shows and
// uses at the start, as kFaster does with PainterUI::bufferMode.
Fl_Menu_Item kMainMenu[] = {
    {"&File", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Load Image...", FL_ALT + 'l', OnLoadImage, ItemData(0), 0, 0, 0, 0, 0},
    {"&Save Image...", FL_ALT + 's', OnSaveImage, ItemData(0), 0, 0, 0, 0, 0},
    {"&Brushes...", FL_ALT + 'b', OnBrushes, ItemData(0), 0, 0, 0, 0, 0},
    {"&Paintly...", FL_ALT + 'p', OnPaintly, ItemData(0), 0, 0, 0, 0, 0},
    {"Paint Video...", FL_ALT + 'v', OnPaintVideo, ItemData(0), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Load Edge Image...", FL_ALT + 'e', OnLoadEdgeImage, ItemData(0), 0, 0, 0, 0, 0},
    {"Load Another Image...", FL_ALT + 'a', OnLoadAnotherImage, ItemData(0), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"&Quit", FL_ALT + 'q', OnQuit, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Edit", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Undo", FL_CTRL + 'z', OnUndo, ItemData(0), 0, 0, 0, 0, 0},
    {"&Redo", FL_CTRL + FL_SHIFT + 'z', OnRedo, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Display", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Original Image", FL_ALT + 'o', OnDisplay, ItemData(ShowType::kSource), kRadioOn, 0, 0, 0, 0},
    {"&Edge Image", FL_ALT + 'e', OnDisplay, ItemData(ShowType::kEdge), kRadio, 0, 0, 0, 0},
    {"&Another Image", FL_ALT + 'a', OnDisplay, ItemData(ShowType::kAnother), kRadio | FL_MENU_DIVIDER, 0, 0, 0, 0},
    {"Zoom Out", FL_CTRL + '-', OnZoom, ItemData(-1), 0, 0, 0, 0, 0},
    {"Zoom In", FL_CTRL + '+', OnZoom, ItemData(1), 0, 0, 0, 0, 0},
    {"Fit to Window", FL_CTRL + '0', OnFitToWindow, ItemData(0), 0, 0, 0, 0, 0},
    {"Actual Size", FL_CTRL + '1', OnActualSize, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Options", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&Faster", FL_ALT + 'f', OnBufferMode, ItemData(BufferMode::kFaster), kRadioOn, 0, 0, 0, 0},
    {"&Safer", FL_ALT + 's', OnBufferMode, ItemData(BufferMode::kSafer), kRadio, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {"&Help", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0},
    {"&About", FL_ALT + 'a', OnAbout, ItemData(0), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// The standard shortcuts an item cannot carry beside its own: the menu bar's items keep
// the Alt ones. Asked only after no widget took the key; never while a modal box is up.
MainMenu* gShortcutMenu = nullptr;

// Returning 1 tells the toolkit the key was used; 0 lets it look further.
int StandardShortcut(int event) {
  if (event != FL_SHORTCUT || !gShortcutMenu || Fl::modal()) return 0;
  MainMenu& menu = *gShortcutMenu;
  const int key = Fl::event_key();
  // The event state also carries Caps Lock, Num Lock and the mouse buttons. Without the mask,
  // Ctrl+O with Num Lock on would not equal FL_CTRL below.
  const int mods = Fl::event_state() & (FL_CTRL | FL_ALT | FL_META | FL_SHIFT);
  if (key == FL_F + 1 && mods == 0) {
    menu.About();
    return 1;
  }
  // An exact match, so Ctrl+Shift+S or Ctrl+Alt+S is not taken for Ctrl+S.
  if (mods != FL_CTRL) return 0;
  switch (key) {
    case 'o':
      menu.LoadImage();
      return 1;
    case 's':
      menu.SaveImage();
      return 1;
    case 'q':
      menu.Quit();
      return 1;
    case 'y':
      menu.Redo();
      return 1;
    case '=':  // Zoom In's key without Shift, as image editors take it
      menu.Zoom(1);
      return 1;
    default:
      return 0;
  }
}

bool ChoosePicture(const char* message, const char* preset, ChooserMode mode, std::string& path) {
  // Built at the first call and kept for the program's life.
  static const std::string patterns = ChooserPatterns();
  return ChooseFile(message, patterns.c_str(), preset, mode, path);
}

// The toolkit's menus put an item's shortcut right after the widest label, so a radio
// item's label ran into it ("FasterAlt+F"). Items measure one gap wider than they draw.
// An item has one shortcut, its Alt one; the standard shortcut the handler above gives it
// too is drawn after its label, so the menu shows both.
constexpr Fl_Labeltype kItemLabel = FL_FREE_LABELTYPE;

// Matches the whole label, ampersand and dots included, so a label changed in kMainMenu must
// change here too. Null means the item has no second shortcut to draw or measure.
const char* StandardShortcutText(const char* label) {
  static const struct {
    const char* label;
    const char* keys;
  } kShown[] = {{"&Load Image...", "Ctrl+O"}, {"&Save Image...", "Ctrl+S"}, {"&Quit", "Ctrl+Q"}};
  for (const auto& row : kShown)
    if (std::strcmp(row.label, label) == 0) return row.keys;
  return nullptr;
}

// Measures in the current font, so callers set fl_font first. A width of 0 going in means no
// wrapping, and the last argument keeps "@" from being read as a symbol.
int TextWidth(const char* text) {
  int w = 0, h = 0;
  fl_measure(text, w, h, 0);
  return w;
}

void DrawItemLabel(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
  fl_font(label->font, label->size);
  fl_color(static_cast<Fl_Color>(label->color));
  fl_draw(label->value, x, y, w, h, align, label->image);
  // In a column that ends a gap before the menu's own column of Alt shortcuts.
  if (const char* keys = StandardShortcutText(label->value)) {
    // With a label size of 14, "Alt+W" 40 pixels wide and w = 200, altColumn is 40 + 28 = 68, so
    // the Ctrl text ends 132 pixels from x.
    const int altColumn = TextWidth("Alt+W") + 2 * label->size;
    // The left bit has to go before the right one is set, or the text would not move to the right;
    // the other alignment bits stay.
    fl_draw(keys, x, y, w - altColumn, h, (align & ~FL_ALIGN_LEFT) | FL_ALIGN_RIGHT, static_cast<Fl_Image*>(nullptr));
  }
}

// Must leave room for what DrawItemLabel draws. At size 14, a label of 90 pixels with keys of 45
// gives 90 + 14 + 45 + 28 = 177; without keys it gives 118.
void MeasureItemLabel(const Fl_Label* label, int& w, int& h) {
  fl_font(label->font, label->size);
  w = h = 0;
  fl_measure(label->value, w, h);
  if (const char* keys = StandardShortcutText(label->value)) w += label->size + TextWidth(keys);
  w += 2 * label->size;
}
}  // namespace

// The bar uses kMainMenu itself and not a copy, which is why later changes to the rows' flags show
// in the menu.
void MainMenu::Attach(Fl_Menu_Bar* bar) {
  Fl::set_labeltype(kItemLabel, DrawItemLabel, MeasureItemLabel);
  // Closing rows have no text to draw, and submenu titles have no shortcut to keep clear of, so
  // both keep the normal label type.
  for (Fl_Menu_Item& item : kMainMenu)
    if (item.text && !item.submenu()) item.labeltype(kItemLabel);
  bar->menu(kMainMenu);
  bar->user_data(this);
  // Added only when no menu holds the handler; attaching a second menu just moves the pointer to
  // it.
  if (!gShortcutMenu) Fl::add_handler(StandardShortcut);
  gShortcutMenu = this;
}

// A menu that was not attached, or was replaced by a later one, leaves the handler to its present
// owner.
MainMenu::~MainMenu() {
  if (gShortcutMenu != this) return;
  Fl::remove_handler(StandardShortcut);
  gShortcutMenu = nullptr;
}

// The light is read after the step, so the dialog shows what the painter holds now. With nothing
// to undo, only the status line changes.
void MainMenu::Undo() {
  const bool undone = ui_.painter.Undo();
  if (undone) {
    ui_.paintlyDialog->ShowLight(ui_.painter.Light());
    ui_.paintView->Refresh();
  }
  ui_.SetEvent(undone ? "Undid one step" : "Nothing to undo");
}
void MainMenu::Redo() {
  const bool redone = ui_.painter.Redo();
  if (redone) {
    ui_.paintlyDialog->ShowLight(ui_.painter.Light());
    ui_.paintView->Refresh();
  }
  ui_.SetEvent(redone ? "Redid one step" : "Nothing to redo");
}

// The callback identifies the radio group: with OnDisplay and kEdge, "Edge Image" goes on, the
// other two pictures go off, and the zoom items stay as they are. Only flags change and no
// callback runs, so a command may call this without starting itself again.
void MainMenu::MarkRadio(Fl_Callback* callback, int value) {
  for (Fl_Menu_Item& item : kMainMenu) {
    if (!item.text || item.callback_ != callback) continue;
    if (item.argument() == value)
      item.set();
    else
      item.clear();
  }
}

// PainterUI::ShowPicture calls this, so the mark follows the view whether the change came from the
// menu or from a newly loaded picture.
void MainMenu::MarkPicture(ShowType showType) { MarkRadio(OnDisplay, static_cast<int>(showType)); }

void MainMenu::LoadImage() {
  PaintDocument& document = ui_.document();
  std::string path;
  // The question about an unsaved painting comes only once a file is chosen; a cancelled chooser
  // asks nothing.
  if (ChoosePicture("Open File?", document.GetImageName(), ChooserMode::kOpen, path) && ui_.MayDiscardPainting())
    ui_.LoadPicture(path);
}

// PainterUI::MayDiscardPainting relies on the result: false, after a cancelled chooser or a failed
// write, keeps the painting open.
bool MainMenu::SaveImage() {
  const std::string preset = ui_.savedName.empty() ? "save.bmp" : ui_.savedName;
  std::string path;
  if (!ChoosePicture("Save File?", preset.c_str(), ChooserMode::kSave, path)) return false;
  std::string reason;
  if (!ui_.painter.Save(path, &reason)) {
    const char* heading = Painter::SavesStrokes(path) ? "Can't save SVG file" : "Can't save bitmap file";
    ui_.Alert(std::string(heading) + "\n\n" + path + ": " + reason);
    return false;
  }
  // Set only after a successful write and without the folders: "/pictures/art.png" makes the next
  // save propose "art.png".
  ui_.savedName = std::filesystem::path(path).filename().string();
  ui_.SetEvent("Saved " + ui_.savedName);
  if (Painter::SavesStrokes(path) && ui_.painter.StrokesFlattened())
    ui_.Alert("The SVG holds the strokes flat\n\n" + path +
              ": relief and light show only in a picture file (.bmp, .png, .jpg).");
  return true;
}

void MainMenu::ShowBrushDialog() {
  ui_.brushDialog->Show();
  ui_.paintlyDialog->Hide();
}

void MainMenu::ShowPaintlyDialog() {
  ui_.brushDialog->Hide();
  ui_.paintlyDialog->Show();
}

// Each step that can fail or be cancelled returns before the picture is replaced, so the painting
// and the open dialogs stay as they were.
void MainMenu::PaintVideo() {
  std::string in, out;
  if (!ChooseFile("Open Video?", "*", "", ChooserMode::kOpen, in)) return;
  if (!ChooseFile("Save Video?", "Videos (*.{mp4,webm,mkv})", "painted.mp4", ChooserMode::kSave, out)) return;
  std::string reason;
  if (!CheckVideoName(out, &reason)) {
    ui_.Alert("Can't paint the video\n\n" + out + ": " + reason);
    return;
  }
  // The first frame: the window takes the video's size before the run shows its frames.
  reason.clear();
  auto reader = VideoReader::Open(in, &reason);
  VideoFrame first;
  // A reader that gives no frame and no reason gets one here, because the test below takes an
  // empty reason as success.
  if (reader && !reader->Next(first, &reason) && reason.empty()) reason = "no frames";
  if (!reader || !reason.empty()) {
    ui_.Alert("Can't paint the video\n\ncannot read " + in + ": " + reason);
    return;
  }
  // The frame is already held in `first`, and the job carries the file's path, not this reader.
  reader.reset();
  if (!ui_.MayDiscardPainting()) return;
  // Replaces the source picture, so it has to follow the question above. On failure SetPicture has
  // already shown an alert.
  if (!ui_.SetPicture(std::move(first.image), std::filesystem::path(in).filename().string())) return;
  VideoJob job;
  job.in = in;
  job.out = out;
  job.seed = ui_.seed;
  ui_.brushDialog->Hide();
  ui_.paintlyDialog->Hide();
  ui_.paintly.PrepareForRun();
  ui_.paintView->StartVideo(job, ui_.paintly, ui_.brush.edgeThreshold);
}

void MainMenu::LoadEdgeImage() {
  PaintDocument& document = ui_.document();
  std::string path;
  if (ChoosePicture("Open File?", document.GetImageName(), ChooserMode::kOpen, path)) {
    // A new edge image shows at once when the edge image is on display.
    if (document.LoadEdgeImage(path)) ui_.origView->Refresh();
  }
}

// Only redraws the view; which picture is on display does not change here.
void MainMenu::LoadAnotherImage() {
  PaintDocument& document = ui_.document();
  std::string path;
  if (ChoosePicture("Open File?", document.GetImageName(), ChooserMode::kOpen, path)) {
    if (document.LoadAnotherImage(path)) ui_.origView->Refresh();
  }
}

void MainMenu::Quit() { ui_.Quit(); }

// Picking "Another Image" before one is loaded shows the source instead, and
// PainterUI::ShowPicture then moves the radio mark back to "Original Image".
void MainMenu::ShowPicture(ShowType showType) {
  ui_.ShowPicture((showType == ShowType::kAnother && !ui_.document().anotherLoaded) ? ShowType::kSource : showType);
}

// Marks the item itself too, so the menu stays right when the mode is set by a direct call.
void MainMenu::SetBufferMode(BufferMode mode) {
  ui_.bufferMode = mode;
  ui_.paintView->SetWatchPainting(mode == BufferMode::kSafer);
  MarkRadio(OnBufferMode, static_cast<int>(mode));
}

// Only the sign counts: anything below 0 zooms out, and 0 zooms in like 1.
void MainMenu::Zoom(int direction) {
  if (direction < 0)
    ui_.views->ZoomOut();
  else
    ui_.views->ZoomIn();
}

void MainMenu::FitToWindow() { ui_.views->FitToWindow(); }

void MainMenu::ActualSize() { ui_.views->ActualSize(); }

// The keys named in this text are written by hand; a shortcut changed in kMainMenu or
// StandardShortcut must be changed here as well.
void MainMenu::About() {
  ShowMessage(
      "Velmorant\n\n"
      "A painterly rendering program: load a BMP, PNG or JPEG picture\n"
      "(or drop one on the window),\n"
      "paint over it with six brushes that take their colours from it,\n"
      "let the automatic pass or the layered Paintly renderer paint it\n"
      "for you, and save the painting as BMP, PNG or JPEG.\n\n"
      "Ctrl+minus and Ctrl+plus (or Ctrl+wheel) zoom out and in, Ctrl+0 fits\n"
      "the picture to the window, Ctrl+1 shows it at 1:1.\n\n"
      "Escape stops a long Paint or Paintly pass. Ctrl+Z undoes a stroke or a pass,\n"
      "Ctrl+Shift+Z or Ctrl+Y redoes it.\n\n"
      "Beside the Alt shortcuts in the menus: Ctrl+O loads a picture, Ctrl+S saves\n"
      "the painting, Ctrl+Q quits, F1 shows this box.");
}
