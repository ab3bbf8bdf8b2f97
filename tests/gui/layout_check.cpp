// gui_layout_check: builds the program's dialogs (unshown) and measures every label with
// the toolkit's own fl_measure, as it will be drawn: no label may overlap another widget
// or label, run out of its window, or be wider than the widget it sits in, and every
// choice item must fit its choice; every slider's value must fit its value box, and above
// the default font size slider labels and values must be larger than at it. Also checks
// that alert text wraps to kAlertWidth.
// VELMORANT_FONT_SIZE=<n> sets the toolkit's normal font size first, as in the program.
// Needs an X display. Prints each fault; exit status 1 when there is one.
#include <FL/Fl.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Alerts.h"
#include "app/BrushDialog.h"
#include "app/PainterUI.h"
#include "app/PaintlyDialog.h"
#include "document/PaintDocument.h"

namespace {
struct Box {
  int x0, y0, x1, y1;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

int faults = 0;
void Fault(const std::string& where, const std::string& what) {
  std::printf("FAIL %s: %s\n", where.c_str(), what.c_str());
  ++faults;
}

std::string Name(const Fl_Widget* w) { return w->label() ? std::string("\"") + w->label() + "\"" : "(unlabelled)"; }

void Collect(Fl_Group* g, std::vector<Fl_Widget*>& out) {
  for (int i = 0; i < g->children(); ++i) {
    Fl_Widget* c = g->child(i);
    if (Fl_Group* sub = c->as_group()) {
      Collect(sub, out);
    } else {
      out.push_back(c);
    }
  }
}

// A label's drawn size: the '&' that marks the underlined letter takes no room.
void MeasureLabel(const Fl_Widget* w, int& tw, int& th) {
  std::string text;
  const char* l = w->label();
  for (size_t i = 0; l[i]; ++i) {
    if (l[i] == '&' && l[i + 1] != '&') continue;
    text += l[i];
    if (l[i] == '&') ++i;
  }
  fl_font(w->labelfont(), w->labelsize());
  tw = th = 0;
  fl_measure(text.c_str(), tw, th, 0);
}

Box Rect(const Fl_Widget* w) { return {w->x(), w->y(), w->x() + w->w(), w->y() + w->h()}; }

// Where an outside label is drawn (Fl_Group::draw_outside_label); inside labels: false.
bool OutsideLabel(Fl_Widget* w, Box& box) {
  const Fl_Align a = w->align();
  if (!w->label() || !*w->label() || (a & FL_ALIGN_INSIDE) || !(a & 15)) return false;
  int tw = 0, th = 0;
  MeasureLabel(w, tw, th);
  if (a & FL_ALIGN_BOTTOM) {
    const int x = w->x() + (w->w() - tw) / 2;
    box = {x, w->y() + w->h(), x + tw, w->y() + w->h() + th};
  } else if (a & FL_ALIGN_TOP) {
    const int x = w->x() + (w->w() - tw) / 2;
    box = {x, w->y() - th, x + tw, w->y()};
  } else {
    const int y = w->y() + (w->h() - th) / 2;
    if (a & FL_ALIGN_LEFT)
      box = {w->x() - 3 - tw, y, w->x() - 3, y + th};
    else
      box = {w->x() + w->w() + 3, y, w->x() + w->w() + 3 + tw, y + th};
  }
  return true;
}

void CheckWindow(const char* title, Fl_Window* window) {
  std::vector<Fl_Widget*> widgets;
  Collect(window, widgets);
  const Box inside{0, 0, window->w(), window->h()};
  std::vector<std::pair<Fl_Widget*, Box>> labels;
  for (Fl_Widget* w : widgets) {
    const std::string where = std::string(title) + " " + Name(w);
    Box box{};
    if (OutsideLabel(w, box)) {
      if (box.x0 < inside.x0 || box.y0 < inside.y0 || box.x1 > inside.x1 || box.y1 > inside.y1)
        Fault(where, "the label runs out of the window");
      labels.push_back({w, box});
    } else if (w->label() && *w->label()) {
      int tw = 0, th = 0;
      MeasureLabel(w, tw, th);
      // A light button's lamp takes about a label height on the left.
      const int room = w->w() - Fl::box_dw(w->box()) - (dynamic_cast<Fl_Light_Button*>(w) ? w->labelsize() + 8 : 0);
      if (tw > room) Fault(where, "the label is " + std::to_string(tw) + " wide, room for " + std::to_string(room));
    }
    if (Fl_Value_Slider* slider = dynamic_cast<Fl_Value_Slider*>(w)) {
      // The toolkit draws the value in a box 35 wide beside a horizontal slider, and
      // across the top of a vertical one.
      const bool horizontal = slider->type() == FL_HOR_NICE_SLIDER || slider->type() == FL_HOR_SLIDER ||
                              slider->type() == FL_HOR_FILL_SLIDER;
      const int room = (horizontal ? 35 : slider->w()) - Fl::box_dw(slider->box());
      fl_font(slider->textfont(), slider->textsize());
      for (double v : {slider->minimum(), slider->maximum(), (slider->minimum() + slider->maximum()) / 2}) {
        char text[128];
        slider->value(v);
        slider->format(text);
        int tw = 0, th = 0;
        fl_measure(text, tw, th, 0);
        if (tw > room)
          Fault(where, std::string("the value ") + text + " is " + std::to_string(tw) + " wide, room for " +
                           std::to_string(room));
      }
      if (FL_NORMAL_SIZE > 14 && (slider->labelsize() <= 12 || slider->textsize() <= 10))
        Fault(where, "the slider's text keeps the default size at font size " + std::to_string(FL_NORMAL_SIZE));
    }
    if (Fl_Choice* choice = dynamic_cast<Fl_Choice*>(w)) {
      fl_font(choice->textfont(), choice->textsize());
      const int arrow = std::min(choice->h() - 4, 20);
      const int room = choice->w() - arrow - 8;
      for (int i = 0; i < choice->size(); ++i) {
        const char* text = choice->menu()[i].label();
        if (!text) continue;
        int tw = 0, th = 0;
        fl_measure(text, tw, th, 0);
        if (tw > room)
          Fault(where, std::string("item \"") + text + "\" is " + std::to_string(tw) + " wide, room for " +
                           std::to_string(room));
      }
    }
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    const std::string where = std::string(title) + " " + Name(labels[i].first);
    for (Fl_Widget* w : widgets)
      if (w != labels[i].first && labels[i].second.Overlaps(Rect(w))) Fault(where, "the label overlaps " + Name(w));
    for (size_t j = i + 1; j < labels.size(); ++j)
      if (labels[i].second.Overlaps(labels[j].second))
        Fault(where, "the label overlaps the label of " + Name(labels[j].first));
  }
}

void CheckAlertWrap() {
  const std::string path = "/" + std::string(300, 'x') + "/" + std::string(40, 'y') + ".bmp";
  const std::string texts[] = {
      "Can't save bitmap file\n\n" + path + ": No such file or directory",
      std::string(200, 'w'),
      "Short line\n" + std::string(80, 'z') + " " + std::string(80, 'z'),
  };
  fl_font(fl_message_font_, fl_message_size_ > 0 ? fl_message_size_ : FL_NORMAL_SIZE);
  for (const std::string& text : texts) {
    const std::string wrapped = WrapForAlert(text);
    std::string joined;
    size_t start = 0;
    for (;;) {
      const size_t end = wrapped.find('\n', start);
      const std::string line = wrapped.substr(start, end == std::string::npos ? end : end - start);
      int w = 0, h = 0;
      fl_measure(line.c_str(), w, h, 0);
      if (w > kAlertWidth) Fault("alert", "a line " + std::to_string(w) + " wide: " + line);
      joined += line;
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::string original;
    for (char c : text)
      if (c != '\n') original += c;
    std::string kept;
    for (char c : joined)
      if (c != ' ') kept += c;
    original.erase(std::remove(original.begin(), original.end(), ' '), original.end());
    if (kept != original) Fault("alert", "wrapping lost or changed text: " + text.substr(0, 40));
  }
}
}  // namespace

int main() {
  if (const char* size = std::getenv("VELMORANT_FONT_SIZE")) FL_NORMAL_SIZE = std::atoi(size);
  fl_open_display();
  // Kept to the end of the process, as the program keeps its windows (never shown, so
  // the toolkit holds no reference to them).
  static PaintDocument* const document = new PaintDocument;
  static PainterUI* const ui = new PainterUI(*document);
  CheckWindow("Brush Dialog", ui->brushDialog->window());
  CheckWindow("Paintly Dialog", ui->paintlyDialog->window());
  CheckAlertWrap();
  std::printf("%s at font size %d\n", faults ? "faults" : "no faults", FL_NORMAL_SIZE);
  return faults ? 1 : 0;
}
