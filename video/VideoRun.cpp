/*
 * Takes a video from input to output: PaintVideo reads frames in order, has the frame chain plan
 * each one, calls the painter, lights the result and queues it for writing. One VideoPainting
 * passes from frame to frame, so a paint-over starts on the unlit colour and heights the previous
 * frame left. VideoPainter supplies such a painter around one reused document, whose pixel buffer
 * is swapped with that painting. Reading and writing run beside the painting, so queued frames
 * must be flushed before the writer's settings are changed or the file is finished.
 */
#include "video/VideoRun.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "document/PaintDocument.h"
#include "formats/PictureFile.h"
#include "paint/Random.h"
#include "paintly/PaintlySettings.h"
#include "paintly/StrokeKind.h"
#include "painter/Painter.h"
#include "video/FramePipeline.h"
#include "video/VideoJoin.h"
#include "video/VideoWriter.h"

// The seed fills the high 32 bits and t the low ones, so different pairs enter the mixing as
// different values while t stays below 2^32. Only the low half of the result is returned, so two
// frames can still share a seed by chance.
uint32_t FrameSeed(uint32_t seed, long t) {
  // splitmix64's finaliser over both.
  uint64_t z = (static_cast<uint64_t>(seed) << 32) ^ static_cast<uint64_t>(t) ^ 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

// Must run after a frame's colour, heights and light are set, since Shown() gives `lit` whenever
// there are heights. The lit picture is allocated again only when the size changes.
void VideoPainting::Light() {
  if (heights.empty()) return;
  if (lit.width != colour.width || lit.height != colour.height) lit = RgbImage(colour.width, colour.height);
  LightPicture(colour.pixels.data(), heights.data(), colour.width, colour.height, light, lit.pixels.data());
}

namespace {

bool Fail(std::string* message, std::string text) {
  if (message) *message = std::move(text);
  return false;
}

// Matroska and WebM move a file that starts before 0 to start at 0 (MP4 keeps an edit list).
bool StartsAtZero(const std::string& out) {
  std::string ext = std::filesystem::path(out).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".mkv" || ext == ".webm";
}

}  // namespace

// The document is declared before the painter because the painter is built on it; destruction runs
// in reverse, so the painter goes first.
struct VideoPainter::Parts : DocumentHost {
  std::string alert;
  PaintDocument document;
  Painter painter;
  Parts() : painter(document, Lean()) { document.SetHost(this); }
  // The run's document only ever alerts about a frame it cannot take: kept as the reason.
  void Alert(const std::string& message) override { alert = message; }
  // With light off the document's painting stays unlit, which Frames relies on when it hands that
  // buffer on as the next frame's starting colour.
  static PainterOptions Lean() {
    PainterOptions options;
    options.keepUndo = false;
    options.keepStrokes = false;
    options.light = false;
    options.keepBuffers = true;
    return options;
  }
};

VideoPainter::VideoPainter(int threads) : parts_(std::make_unique<Parts>()) { parts_->painter.SetThreads(threads); }

VideoPainter::~VideoPainter() = default;

FramePainter VideoPainter::Frames(const PaintlyParams& params, float edgeThreshold, const RunCallback& progress) {
  Parts* parts = parts_.get();
  const StrokeKindRow* kind = StrokeKindRowOf(params.strokeType);
  // Settled once for the whole run. A stroke type without a row in the table counts as reading
  // edges.
  const bool edges = !kind || kind->readsEdges;
  return [parts, &params, edgeThreshold, edges, progress](const RgbImage& source, VideoPainting& painting,
                                                          const FramePlan& plan, uint32_t seed, std::string* reason) {
    Painter& painter = parts->painter;
    PaintDocument& doc = parts->document;
    const auto fail = [&](std::string why) {
      *reason = std::move(why);
      if (!parts->alert.empty()) *reason += ": " + parts->alert;
      return false;
    };
    if (!doc.SetSourceFrame(source, edgeThreshold, edges))
      return fail("a frame of " + std::to_string(source.width) + " x " + std::to_string(source.height) +
                  " cannot be painted");
    std::string error;
    if (!painter.Ready() && !painter.PictureChanged(&error)) return fail(error);
    // Seeded after the set-up and straight before painting, so random numbers drawn by the set-up
    // cannot change the strokes.
    SeedRandom(seed);
    bool done;
    if (plan.full) {
      done = painter.Paintly(params, progress);
    } else {
      // The previous colour goes in by a swap, without copying pixels, and the result comes back
      // the same way below.
      doc.painting.swap(painting.colour.pixels);
      done = painter.PaintlyOver(params, plan.changed, plan.madeFor,
                                 painting.heights.empty() ? nullptr : painting.heights.data(), progress);
    }
    // The painter lights nothing: the document's painting is the unlit colour.
    RgbImage& colour = painting.colour;
    // The swap exchanges the pixels alone, so the width and height have to be put right first.
    if (colour.width != doc.width || colour.height != doc.height) colour = RgbImage(doc.width, doc.height);
    colour.pixels.swap(doc.painting);
    // The heights are copied, not swapped, as the canvas owns them. Clearing the vector is what
    // tells Light() and Shown() that the paint is flat.
    if (const uint16_t* heights = painter.canvas().heights())
      painting.heights.assign(heights, heights + static_cast<size_t>(doc.width) * doc.height);
    else
      painting.heights.clear();
    painting.light = LightOf(params, true);
    // Checked only after the buffers are handed back, so a stopped frame still leaves `painting`
    // with pixels that match its size.
    if (!done) return fail("stopped");
    return true;
  };
}

bool PaintVideo(const VideoJob& job, const FramePainter& paint,
                const std::function<bool(const VideoProgress&)>& progress, std::vector<std::string>* notes,
                std::string* message) {
  const auto start = std::chrono::steady_clock::now();
  std::string reason;
  if (job.out.empty() && job.framesDir.empty()) return Fail(message, "no output: give a video name or --frames");
  if (!job.out.empty() && !CheckVideoName(job.out, &reason)) return Fail(message, "cannot write " + job.out + ": " + reason);
  auto reader = VideoReader::Open(job.in, &reason, job.read);
  if (!reader) return Fail(message, "cannot read " + job.in + ": " + reason);
  const VideoInfo& info = reader->info();

  // The frames painted [paintFrom, range.end) and written [range.begin, range.end).
  FrameRange range{0, -1};
  long paintFrom = 0;
  if (job.segments > 0) {
    long frames = info.frameCount;
    if (frames <= 0 && (frames = CountVideoFrames(job.in, &reason)) < 0) return Fail(message, reason);
    // With 100 frames in 3 segments, segment 1 is [33, 66), and a warm-up of 12 starts the
    // painting at 21. More segments than frames make some ranges empty, which is refused here.
    range = SegmentRange(frames, job.segment, job.segments);
    if (range.begin >= range.end)
      return Fail(message, "segment " + std::to_string(job.segment) + "/" + std::to_string(job.segments) + " of " +
                               job.in + " holds none of its " + std::to_string(frames) + " frames");
    paintFrom = std::max(0L, range.begin - std::max(0L, job.warmup));
  }
  const auto written = [&](long t) { return t >= range.begin && (range.end < 0 || t < range.end); };

  VideoWriter writer;
  if (!job.out.empty() && !writer.Open(job.out, info, info.hasAudio ? job.in : "", notes, &reason))
    return Fail(message, "cannot write " + job.out + ": " + reason);
  double audioFrom = -1e300;
  if (!job.framesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(job.framesDir, ec);
    if (ec || !std::filesystem::is_directory(job.framesDir))
      return Fail(message, "cannot make the folder " + job.framesDir + ": " + (ec ? ec.message() : "not a folder"));
  }

  FrameChain chain(job.chain);
  VideoFrame frame;
  VideoPainting painting;
  FramePlan plan;
  VideoProgress state;
  // Warm-up frames count as work: [33, 66) painted from 21 gives a total of 45.
  state.frames = range.end >= 0 ? range.end - paintFrom : info.frameCount;
  long framesWritten = 0;
  std::string readFailure;
  // Last, so that their threads stop before the reader and the writer go.
  ReadAhead frames(*reader);
  WriteBehind output(job.out.empty() ? nullptr : &writer, job.out, job.framesDir);
  while (true) {
    // An empty reason is the normal end. A read failure is only noted, so that the frames already
    // painted can still be flushed and the file finished.
    if (!frames.Next(frame, &reason)) {
      readFailure = reason;
      break;
    }
    const long t = frame.index;
    if (range.end >= 0 && t >= range.end) {
      // The next segment's first frame: where this segment's audio ends.
      if (!output.Flush(message)) return false;
      // Comes after the flush because queued frames still use the writer's audio range. If the
      // input ends before such a frame, the audio keeps its open end.
      writer.KeepAudioBetween(audioFrom, frame.seconds);
      break;
    }
    // Later segments read frame 0 too, so they all find the same shift: a first frame at 0 and
    // audio from -0.021 s give 0.021. Nothing is queued yet, so no flush is needed.
    if (t == 0 && job.segments > 0 && StartsAtZero(job.out)) {
      // A Matroska file starts at 0: the whole film would be moved later by what starts
      // before 0 (the audio's priming), so every segment is moved alike and they join in time.
      writer.ShiftTimes(std::max(0.0, -std::min(frame.seconds, writer.AudioStart())));
    }
    if (t < paintFrom) continue;
    // Warm-up frames are not queued, so the writer is still idle here and its audio range can be
    // set without a flush.
    if (t == range.begin && range.begin > 0) {
      audioFrom = frame.seconds;  // the audio before belongs to the segments before
      writer.KeepAudioBetween(audioFrom, 1e300);
    }
    // Prepare must see the previous painting before paint overwrites it in place; Painted then
    // gives the chain the unlit result.
    chain.Prepare(frame.image, t, painting.colour, plan, &painting.heights);
    if (!paint(frame.image, painting, plan, FrameSeed(job.seed, t), &reason))
      return Fail(message, reason.empty() ? "stopped" : reason);
    chain.Painted(painting.colour, &painting.heights);
    painting.Light();
    const RgbImage& shown = painting.Shown();
    if (written(t)) {
      ++framesWritten;
      if (!output.Put(shown, frame.pts, t, message)) return false;
    }
    state.framesDone = t + 1 - paintFrom;
    state.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.framesPerSecond = state.seconds > 0 ? state.framesDone / state.seconds : 0;
    // With 45 frames, 15 done in 30 s make 0.5 a second, so 30 / 0.5 = 60 s are left. Otherwise it
    // is 0 for a known total and -1 for an unknown one.
    state.secondsLeft = state.frames > state.framesDone && state.framesPerSecond > 0
                            ? (state.frames - state.framesDone) / state.framesPerSecond
                            : (state.frames > 0 ? 0 : -1);
    state.full = plan.full;
    state.why = plan.why;
    state.changedShare = plan.changedShare;
    // Both pointers lead to the loop's own variables, which the next frame overwrites, so a
    // callback must copy what it wants to keep.
    state.source = &frame.image;
    state.painting = &shown;
    if (progress && progress(state)) return Fail(message, "stopped: no video was written");
  }
  if (!output.Flush(message)) return false;
  // Also reached when the input ends during a segment's warm-up: nothing was written, so no file
  // is finished.
  if (framesWritten == 0) return Fail(message, "cannot read " + job.in + ": " + (readFailure.empty() ? "no frames" : readFailure));
  // Finishing before the read failure is reported is what keeps the frames of a truncated input.
  if (!job.out.empty() && !writer.Finish(&reason)) return Fail(message, "cannot write " + job.out + ": " + reason);
  if (!readFailure.empty())
    return Fail(message, "cannot read all of " + job.in + ": " + readFailure + "; the " +
                             std::to_string(state.framesDone) + " frames before are painted");
  return true;
}
