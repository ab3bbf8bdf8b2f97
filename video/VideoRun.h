// VideoRun: a video painted frame by frame: read (VideoReader), planned (FrameChain),
// painted by the caller's FramePainter, written (VideoWriter, and/or numbered PNG frames).
// Reading and writing run beside the painting, in order (FramePipeline.h). The output's
// name is checked before anything is read or painted. Frame t is painted
// with the seed FrameSeed(seed, t) (t its place in the whole input, also in a segment), so it depends on the previous painting, the frames,
// the settings, the seed and t only. Progress is told after every frame; returning true
// stops the run, which then leaves no video behind. A truncated input paints the frames it
// has, keeps them and still fails with the reason. `message` names the file at fault.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/RgbImage.h"
#include "paint/RunProgress.h"
#include "relief/Lighting.h"
#include "video/FrameChain.h"
#include "video/VideoReader.h"

struct VideoJob {
  std::string in;
  std::string out;        // .mp4, .webm or .mkv; may be empty when framesDir is set
  std::string framesDir;  // non-empty: every painted frame as frame-00001.png and on
  FrameChainSettings chain;
  uint32_t seed = 0;
  VideoReadOptions read;
  // segments > 0: write only segment `segment` (from 0) of `segments` of the frames
  // (VideoJoin.h's SegmentRange), painting `warmup` frames before it unwritten so paint-over
  // has a history; the audio kept is what starts between this segment's first frame and
  // the next segment's.
  int segment = 0, segments = 0;
  long warmup = 12;
};

// A video's painting as it passes from frame to frame: the paint's unlit colour, its
// heights (relief/HeightField.h, one a pixel, RgbImage rows; empty while the paint is
// flat) and the light it is shown in. Each frame is lit whole after it is painted, so
// every frame is seen in the same light.
struct VideoPainting {
  RgbImage colour;
  std::vector<uint16_t> heights;
  LightSettings light;
  RgbImage lit;
  // Makes `lit` from the rest (nothing while flat).
  void Light();
  // What is shown and written: lit, or the colour itself while flat.
  const RgbImage& Shown() const { return heights.empty() ? colour : lit; }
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
  const RgbImage* source = nullptr;    // the last frame and its painting, as shown
  const RgbImage* painting = nullptr;
};

// Paints `painting` for `source`: from white when plan.full, else over `painting` as it
// comes (colour and heights), where plan.changed allows; leaves the unlit colour, the
// heights and the light, and the run lights it. The random generator is to be seeded with
// `seed` just before. False stops the run with `reason`.
using FramePainter = std::function<bool(const RgbImage& source, VideoPainting& painting, const FramePlan& plan,
                                        uint32_t seed, std::string* reason)>;

// Frame t's seed: a mix of the run's seed and t (not seed + t, so runs with nearby seeds
// do not share frames).
uint32_t FrameSeed(uint32_t seed, long t);

struct PaintlyParams;

// The one painter, of its own for a video run, apart from any document a user sees: no
// undo steps, no stroke records, no light (the run lights each frame), `threads` filling
// its canvas. Frames() paints a frame: it becomes the document's source (edges at
// edgeThreshold), then a Paintly run from white or a paint over (Painter::PaintlyOver),
// seeded as asked; `progress` hears of every stroke, and asking to stop ends the run. A
// frame it cannot take fails with its document's alert in the reason.
class VideoPainter {
 public:
  explicit VideoPainter(int threads);
  ~VideoPainter();
  VideoPainter(const VideoPainter&) = delete;
  VideoPainter& operator=(const VideoPainter&) = delete;
  // The returned function must not outlive this painter nor `params`.
  FramePainter Frames(const PaintlyParams& params, float edgeThreshold, const RunCallback& progress);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

bool PaintVideo(const VideoJob& job, const FramePainter& paint,
                const std::function<bool(const VideoProgress&)>& progress, std::vector<std::string>* notes,
                std::string* message);
