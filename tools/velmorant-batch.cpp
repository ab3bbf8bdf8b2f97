// velmorant-batch: paints pictures (BMP, PNG or JPEG) without a window, with Paintly or
// the automatic pass; an output's extension chooses its format (.svg: the Paintly strokes).
//   velmorant-batch IN OUT [--style NAME] [--preset FILE] [Paintly options] [--seed N]
//   velmorant-batch IN OUT --brush NAME [brush options] [--seed N]
//   velmorant-batch --out-dir DIR [--format png|jpg|bmp|svg] IN... [options]   (- : names on stdin)
//   velmorant-batch --out-dir DIR --shard K/N --seed S [--skip-existing] IN...   (one cluster task)
//   velmorant-batch VIDEO OUT.mp4|.webm|.mkv [--flow] [--independent] [--motion-threshold N] [--keyframe-every N]
//   velmorant-batch VIDEO PART.mkv --segment K/N --seed S [--warmup W]   (one segment of a film)
//   velmorant-batch --join OUT.mp4 PART0.mkv PART1.mkv ...   (no re-encoding; the parts' audio)
//   velmorant-batch --save-preset FILE [--style NAME] [--preset FILE] [Paintly options]
// --frames DIR adds a time-lapse of PNG frames. Every option takes the Paintly or Brush
// dialog's range and is refused outside it (the options come from the parameter tables,
// tools/batch/BatchOptions.h). The same parameters and seed give the same painting as the
// program (VELMORANT_SEED, same dialog settings or the same preset); over many files, file
// k (from 0) is seeded with seed + k. Files are painted one after another, each with every
// core on its raster: two at once on two cores was no faster. Exit codes: 0 done, 1 a file
// could not be read or written (or nothing could be painted; over many files, any failed,
// the others painted all the same), 2 bad usage. Outputs are written whole or not at all.
// --shard sorts the inputs and keeps each file's seed of its place in the whole list, so the
// N shards paint what one run over the sorted list paints. SIGTERM or SIGINT (a cancelled
// cluster task) ends the run at the next stroke without writing it, then ends by the signal.
// Built twice: velmorant-batch paints pictures and hands a video, a segment or a join to
// velmorant-video beside it (the same tool with video, VELMORANT_VIDEO), so painting a
// picture never waits for the video libraries to load.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/ParallelRows.h"
#include "canvas/LargePages.h"
#include "formats/PictureFile.h"
#include "paintly/PaintlySettings.h"
#include "settings/PresetFile.h"
#include "tools/batch/BatchOptions.h"
#include "tools/batch/BatchProgress.h"
#include "tools/batch/InputList.h"
#include "tools/batch/PaintFile.h"
#ifdef VELMORANT_VIDEO
#include "tools/batch/PaintVideo.h"
#include "video/VideoJoin.h"
#include "video/VideoReader.h"
#include "video/VideoWriter.h"
#endif

namespace {

constexpr int kDone = 0, kFileError = 1;

volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) { stopSignal = signal; }

void StopOnSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
}

// Ends the process by the signal that stopped it, so a scheduler or shell sees it as killed.
int EndBySignal(int code) {
  if (!stopSignal) return code;
  std::fprintf(stderr, "velmorant-batch: stopped by a signal (%s)\n", strsignal(stopSignal));
  std::signal(stopSignal, SIG_DFL);
  std::raise(stopSignal);
  return 128 + stopSignal;
}

bool Exists(const std::string& output) {
  std::error_code ec;
  return std::filesystem::is_regular_file(output, ec);
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "velmorant-batch: %s\n", message.c_str());
  return code;
}

int PaintMany(const BatchRun& run) {
  std::error_code ec;
  std::filesystem::create_directories(run.outDir, ec);
  if (ec || !std::filesystem::is_directory(run.outDir))
    return Fail(kFileError, "cannot make the folder " + run.outDir + ": " + (ec ? ec.message() : "not a folder"));
  const bool sharded = run.shards > 0;
  const std::vector<BatchFile> files = ListBatchFiles(run.inputs, std::cin, run.outDir, run.format, sharded);
  const IndexRange mine = sharded ? ShardRange(files.size(), run.shard, run.shards) : IndexRange{0, files.size()};
  if (sharded && mine.begin == mine.end)
    std::fprintf(stderr, "velmorant-batch: shard %d/%d has none of the %zu inputs\n", run.shard, run.shards,
                 files.size());
  BatchProgress progress(stderr, ::isatty(STDERR_FILENO) == 1, static_cast<int>(mine.end - mine.begin));
  int painted = 0, failed = 0, skipped = 0;
  for (size_t k = mine.begin; k < mine.end && !stopSignal; ++k) {
    const BatchFile& f = files[k];
    progress.Start(static_cast<int>(k - mine.begin), f.input);
    std::string message = f.clash;
    bool ok = message.empty();
    if (ok && run.skipExisting && Exists(f.output)) {
      progress.Skipped(f.output);
      ++skipped;
      continue;
    }
    if (ok) {
      PaintJob job;
      job.in = f.input;
      job.out = f.output;
      job.seedGiven = run.seedGiven;
      job.seed = run.seed + static_cast<uint32_t>(k);  // the place in the whole list, whatever the shard
      job.stop = &stopSignal;
      if (!run.framesDir.empty()) {
        // Each file's frames in a folder named as its painting.
        const std::string name = std::filesystem::path(f.output).stem().string();
        job.framesDir = run.framesDir + "/" + name;
      }
      ok = PaintFile(run, job, [&progress](const RunProgress& p) { progress.Update(p); }, &message);
    }
    if (ok) {
      progress.Painted(f.output);
      ++painted;
    } else {
      progress.Failed(message);
      failed += stopSignal ? 0 : 1;
    }
  }
  progress.Summary(painted, failed, skipped);
  return EndBySignal(failed ? kFileError : kDone);
}

// IN reads as a video (numbered pictures, or a file that is no picture) and OUT names
// neither a picture nor an SVG.
bool LooksLikeVideo(const std::string& in, const std::string& out) {
  if (OutputFormatOfName(out)) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(in, ec)) return true;
#ifdef VELMORANT_VIDEO
  if (!std::filesystem::exists(in, ec) && IsFramePattern(in)) return true;
#else
  // A numbered-picture pattern such as frames/%05d.png; velmorant-video looks closer.
  if (!std::filesystem::exists(in, ec) && in.find('%') != std::string::npos) return true;
#endif
  std::ifstream file(in, std::ios::binary);
  std::vector<uint8_t> head(PictureSignatureBytes());
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  return file.gcount() > 0 && !SniffPictureFormat(head.data(), static_cast<size_t>(file.gcount()));
}

#ifndef VELMORANT_VIDEO
// Runs velmorant-video from this program's folder with the same arguments; returns only
// when it cannot.
int HandToVideoTool(char** argv) {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return Fail(kFileError, "cannot find velmorant-video, which paints videos");
  self[n] = '\0';
  const std::string tool = std::filesystem::path(self).parent_path() / "velmorant-video";
  argv[0] = const_cast<char*>(tool.c_str());
  ::execv(tool.c_str(), argv);
  return Fail(kFileError, "cannot run " + tool + ", which paints videos: " + std::strerror(errno));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  UseLargePages(argv);
  ReuseFreedMemory();
  BatchRun run;
  const BatchParse parsed = ParseBatchOptions(argc, argv, run);
  std::fputs(parsed.out.c_str(), stdout);
  std::fputs(parsed.err.c_str(), stderr);
  if (parsed.exitCode >= 0) return parsed.exitCode;
  SetParallelThreads(run.threads);
  if (!run.savePreset.empty()) {
    PaintlyParams paintly = run.paintly;
    paintly.PrepareForRun();  // as the Paintly dialog's "&Run" would paint them
    std::string error;
    if (!WritePreset(run.savePreset, kPaintlyPresetTitle, PaintlyParamTable(), paintly, error))
      return Fail(kFileError, error);
    return kDone;
  }
#ifndef VELMORANT_VIDEO
  if (!run.joinOut.empty() || run.video || (run.outDir.empty() && LooksLikeVideo(run.in, run.out)))
    return HandToVideoTool(argv);
#else
  if (!run.joinOut.empty()) {
    std::string message;
    if (!JoinVideoParts(run.joinOut, run.inputs, &message)) return Fail(kFileError, message);
    return kDone;
  }
#endif
  StopOnSignals();
  if (!run.outDir.empty()) return PaintMany(run);
  if (run.skipExisting && Exists(run.out)) {
    std::fprintf(stderr, "velmorant-batch: %s skipped: %s is already there\n", run.in.c_str(), run.out.c_str());
    return kDone;
  }
#ifdef VELMORANT_VIDEO
  if (!run.video && LooksLikeVideo(run.in, run.out)) {
    // A video with an output that is no picture either: say what a video can be written as.
    std::string reason;
    CheckVideoName(run.out, &reason);
    return Fail(kFileError, "cannot write " + run.out + ": " + reason);
  }
  if (run.video) {
    std::string message;
    if (!PaintVideoFile(run, &stopSignal, &message)) return Fail(kFileError, message);
    return kDone;
  }
#endif

  PaintJob job;
  job.in = run.in;
  job.out = run.out;
  job.seedGiven = run.seedGiven;
  job.seed = run.seed;
  job.framesDir = run.framesDir;
  job.stop = &stopSignal;
  std::string message;
  if (!PaintFile(run, job, nullptr, &message)) return EndBySignal(Fail(kFileError, message));
  return kDone;
}
