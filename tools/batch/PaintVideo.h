// PaintVideo: velmorant-batch IN OUT for a video (OUT .mp4, .webm or .mkv): every frame
// painted with the run's Paintly settings, over the previous painting unless
// --independent (video/VideoRun.h, video/FrameChain.h), on one document, canvas and
// engine. Progress goes to standard error: on a terminal one line redrawn in place
// (frames done, frames a second, time left), elsewhere a line every few seconds. Once
// *stop is non-zero (SIGINT or SIGTERM caught by the caller) the run ends after the
// current stroke and leaves no video behind. Without
// a seed, the run's seed comes from the clock once, and each frame's from it.
#pragma once

#include <csignal>
#include <string>

#include "tools/batch/BatchOptions.h"

// False with the reason; `notes` lines (padding, audio) are printed as they come.
bool PaintVideoFile(const BatchRun& run, const volatile std::sig_atomic_t* stop, std::string* message);
