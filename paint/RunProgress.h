// RunProgress: how far the automatic pass or a Paintly run has come, told to one
// callback that also says whether to stop. The engines call it after every dab or
// stroke and once at the end of every layer, never throttled: the caller decides what
// to show and how often. Returning true ends the run there, keeping what is painted.
#pragma once

#include <functional>

struct RunProgress {
  int layer = 0;            // the layer being painted, from 0
  int layers = 1;           // layers the run paints at most
  long strokes = 0;         // strokes or dabs placed so far in the whole run
  double fraction = 0;      // of the whole run done, 0 to 1
  double seconds = 0;       // since the run began
  bool layerDone = false;   // this call ends a layer: the canvas holds it whole
};

using RunCallback = std::function<bool(const RunProgress&)>;
