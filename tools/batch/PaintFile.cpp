/*
 * Paints one picture file into one output, with optional height and normal maps and time-lapse
 * frames. The source goes into a PaintDocument, a Painter works on that document by the automatic
 * pass or by Paintly, and one callback ties each stroke to the frames, the progress report and the
 * stop flag. The order at the end matters: maps need the live canvas, which is then destroyed,
 * while the last frame comes from the document's painting.
 */
#include "tools/batch/PaintFile.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
#include "formats/Fail.h"
#include "formats/PictureFile.h"
#include "formats/PictureFormats.h"
#include "formats/Png.h"
#include "formats/SafeFile.h"
#include "paint/Random.h"
#include "painter/Painter.h"
#include "paintly/StrokeKind.h"
#include "tools/batch/FrameWriter.h"

namespace {

void PrintStats(const PaintlyStats& stats) {
  std::fprintf(stderr, "radius  n   blur ms  grid+strokes ms  read-back ms  strokes    discs  lines\n");
  for (const PaintlyLayerStats& l : stats.layers)
    std::fprintf(stderr, "%6g %3d %8.1f %16.1f %13.1f %8ld %8ld %6ld\n", l.radius, l.kernelSize, l.blurSeconds * 1e3,
                 l.paintSeconds * 1e3, l.readBackSeconds * 1e3, l.strokes, l.discs, l.lines);
  std::fprintf(stderr, "total %.1f ms\n", stats.totalSeconds * 1e3);
}

// The height and normal maps of the painted surface, when asked for (flat without relief).
bool WriteMaps(const BatchRun& run, int w, int h, const uint16_t* heights, const LightSettings& light,
               std::string* reason) {
  // The cast comes before the product, so a large picture's pixel count is not computed in int.
  const size_t n = static_cast<size_t>(w) * h;
  // Declared out here because heights may point into it until both maps are written.
  std::vector<uint16_t> flat;
  if (!heights) {
    flat.assign(n, 0);
    heights = flat.data();
  }
  if (!run.heightMap.empty()) {
    std::vector<uint16_t> map(n);
    HeightMap16(heights, w, h, light, map.data());
    if (!WriteWholeOrNothing(run.heightMap, [&](std::ostream& out) { return WritePNGGrey16(out, w, h, map.data()); },
                             reason))
      return false;
  }
  if (!run.normalMap.empty()) {
    std::vector<uint8_t> map(n * 3);
    NormalMap(heights, w, h, light, map.data());
    if (!WriteWholeOrNothing(run.normalMap, [&](std::ostream& out) { return WritePNG(out, w, h, map.data()); },
                             reason))
      return false;
  }
  return true;
}

}  // namespace

bool PaintFile(const BatchRun& run, const PaintJob& job, const std::function<void(const RunProgress&)>& progress,
               std::string* message) {
  const bool svgOut = Painter::SavesStrokes(job.out);
  RgbImage picture;
  std::string reason;
  // An SVG output has no picture format to look up, so only the other names are tested.
  if (!svgOut && !PictureFormatForName(job.out, &reason))
    return Fail(message, "cannot write " + job.out + ": " + reason);
  std::string warning;
  if (!ReadPictureFile(job.in, picture, &reason, &warning)) return Fail(message, "cannot read " + job.in + ": " + reason);
  if (!warning.empty()) std::fprintf(stderr, "velmorant-batch: warning: %s: %s\n", job.in.c_str(), warning.c_str());

  const BrushSettings& brush = run.brushSettings;
  PaintDocument doc;
  // Paintly works from the source and the edge image alone, and only some stroke kinds
  // read the edges.
  const StrokeKindRow* kind = StrokeKindRowOf(run.paintly.strokeType);
  // An unknown stroke kind counts as reading the edges: better an edge image nobody uses than one
  // that is missing.
  const bool edges = run.brushMode || !kind || kind->readsEdges;
  if (!doc.SetSourceImage(std::move(picture), brush.edgeThreshold, run.brushMode, edges))
    return Fail(message, "cannot use " + job.in);
  PainterOptions options;
  options.keepUndo = false;
  // Strokes are recorded only when the output is made of them; a picture output has no use for the
  // list.
  options.keepStrokes = svgOut;
  Painter painter(doc, options);
  painter.SetThreads(run.threads);
  if (!painter.PictureChanged(&reason)) return Fail(message, reason);

  std::unique_ptr<FrameWriter> frames;
  if (!job.framesDir.empty()) {
    frames = std::make_unique<FrameWriter>(job.framesDir, run.frameEvery);
    if (!frames->Open(&reason)) return Fail(message, reason);
  }
  // The flag is read afresh at each call, since a signal handler may set it at any moment.
  const auto stopped = [&job] { return job.stop && *job.stop != 0; };
  RunCallback callback;
  // With no listener, no frames and no stop flag, the callback stays empty and the pass has
  // nothing to call.
  if (progress || frames || job.stop)
    callback = [&](const RunProgress& p) {
      // Layer-end reports are left out, so the frame plan counts strokes only. The frame is taken
      // before the stop test, so the stroke that ends the run can still be saved as one.
      if (frames && !p.layerDone) frames->AfterStroke(painter);
      if (progress) progress(p);
      return stopped();
    };

  // Nothing between here and the pass may draw random numbers, or the same seed would give another
  // painting.
  if (job.seedGiven)
    SeedRandom(job.seed);
  else
    SeedRandomFromClock();

  const auto start = std::chrono::steady_clock::now();
  // Taken once, so the maps below use the same light settings as the automatic pass.
  LightSettings light = LightOf(run.paintly, true);
  if (run.brushMode) {
    BrushSettings settings = run.brushSettings;  // the pass sets its autoPainting
    BrushTable brushes(doc, settings);
    brushes.Select(run.brush);
    painter.SetLight(light);
    painter.AutoPaint(brushes, callback);
    if (run.verbose)
      std::fprintf(stderr, "automatic pass %.1f ms\n",
                   std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  } else {
    // A copy, because preparing changes the parameters and the same run may serve further files.
    PaintlyParams paintly = run.paintly;
    paintly.PrepareForRun();  // the Paintly dialog's "&Run"
    PaintlyStats stats;
    painter.Paintly(paintly, callback, &stats);
    if (run.verbose) PrintStats(stats);
    if (svgOut && paintly.relief > 0.0f)
      std::fprintf(stderr, "velmorant-batch: %s: the SVG's strokes are flat: relief and light show in pictures only\n",
                   job.out.c_str());
  }
  // Heights have to be read before the canvas is destroyed. A canvas without them leaves this
  // empty, which WriteMaps receives as null and treats as all zeros.
  std::vector<uint16_t> heights;
  if (!run.heightMap.empty() || !run.normalMap.empty()) {
    if (const uint16_t* h = painter.canvas().heights()) heights.assign(h, h + static_cast<size_t>(doc.width) * doc.height);
    if (!WriteMaps(run, doc.width, doc.height, heights.empty() ? nullptr : heights.data(), light, &reason))
      return Fail(message, reason);
  }
  // The canvas's memory goes before the output is encoded.
  painter.canvas().Destroy();
  // A pass cut short by the stop flag arrives here just like a completed one; this test keeps the
  // half-done painting from being saved as the output.
  if (stopped()) return Fail(message, "stopped before " + job.out + " was written");

  std::string frameError;
  // A frame failure is held back until the output has been saved, so a lost frame does not cost
  // the painting, though the call still returns false. If both fail, the output's error is the one
  // reported.
  const bool framesSaved = !frames || frames->Finish(doc.width, doc.height, doc.painting.data(), &frameError);
  if (!painter.Save(job.out, &reason)) return Fail(message, "cannot write " + job.out + ": " + reason);
  if (!framesSaved) return Fail(message, "frames of " + job.in + ": " + frameError);
  return true;
}
