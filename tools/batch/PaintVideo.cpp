/*
 * Paints a video by filling a VideoJob from the run's options and handing it to PaintVideo with a
 * frame painter and a progress callback. The same stop flag is polled from both: per stroke
 * through the painter, and at each progress report. Notes gather in a shared list that the
 * callback prints as it grows, with a last sweep after the run.
 */
#include "tools/batch/PaintVideo.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "paintly/PaintlySettings.h"
#include "tools/batch/BatchProgress.h"
#include "video/VideoRun.h"

namespace {

constexpr double kLogSeconds = 5.0;

// Reports closer together than 0.1 s on a terminal, or kLogSeconds elsewhere, are dropped, except
// the last frame's. A total of 0 means it is not known: no report then counts as last, and no
// "/total" is shown.
void ShowProgress(const VideoProgress& p, bool terminal, double* lastShown) {
  const bool last = p.frames > 0 && p.framesDone >= p.frames;
  if (!last && p.seconds - *lastShown < (terminal ? 0.1 : kLogSeconds)) return;
  *lastShown = p.seconds;
  char line[200];
  std::snprintf(line, sizeof line, "frame %ld%s, %.2f frames/s", p.framesDone,
                p.frames > 0 ? ("/" + std::to_string(p.frames)).c_str() : "", p.framesPerSecond);
  std::string text = line;
  // A negative time means no estimate, and one frame alone is too little to show one.
  if (p.secondsLeft >= 0 && p.framesDone >= 2) text += ", about " + BatchProgress::Duration(p.secondsLeft) + " left";
  if (terminal) {
    // Returns to the line's start and erases it, so a shorter text leaves no tail of the longer
    // one.
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
  } else {
    std::fprintf(stderr, "velmorant-batch: %s\n", text.c_str());
  }
  std::fflush(stderr);
}

}  // namespace

bool PaintVideoFile(const BatchRun& run, const volatile std::sig_atomic_t* stop, std::string* message) {
  // Every frame makes and drops the same large buffers (the document's maps, the flow's
  // pyramids): kept in the heap they fragment it and the peak creeps up with the clip's
  // length, so those of a video frame's size go back to the system at once.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  VideoJob job;
  job.in = run.in;
  job.out = run.out;
  job.framesDir = run.framesDir;
  job.seed = run.seedGiven ? run.seed : static_cast<uint32_t>(std::time(nullptr));
  job.chain.independent = run.independent;
  job.chain.flow = run.flow;
  job.chain.motionThreshold = run.motionThreshold;
  job.chain.keyframeEvery = run.keyframeEvery;
  job.segment = run.segment;
  job.segments = run.segments;
  job.warmup = run.warmup;
  const int den = 1000;
  // The rate becomes a fraction over 1000: 23.976 gives 23976/1000. Rounding matters, as the
  // product may fall just below the whole number.
  job.read.sequenceFps = {static_cast<int>(std::lround(run.sequenceFps * den)), den};

  PaintlyParams paintly = run.paintly;
  paintly.PrepareForRun();  // the Paintly dialog's "&Run"
  VideoPainter painter(run.threads);
  const auto interrupted = [stop] { return stop && *stop != 0; };
  const RunCallback stopWhenAsked = [&interrupted](const RunProgress&) { return interrupted(); };
  const FramePainter paint = painter.Frames(paintly, run.brushSettings.edgeThreshold, stopWhenAsked);

  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  // Far enough in the past that the first report is shown at once; it also marks that nothing has
  // been shown yet.
  double lastShown = -1e9;
  std::vector<std::string> notes;
  // An index rather than an iterator, since the list may reallocate as it grows.
  size_t notesShown = 0;
  const auto progress = [&](const VideoProgress& p) {
    for (; notesShown < notes.size(); ++notesShown) {
      if (terminal) std::fputs("\r\033[K", stderr);
      std::fprintf(stderr, "velmorant-batch: %s\n", notes[notesShown].c_str());
    }
    if (run.verbose && p.full) std::fprintf(stderr, "velmorant-batch: frame %ld repainted in full (%s)\n", p.framesDone, p.why.c_str());
    ShowProgress(p, terminal, &lastShown);
    return interrupted();
  };
  const bool ok = PaintVideo(job, paint, progress, &notes, message);
  // Closes the redrawn line so the next message starts on its own.
  if (terminal && lastShown > -1e9) std::fputs("\n", stderr);
  // Picks up notes added after the last progress report.
  for (; notesShown < notes.size(); ++notesShown) std::fprintf(stderr, "velmorant-batch: %s\n", notes[notesShown].c_str());
  // Replaces the message only on failure; a signal that comes after success changes nothing.
  if (!ok && interrupted() && message) *message = "interrupted: no video was written";
  return ok;
}
