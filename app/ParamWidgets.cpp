/*
 * Translates between parameter rows and FLTK widgets, with the row's type deciding which widget
 * class is created and which one the later casts assume. Values travel as doubles in both
 * directions, so callers can treat numbers, toggles and choices alike. A widget must therefore
 * always be used with the row it was made from.
 */
#include "app/ParamWidgets.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Value_Slider.H>

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/DialogSlider.h"

void SetKindMenu(Fl_Choice* choice, const KindTable& kinds) {
  std::vector<Fl_Menu_Item> items;
  for (const KindRow& row : kinds) {
    // The enum value itself is stored in the user data pointer, which is never dereferenced.
    void* value = reinterpret_cast<void*>(static_cast<intptr_t>(row.value));
    items.push_back({row.label, FL_ALT + row.shortcut, nullptr, value, 0, 0, 0, 0, 0});
  }
  // An item with null text ends an FLTK menu; copy() counts the items up to it.
  items.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
  choice->copy(items.data());  // the choice keeps its own copy of the items
}

void ShowKind(Fl_Choice* choice, const KindTable& kinds, int value) {
  const KindRow* row = kinds.ByValue(value);
  // The row's offset in the table is also the item's index, because SetKindMenu adds items in
  // table order: the third row gives 2.
  choice->value(row ? static_cast<int>(row - kinds.begin()) : 0);
}

Fl_Widget* MakeParamWidget(const ParamInfo& row, int x, int y, int w, int h) {
  Fl_Widget* widget = nullptr;
  switch (row.type) {
    case ParamType::Number:
      // No callback is passed here; ParamWidgets::Place sets one for each type alike.
      widget = DialogSlider(x, y, w, h, row.label, row.lo, row.hi, row.step, nullptr, nullptr);
      break;
    case ParamType::Toggle:
      widget = new Fl_Light_Button(x, y, w, h, row.label);
      break;
    case ParamType::Choice: {
      Fl_Choice* choice = new Fl_Choice(x, y, w, h, row.label);
      SetKindMenu(choice, *row.choices);
      widget = choice;
      break;
    }
  }
  widget->tooltip(row.tooltip);
  return widget;
}

void ShowParamValue(Fl_Widget* widget, const ParamInfo& row, double v) {
  switch (row.type) {
    case ParamType::Number:
      // Truncation goes towards zero: 3.7 shows as 3 and -3.7 as -3.
      static_cast<Fl_Value_Slider*>(widget)->value(row.Whole() ? std::trunc(v) : v);
      return;
    case ParamType::Toggle:
      static_cast<Fl_Light_Button*>(widget)->value(v != 0.0 ? 1 : 0);
      return;
    case ParamType::Choice:
      ShowKind(static_cast<Fl_Choice*>(widget), *row.choices, static_cast<int>(v));
      return;
  }
}

double ParamWidgetValue(Fl_Widget* widget, const ParamInfo& row) {
  switch (row.type) {
    case ParamType::Number:
      return static_cast<Fl_Value_Slider*>(widget)->value();
    case ParamType::Toggle:
      return static_cast<Fl_Light_Button*>(widget)->value() ? 1.0 : 0.0;
    case ParamType::Choice: {
      const Fl_Menu_Item* item = static_cast<Fl_Choice*>(widget)->mvalue();
      // mvalue() is null while no item has been picked or shown, and the row's default then stands
      // in.
      return item ? static_cast<double>(item->argument()) : row.def;
    }
  }
  return row.def;
}
