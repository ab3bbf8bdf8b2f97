// LabelWidth: how wide a label is in the toolkit's normal font at the user's size ('&'
// marks a shortcut and takes no room), so dialogs can size their rows to the text.
// Needs the display open (main opens it before building the windows).
#pragma once

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

#include <initializer_list>

#include "settings/KindTable.h"

// A size chosen for the toolkit's default normal size (14), at the user's size.
inline int ScaledSize(int size) { return (size * FL_NORMAL_SIZE + 7) / 14; }

inline int TextWidth(const char* text, Fl_Font font, int size) {
  int w = 0, h = 0;
  fl_font(font, size);
  fl_measure(text, w, h, 0);
  return w;
}

inline int LabelWidth(const char* label) { return TextWidth(label, FL_HELVETICA, FL_NORMAL_SIZE); }

// The widest of several labels.
inline int WidestLabel(std::initializer_list<const char*> labels) {
  int widest = 0;
  for (const char* label : labels) {
    const int w = LabelWidth(label);
    if (w > widest) widest = w;
  }
  return widest;
}

// The widest item of a kind table, as a choice shows it.
inline int WidestLabel(const KindTable& kinds) {
  int widest = 0;
  for (const KindRow& row : kinds) {
    const int w = LabelWidth(row.label);
    if (w > widest) widest = w;
  }
  return widest;
}
