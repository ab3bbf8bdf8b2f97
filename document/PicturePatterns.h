// The picture kinds the file choosers offer, in one table: every kind together first,
// then each alone. ChooserPatterns() is the chooser's filter text (one "Name (pattern)"
// per filter, tab-separated), built from the table.
#pragma once

#include <string>

struct PicturePattern {
  const char* name;
  const char* pattern;
};

inline constexpr PicturePattern kPicturePatterns[] = {
    {"Pictures", "*.{bmp,png,jpg,jpeg}"},
    {"BMP", "*.bmp"},
    {"PNG", "*.png"},
    {"JPEG", "*.{jpg,jpeg}"},
};

inline std::string ChooserPatterns() {
  std::string text;
  for (const PicturePattern& p : kPicturePatterns) {
    if (!text.empty()) text += '\t';
    text += std::string(p.name) + " (" + p.pattern + ")";
  }
  return text;
}
