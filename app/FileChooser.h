// FileChooser: every file the user picks goes through here. It is the toolkit's own
// chooser (Fl_File_Chooser, titled with the message), with its name field taken over:
// what the user types or pastes is kept exactly as typed, with no completion rewriting
// it, and only Enter or the OK button reads it. A relative name is taken in the folder
// the chooser shows, "~/" is the home folder, a folder's name opens that folder. The
// next chooser opens in the folder of the last file picked (at first the working one).
#pragma once

#include <string>

enum class ChooserMode { kOpen, kSave };

// Shows the modal chooser until the user picks a file or cancels. `patterns` is the
// toolkit's filter text; `preset` the proposed name (selected, so typing replaces it).
// A name that does not exist is returned too: the caller's reader says so, naming it.
// False when cancelled.
bool ChooseFile(const char* message, const char* patterns, const char* preset, ChooserMode mode,
                std::string& path);

// The path for what the user typed, seen from `folder`: an absolute name stays as it is,
// "~" and "~/..." start at `home`, anything else is inside `folder`.
inline std::string ResolveTypedPath(const std::string& typed, const std::string& folder, const std::string& home) {
  if (typed.empty() || typed[0] == '/') return typed;
  if (!home.empty() && (typed == "~" || typed.compare(0, 2, "~/") == 0)) {
    const std::string rest = typed.substr(1);
    return (home.back() == '/' && !rest.empty() ? home.substr(0, home.size() - 1) : home) + rest;
  }
  if (folder.empty()) return typed;
  return folder.back() == '/' ? folder + typed : folder + "/" + typed;
}
