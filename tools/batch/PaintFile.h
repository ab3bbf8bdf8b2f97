// PaintFile: one picture file painted into one output file with the batch run's settings,
// as velmorant-batch IN OUT does: the output's name is checked before the input is read,
// the painting is seeded (from the clock unless a seed is given) just before it starts,
// and the output, a picture or (.svg) the Paintly strokes as SVG, is written whole or not
// at all. With framesDir set, a time-lapse of the canvas goes there (FrameWriter.h).
// `progress` hears of every stroke and layer end. On failure, `message` says why, naming
// the file ("cannot read IN: ..."). When *stop turns non-zero (a signal), the run ends at
// the next stroke and nothing is written.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <string>

#include "paint/RunProgress.h"
#include "tools/batch/BatchOptions.h"

struct PaintJob {
  std::string in, out;
  bool seedGiven = false;
  uint32_t seed = 0;
  std::string framesDir;  // empty: no frames
  const volatile std::sig_atomic_t* stop = nullptr;
};

bool PaintFile(const BatchRun& run, const PaintJob& job, const std::function<void(const RunProgress&)>& progress,
               std::string* message);
