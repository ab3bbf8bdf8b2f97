/*
 * Wraps message text to a pixel width and shows it in the toolkit's modal boxes. The text is cut
 * at its own newlines, each line is split into breakable pieces, and the pieces are packed
 * greedily onto output lines. Widths come from a callback, so the wrapping itself needs no
 * display; only the alert path opens one and sets the message font before measuring.
 */
#include "app/Alerts.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <vector>

namespace {
// Tests run from the highest lead byte down, so 0xE2 gives 3. A stray continuation byte counts as
// 1, which keeps the caller's loop moving.
size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Pieces end after a space or a '/': the places a line may break.
std::vector<std::string> Pieces(const std::string& line) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : line) {
    // The break character stays on its piece: "a/b c" gives "a/", "b " and "c".
    piece += c;
    if (c == ' ' || c == '/') {
      out.push_back(piece);
      piece.clear();
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

void WrapLine(const std::string& line, int maxWidth, const std::function<int(const std::string&)>& width,
              std::string& out) {
  std::string current;
  auto emit = [&] {
    out += TrimRight(current) + "\n";
    current.clear();
  };
  for (const std::string& piece : Pieces(line)) {
    // Measured without trailing spaces, since a space at the break is trimmed from the output
    // anyway.
    if (width(TrimRight(current + piece)) <= maxWidth) {
      current += piece;
      continue;
    }
    // A line holding only spaces is dropped here instead of coming out blank.
    if (!TrimRight(current).empty()) emit();
    current.clear();
    if (width(TrimRight(piece)) <= maxWidth) {
      current = piece;
      continue;
    }
    // One word wider than the box: break it between characters.
    for (size_t i = 0; i < piece.size();) {
      const size_t n = Utf8Length(static_cast<unsigned char>(piece[i]));
      const std::string ch = piece.substr(i, n);
      // The empty test lets a character wider than the box stand alone without a blank line before
      // it.
      if (!current.empty() && width(current + ch) > maxWidth) emit();
      current += ch;
      i += n;
    }
  }
  // No newline here: WrapText adds one only where the text had one.
  out += TrimRight(current);
}
}  // namespace

std::string WrapText(const std::string& text, int maxWidth, const std::function<int(const std::string&)>& width) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    WrapLine(text.substr(start, end == std::string::npos ? std::string::npos : end - start), maxWidth, width, out);
    if (end == std::string::npos) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

std::string WrapForAlert(const std::string& text) {
  fl_open_display();  // fonts are measured on the display
  fl_font(fl_message_font_, fl_message_size_ > 0 ? fl_message_size_ : FL_NORMAL_SIZE);
  return WrapText(text, kAlertWidth, [](const std::string& s) {
    int w = 0, h = 0;
    // With w at 0 fl_measure does no wrapping of its own, and the last 0 makes it measure '@' as
    // plain text.
    fl_measure(s.c_str(), w, h, 0);
    return w;
  });
}

// The "%s" keeps percent signs in the text from being read as formats.
void ShowAlert(const std::string& text) { fl_alert("%s", WrapForAlert(text).c_str()); }

void ShowMessage(const std::string& text) { fl_message("%s", WrapForAlert(text).c_str()); }
