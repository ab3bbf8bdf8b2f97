#include "video/VideoRun.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "document/PaintDocument.h"
#include "formats/PictureFile.h"
#include "paint/Random.h"
#include "painter/Painter.h"
#include "video/VideoWriter.h"

uint32_t FrameSeed(uint32_t seed, long t) {
  // splitmix64's finaliser over both.
  uint64_t z = (static_cast<uint64_t>(seed) << 32) ^ static_cast<uint64_t>(t) ^ 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<uint32_t>(z ^ (z >> 31));
}

namespace {

bool Fail(std::string* message, std::string text) {
  if (message) *message = std::move(text);
  return false;
}

std::string FrameFile(const std::string& dir, long t) {
  char name[32];
  std::snprintf(name, sizeof name, "/frame-%05ld.png", t + 1);
  return dir + name;
}

}  // namespace

FramePainter PainterFrames(Painter& painter, const PaintlyParams& params, float edgeThreshold,
                           const RunCallback& progress) {
  return [&painter, &params, edgeThreshold, progress](const RgbImage& source, RgbImage& painting,
                                                      const FramePlan& plan, uint32_t seed, std::string* reason) {
    PaintDocument& doc = painter.document();
    if (!doc.SetSourceImage(source, edgeThreshold, false)) {
      *reason = "a frame of " + std::to_string(source.width) + " x " + std::to_string(source.height) +
                " cannot be painted";
      return false;
    }
    if (!painter.Ready() && !painter.PictureChanged(reason)) return false;
    SeedRandom(seed);
    bool done;
    if (plan.full) {
      done = painter.Paintly(params, progress);
    } else {
      doc.painting.swap(painting.pixels);
      done = painter.PaintlyOver(params, plan.changed, progress);
    }
    if (painting.width != doc.width || painting.height != doc.height) painting = RgbImage(doc.width, doc.height);
    painting.pixels.swap(doc.painting);
    if (!done) *reason = "stopped";
    return done;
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

  VideoWriter writer;
  if (!job.out.empty() && !writer.Open(job.out, info, info.hasAudio ? job.in : "", notes, &reason))
    return Fail(message, "cannot write " + job.out + ": " + reason);
  if (!job.framesDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(job.framesDir, ec);
    if (ec || !std::filesystem::is_directory(job.framesDir))
      return Fail(message, "cannot make the folder " + job.framesDir + ": " + (ec ? ec.message() : "not a folder"));
  }

  FrameChain chain(job.chain);
  VideoFrame frame;
  RgbImage painting;
  FramePlan plan;
  VideoProgress state;
  state.frames = info.frameCount;
  std::string readFailure;
  while (true) {
    if (!reader->Next(frame, &reason)) {
      readFailure = reason;
      break;
    }
    const long t = frame.index;
    chain.Prepare(frame.image, t, painting, plan);
    if (!paint(frame.image, painting, plan, FrameSeed(job.seed, t), &reason))
      return Fail(message, reason.empty() ? "stopped" : reason);
    chain.Painted(painting);
    if (!job.out.empty() && !writer.Write(painting, frame.pts, &reason))
      return Fail(message, "cannot write " + job.out + ": " + reason);
    if (!job.framesDir.empty()) {
      const std::string file = FrameFile(job.framesDir, t);
      if (!WritePictureFile(file, painting.width, painting.height, painting.pixels.data(), &reason))
        return Fail(message, reason);
    }
    state.framesDone = t + 1;
    state.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.framesPerSecond = state.seconds > 0 ? state.framesDone / state.seconds : 0;
    state.secondsLeft = state.frames > state.framesDone && state.framesPerSecond > 0
                            ? (state.frames - state.framesDone) / state.framesPerSecond
                            : (state.frames > 0 ? 0 : -1);
    state.full = plan.full;
    state.why = plan.why;
    state.changedShare = plan.changedShare;
    state.source = &frame.image;
    state.painting = &painting;
    if (progress && progress(state)) return Fail(message, "stopped: no video was written");
  }
  if (state.framesDone == 0) return Fail(message, "cannot read " + job.in + ": " + (readFailure.empty() ? "no frames" : readFailure));
  if (!job.out.empty() && !writer.Finish(&reason)) return Fail(message, "cannot write " + job.out + ": " + reason);
  if (!readFailure.empty())
    return Fail(message, "cannot read all of " + job.in + ": " + readFailure + "; the " +
                             std::to_string(state.framesDone) + " frames before are painted");
  return true;
}
