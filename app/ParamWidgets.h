// ParamWidgets: the dialog widgets of one settings block, each built from its parameter
// table row: a value slider for a number (horizontal, or vertical for kParamVertical),
// a light button for a toggle, a choice whose items come from the kind table for a
// choice. Label, range, step, tooltip and start value come from the row; a change
// writes the field through the row and then tells the owner. The owner places each row
// by name; Unplaced() lists the rows it forgot.
#pragma once

#include <FL/Fl_Widget.H>

#include <deque>
#include <functional>
#include <string>

#include "settings/Param.h"

class Fl_Choice;

// Items of a choice from a kind table: label, Alt + shortcut letter, the enum value as
// user data (read back with Fl_Menu_Item::argument()).
void SetKindMenu(Fl_Choice* choice, const KindTable& kinds);
// Shows the item of `value` (the first item for a value the table lacks).
void ShowKind(Fl_Choice* choice, const KindTable& kinds, int value);

// The widget for a row, with the row's look, range and tooltip; nothing else set.
Fl_Widget* MakeParamWidget(const ParamInfo& row, int x, int y, int w, int h);
// Moves the widget to v without running its callback (whole-number rows truncate).
void ShowParamValue(Fl_Widget* widget, const ParamInfo& row, double v);
double ParamWidgetValue(Fl_Widget* widget, const ParamInfo& row);

template <class S>
class ParamWidgets {
 public:
  using Changed = std::function<void(const Param<S>& row, Fl_Widget* widget)>;

  ParamWidgets(const ParamTable<S>& table, S& settings) : table_(table), settings_(settings) {}
  ParamWidgets(const ParamWidgets&) = delete;
  ParamWidgets& operator=(const ParamWidgets&) = delete;

  void OnChange(Changed changed) { changed_ = std::move(changed); }

  // Builds the widget of row `name` in the current group, showing the field's value.
  Fl_Widget* Place(const Param<S>& row, int x, int y, int w, int h) {
    Fl_Widget* widget = MakeParamWidget(row, x, y, w, h);
    bindings_.push_back({this, &row, widget});
    widget->callback(Trampoline, &bindings_.back());
    ShowParamValue(widget, row, row.get(settings_));
    return widget;
  }
  Fl_Widget* Place(const char* name, int x, int y, int w, int h) { return Place(table_[name], x, y, w, h); }

  Fl_Widget* WidgetOf(const char* name) const {
    for (const Binding& b : bindings_)
      if (std::string(b.row->name) == name) return b.widget;
    return nullptr;
  }
  // Every widget shows its field's value again (after the fields changed in code).
  void ShowValues() const {
    for (const Binding& b : bindings_) ShowParamValue(b.widget, *b.row, b.row->get(settings_));
  }
  void ShowValue(const char* name) const {
    ShowParamValue(WidgetOf(name), table_[name], table_[name].get(settings_));
  }
  // Activates or deactivates the widgets of the rows `which` picks (all when null).
  void SetActive(bool on, bool (*which)(const ParamInfo&) = nullptr) const {
    for (const Binding& b : bindings_) {
      if (which && !which(*b.row)) continue;
      if (on)
        b.widget->activate();
      else
        b.widget->deactivate();
    }
  }
  // The names of rows no widget shows, comma separated; empty when every row is placed.
  std::string Unplaced() const {
    std::string out;
    for (const Param<S>& row : table_)
      if (!WidgetOf(row.name)) out += (out.empty() ? "" : ", ") + std::string(row.name);
    return out;
  }

 private:
  struct Binding {
    ParamWidgets* owner;
    const Param<S>* row;
    Fl_Widget* widget;
  };
  static void Trampoline(Fl_Widget* widget, void* data) {
    Binding& b = *static_cast<Binding*>(data);
    b.row->set(b.owner->settings_, ParamWidgetValue(widget, *b.row));
    if (b.owner->changed_) b.owner->changed_(*b.row, widget);
  }

  const ParamTable<S>& table_;
  S& settings_;
  Changed changed_;
  std::deque<Binding> bindings_;  // a deque: the callbacks keep pointers into it
};
