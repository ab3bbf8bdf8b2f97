// The value sliders of both dialogs: a slider with its value box, labelled in small
// Courier beside it (to the right when horizontal, below when vertical). Label and value
// grow with the user's font size (Courier 12 and the value box's 10 at the default 14).
#pragma once

#include <FL/Fl_Value_Slider.H>

#include <algorithm>

#include "app/LabelWidth.h"

// Beyond these the Brush Dialog's rows, 30 pixels apart, could not keep the labels apart,
// and "0.00" would not fit the toolkit's value box (35 pixels beside a horizontal slider).
constexpr int kLargestSliderLabel = 20, kLargestSliderValue = 14;

inline int SliderLabelSize() { return std::min(ScaledSize(12), kLargestSliderLabel); }
inline int SliderValueSize() { return std::min(ScaledSize(10), kLargestSliderValue); }

// How wide a slider's label is drawn.
inline int SliderLabelWidth(const char* label) { return TextWidth(label, FL_COURIER, SliderLabelSize()); }

inline Fl_Value_Slider* DialogSlider(int x, int y, int w, int h, const char* label, double lo, double hi,
                                     double step, Fl_Callback* cb, void* data) {
  const bool vertical = h > w;
  Fl_Value_Slider* s = new Fl_Value_Slider(x, y, w, h, label);
  s->type(vertical ? FL_VERT_NICE_SLIDER : FL_HOR_NICE_SLIDER);
  s->labelfont(FL_COURIER);
  s->labelsize(SliderLabelSize());
  s->textsize(SliderValueSize());
  s->align(vertical ? FL_ALIGN_BOTTOM : FL_ALIGN_RIGHT);
  s->minimum(lo);
  s->maximum(hi);
  s->step(step);
  s->callback(cb, data);
  return s;
}
