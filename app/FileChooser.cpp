#include "app/FileChooser.h"

#include <sys/stat.h>

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

#include <cstdlib>

namespace {
std::string gLastFolder;  // where the last picked file was; empty: the working folder

struct Session {
  Fl_File_Chooser* chooser = nullptr;
  Fl_File_Input* name = nullptr;
  Fl_Return_Button* ok = nullptr;
  bool picked = false;
  std::string path;
};

template <class T>
T* FindWidget(Fl_Group* group) {
  for (int i = 0; i < group->children(); ++i) {
    Fl_Widget* child = group->child(i);
    if (T* found = dynamic_cast<T*>(child)) return found;
    if (Fl_Group* sub = child->as_group())
      if (T* found = FindWidget<T>(sub)) return found;
  }
  return nullptr;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Folder(const Session& s) {
  const char* folder = s.chooser->directory();
  return folder ? folder : "";
}

void SelectAll(Fl_File_Input* name) { name->position(name->size(), 0); }

void ShowFolder(Session& s, const std::string& folder) {
  s.chooser->directory(folder.c_str());  // the toolkit puts the folder's path in the field
  SelectAll(s.name);
}

// The field's text as the user left it: a folder opens, a file is the answer.
void Accept(Session& s, const char* text) {
  if (!text || !*text) return;
  const char* home = std::getenv("HOME");
  const std::string path = ResolveTypedPath(text, Folder(s), home ? home : "");
  if (IsFolder(path)) {
    ShowFolder(s, path);
    return;
  }
  s.path = path;
  s.picked = true;
  s.chooser->hide();
}

void OnName(Fl_Widget*, void* data) {
  Session& s = *static_cast<Session*>(data);
  const char* text = s.name->value();
  const int event = Fl::event();
  if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
    Accept(s, text);
    return;
  }
  // A click on the folder bar above the text leaves that folder's path: open it.
  const std::string typed = text ? text : "";
  if (event != FL_KEYBOARD && event != FL_PASTE && !typed.empty() && typed.back() == '/' && IsFolder(typed)) {
    ShowFolder(s, typed);
    return;
  }
  // Typing and pasting change nothing else: the text stays exactly as entered.
  if (typed.empty())
    s.ok->deactivate();
  else
    s.ok->activate();
}

void OnOk(Fl_Widget*, void* data) {
  Session& s = *static_cast<Session*>(data);
  Accept(s, s.name->value());
}
}  // namespace

bool ChooseFile(const char* message, const char* patterns, const char* preset, ChooserMode mode,
                std::string& path) {
  const std::string start = !gLastFolder.empty() && IsFolder(gLastFolder) ? gLastFolder : ".";
  Fl_File_Chooser chooser(start.c_str(), patterns,
                          mode == ChooserMode::kSave ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE, message);
  Session s;
  s.chooser = &chooser;
  Fl_Window* window = chooser.previewButton->window();
  s.name = FindWidget<Fl_File_Input>(window);
  s.ok = FindWidget<Fl_Return_Button>(window);
  if (!s.name || !s.ok) {  // a toolkit laid out otherwise: its own chooser as it is
    const char* chosen = fl_file_chooser(message, patterns, preset);
    if (chosen) path = chosen;
    return chosen != nullptr;
  }
  s.name->callback(OnName, &s);
  s.name->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY_ALWAYS);
  s.ok->callback(OnOk, &s);
  chooser.show();
  if (preset && *preset) s.name->value(preset);
  SelectAll(s.name);
  if (s.name->size() > 0) s.ok->activate();
  while (chooser.shown()) Fl::wait();
  // A double click on a file closes the chooser with the toolkit's own answer.
  if (!s.picked) {
    const char* chosen = chooser.value();
    if (chosen && *chosen && !IsFolder(chosen)) {
      const char* home = std::getenv("HOME");
      s.path = ResolveTypedPath(chosen, Folder(s), home ? home : "");
      s.picked = true;
    }
  }
  if (!s.picked) return false;
  const size_t slash = s.path.find_last_of('/');
  if (slash != std::string::npos) gLastFolder = slash == 0 ? "/" : s.path.substr(0, slash);
  path = s.path;
  return true;
}
