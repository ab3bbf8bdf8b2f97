// velmorant-batch: paints pictures (BMP, PNG or JPEG) without a window, with Paintly or
// the automatic pass; an output's extension chooses its format (.svg: the Paintly strokes).
//   velmorant-batch IN OUT [--style NAME] [--preset FILE] [Paintly options] [--seed N]
//   velmorant-batch IN OUT --brush NAME [brush options] [--seed N]
//   velmorant-batch --out-dir DIR [--format png|jpg|bmp|svg] IN... [options]   (- : names on stdin)
//   velmorant-batch VIDEO OUT.mp4|.webm|.mkv [--flow] [--independent] [--motion-threshold N] [--keyframe-every N]
//   velmorant-batch --save-preset FILE [--style NAME] [--preset FILE] [Paintly options]
// --frames DIR adds a time-lapse of PNG frames. Every option takes the Paintly or Brush
// dialog's range and is refused outside it (the options come from the parameter tables,
// tools/batch/BatchOptions.h). The same parameters and seed give the same painting as the
// program (VELMORANT_SEED, same dialog settings or the same preset); over many files, file
// k (from 0) is seeded with seed + k. Files are painted one after another, each with every
// core on its raster: two at once on two cores was no faster. Exit codes: 0 done, 1 a file
// could not be read or written (or nothing could be painted; over many files, any failed,
// the others painted all the same), 2 bad usage. Outputs are written whole or not at all.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "analysis/ParallelRows.h"
#include "canvas/LargePages.h"
#include "document/PictureFile.h"
#include "paintly/PaintlySettings.h"
#include "settings/PresetFile.h"
#include "tools/batch/BatchOptions.h"
#include "tools/batch/BatchProgress.h"
#include "tools/batch/InputList.h"
#include "tools/batch/PaintFile.h"
#include "tools/batch/PaintVideo.h"
#include "video/VideoReader.h"
#include "video/VideoWriter.h"

namespace {

constexpr int kDone = 0, kFileError = 1;

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "velmorant-batch: %s\n", message.c_str());
  return code;
}

int PaintMany(const BatchRun& run) {
  std::error_code ec;
  std::filesystem::create_directories(run.outDir, ec);
  if (ec || !std::filesystem::is_directory(run.outDir))
    return Fail(kFileError, "cannot make the folder " + run.outDir + ": " + (ec ? ec.message() : "not a folder"));
  const std::vector<BatchFile> files = ListBatchFiles(run.inputs, std::cin, run.outDir, run.format);
  BatchProgress progress(stderr, ::isatty(STDERR_FILENO) == 1, static_cast<int>(files.size()));
  int painted = 0, failed = 0;
  for (size_t k = 0; k < files.size(); ++k) {
    const BatchFile& f = files[k];
    progress.Start(static_cast<int>(k), f.input);
    std::string message = f.clash;
    bool ok = message.empty();
    if (ok) {
      PaintJob job;
      job.in = f.input;
      job.out = f.output;
      job.seedGiven = run.seedGiven;
      job.seed = run.seed + static_cast<uint32_t>(k);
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
      ++failed;
    }
  }
  progress.Summary(painted, failed);
  return failed ? kFileError : kDone;
}

// IN reads as a video (numbered pictures, or a file that is no picture) and OUT names
// neither a picture nor an SVG.
bool LooksLikeVideo(const std::string& in, const std::string& out) {
  PictureFormat format;
  if (IsSvgName(out) || PictureFormatForName(out, &format, nullptr)) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(in, ec) || (!std::filesystem::exists(in, ec) && IsFramePattern(in))) return true;
  std::ifstream file(in, std::ios::binary);
  uint8_t head[8] = {0};
  file.read(reinterpret_cast<char*>(head), sizeof head);
  return file.gcount() > 0 && !SniffPictureFormat(head, static_cast<size_t>(file.gcount()), &format);
}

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
  if (!run.outDir.empty()) return PaintMany(run);
  if (!run.video && LooksLikeVideo(run.in, run.out)) {
    // A video with an output that is no picture either: say what a video can be written as.
    std::string reason;
    CheckVideoName(run.out, &reason);
    return Fail(kFileError, "cannot write " + run.out + ": " + reason);
  }
  if (run.video) {
    std::string message;
    if (!PaintVideoFile(run, &message)) return Fail(kFileError, message);
    return kDone;
  }

  PaintJob job;
  job.in = run.in;
  job.out = run.out;
  job.seedGiven = run.seedGiven;
  job.seed = run.seed;
  job.framesDir = run.framesDir;
  std::string message;
  if (!PaintFile(run, job, nullptr, &message)) return Fail(kFileError, message);
  return kDone;
}
