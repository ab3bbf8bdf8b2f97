// The value sliders of both dialogs: a slider with its value box, labelled in small
// Courier beside it (to the right when horizontal, below when vertical).
#pragma once

#include <FL/Fl_Value_Slider.H>

inline Fl_Value_Slider* DialogSlider(int x, int y, int w, int h, const char* label, double lo, double hi,
                                     double step, Fl_Callback* cb, void* data) {
  const bool vertical = h > w;
  Fl_Value_Slider* s = new Fl_Value_Slider(x, y, w, h, label);
  s->type(vertical ? FL_VERT_NICE_SLIDER : FL_HOR_NICE_SLIDER);
  s->labelfont(FL_COURIER);
  s->labelsize(12);
  s->align(vertical ? FL_ALIGN_BOTTOM : FL_ALIGN_RIGHT);
  s->minimum(lo);
  s->maximum(hi);
  s->step(step);
  s->callback(cb, data);
  return s;
}
