// velmorant-batch: paints a picture (BMP, PNG or JPEG) without a window, with Paintly or
// the automatic pass; the output's extension chooses its format.
//   velmorant-batch IN OUT [--style NAME] [--preset FILE] [Paintly options] [--seed N]
//   velmorant-batch IN OUT --brush NAME [brush options] [--seed N]
//   velmorant-batch --save-preset FILE [--style NAME] [--preset FILE] [Paintly options]
// Every option takes the Paintly or Brush dialog's range and is refused outside it (the
// options come from the parameter tables, tools/batch/BatchOptions.h). The same
// parameters and seed give the same painting as the program (VELMORANT_SEED, same dialog
// settings or the same preset). Exit codes: 0 done, 1 a file could not be read or written
// (or nothing could be painted), 2 bad usage. The output is written whole or not at all.
#include <chrono>
#include <cstdio>
#include <string>

#include "brushes/AutoPaint.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "canvas/Canvas.h"
#include "canvas/LargePages.h"
#include "document/PaintDocument.h"
#include "document/PictureFile.h"
#include "paint/Random.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "settings/PresetFile.h"
#include "tools/batch/BatchOptions.h"

namespace {

constexpr int kDone = 0, kFileError = 1;

void PrintStats(const PaintlyStats& stats) {
  std::fprintf(stderr, "radius  n   blur ms  grid+strokes ms  read-back ms  strokes    discs  lines\n");
  for (const PaintlyLayerStats& l : stats.layers)
    std::fprintf(stderr, "%6g %3d %8.1f %16.1f %13.1f %8ld %8ld %6ld\n", l.radius, l.kernelSize, l.blurSeconds * 1e3,
                 l.paintSeconds * 1e3, l.readBackSeconds * 1e3, l.strokes, l.discs, l.lines);
  std::fprintf(stderr, "total %.1f ms\n", stats.totalSeconds * 1e3);
}

int Fail(int code, const std::string& message) {
  std::fprintf(stderr, "velmorant-batch: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  UseLargePages(argv);
  BatchRun run;
  const BatchParse parsed = ParseBatchOptions(argc, argv, run);
  std::fputs(parsed.out.c_str(), stdout);
  std::fputs(parsed.err.c_str(), stderr);
  if (parsed.exitCode >= 0) return parsed.exitCode;
  PaintlyParams paintly = run.paintly;
  paintly.PrepareForRun();  // the Paintly dialog's "&Run"
  if (!run.savePreset.empty()) {
    std::string error;
    if (!WritePreset(run.savePreset, kPaintlyPresetTitle, PaintlyParamTable(), paintly, error))
      return Fail(kFileError, error);
    return kDone;
  }
  const std::string& input = run.in;

  RgbImage picture;
  std::string reason;
  PictureFormat outputFormat;
  if (!PictureFormatForName(run.out, &outputFormat, &reason))
    return Fail(kFileError, "cannot write " + run.out + ": " + reason);
  if (!ReadPictureFile(input, picture, &reason)) return Fail(kFileError, "cannot read " + input + ": " + reason);

  BrushSettings& brush = run.brushSettings;
  PaintDocument doc;
  if (!doc.SetSourceImage(std::move(picture), brush.edgeThreshold)) return Fail(kFileError, "cannot use " + input);
  // Paintly works from the source and the edge image alone.
  if (!run.brushMode) doc.ReleaseBrushMaps();
  Canvas canvas;
  canvas.SetThreads(run.threads);
  if (!canvas.Create(doc.width, doc.height, &reason)) return Fail(kFileError, reason);

  if (run.seedGiven)
    SeedRandom(run.seed);
  else
    SeedRandomFromClock();

  if (run.brushMode) {
    BrushTable brushes(doc, brush);
    brushes.Select(run.brush);
    canvas.Upload(doc.painting.data());
    const auto start = std::chrono::steady_clock::now();
    AutoPaint(doc, brushes, canvas);
    if (run.verbose)
      std::fprintf(stderr, "automatic pass %.1f ms\n",
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  } else {
    PaintlyEngine engine;
    PaintlyStats stats;
    engine.Run(doc, paintly, canvas, nullptr, &stats);
    if (run.verbose) PrintStats(stats);
  }
  canvas.Destroy();

  if (!WritePictureFile(run.out, doc.width, doc.height, doc.painting.data(), &reason))
    return Fail(kFileError, "cannot write " + run.out + ": " + reason);
  return kDone;
}
