// VideoRun: a video painted frame by frame: read (VideoReader), planned (FrameChain),
// painted by the caller's FramePainter, written (VideoWriter, and/or numbered PNG frames).
// The output's name is checked before anything is read or painted. Frame t is painted
// with the seed FrameSeed(seed, t), so it depends on the previous painting, the frames,
// the settings, the seed and t only. Progress is told after every frame; returning true
// stops the run, which then leaves no video behind. A truncated input paints the frames it
// has, keeps them and still fails with the reason. `message` names the file at fault.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/RgbImage.h"
#include "paint/RunProgress.h"
#include "video/FrameChain.h"
#include "video/VideoReader.h"

struct VideoJob {
  std::string in;
  std::string out;        // .mp4, .webm or .mkv; may be empty when framesDir is set
  std::string framesDir;  // non-empty: every painted frame as frame-00001.png and on
  FrameChainSettings chain;
  uint32_t seed = 0;
  VideoReadOptions read;
};

struct VideoProgress {
  long framesDone = 0;
  long frames = 0;          // what the input announces; 0 when unknown
  double seconds = 0;       // since the run began
  double framesPerSecond = 0;
  double secondsLeft = -1;  // -1 when unknown
  bool full = false;        // the last frame was a full repaint
  std::string why;          // and why
  double changedShare = 0;  // of the last frame's pixels
  const RgbImage* source = nullptr;    // the last frame and its painting
  const RgbImage* painting = nullptr;
};

// Paints `painting` for `source`: from white when plan.full, else over `painting` as it
// comes, where plan.changed allows. The random generator is to be seeded with `seed` just
// before. False stops the run with `reason`.
using FramePainter = std::function<bool(const RgbImage& source, RgbImage& painting, const FramePlan& plan,
                                        uint32_t seed, std::string* reason)>;

// Frame t's seed: a mix of the run's seed and t (not seed + t, so runs with nearby seeds
// do not share frames).
uint32_t FrameSeed(uint32_t seed, long t);

class Painter;
struct PaintlyParams;

// The FramePainter of the one painter: each frame becomes its document's source (edges at
// edgeThreshold), then a Paintly run from white or a paint over (Painter::PaintlyOver),
// seeded as asked. `progress` hears of every stroke; asking to stop ends the run. The
// painter's document must outlive the returned function, and so must `params`.
FramePainter PainterFrames(Painter& painter, const PaintlyParams& params, float edgeThreshold,
                           const RunCallback& progress);

bool PaintVideo(const VideoJob& job, const FramePainter& paint,
                const std::function<bool(const VideoProgress&)>& progress, std::vector<std::string>* notes,
                std::string* message);
