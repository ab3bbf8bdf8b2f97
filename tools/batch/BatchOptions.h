// BatchOptions: velmorant-batch's command line, built from the parameter and kind tables.
// Each Paintly row is an option (--threshold ...), each brush row too (--size ...), and a
// kind's option takes the kind's names; numbers outside a row's range are refused. The
// settings are formed in one order whatever the order on the command line: the style's
// preset, then the --preset file, then every Paintly option given. Exit codes: 0 done
// (--help), 1 a file could not be read (the preset), 2 bad usage. One file is painted as
// IN OUT; with --out-dir every name given is an input ("-" stands for the names on standard
// input, read later by the tool) and each output's format is --format's. --shard K/N (with
// --out-dir and --seed, so every task seeds alike) paints shard K, from 0, of N of the sorted inputs.
// For a video, --segment K/N (with --seed) paints segment K of N of its frames, and --join
// OUT PART... joins the segments: every name given is then a part.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brushes/BrushKind.h"
#include "brushes/BrushSettings.h"
#include "paintly/PaintlySettings.h"

struct BatchRun {
  std::string in, out;             // the single-file form
  std::vector<std::string> inputs; // with --out-dir: the names as given, "-" included
  std::string outDir;              // non-empty: the many-files form
  std::string format = "png";      // png, jpg, bmp or svg: the many-files form's outputs
  std::string framesDir;           // --frames: where the time-lapse frames go
  long frameEvery = 0;             // --frame-every: a frame every N strokes; 0 about 100 a run
  int shard = 0, shards = 0;       // --shard K/N; 0 shards: every input, in the order given
  bool skipExisting = false;       // --skip-existing: an output already there is complete; pass over it
  bool brushMode = false;  // --brush: the automatic pass instead of Paintly
  BrushKind brush = BrushKind::Points;
  BrushSettings brushSettings;  // the brush options, and the edge threshold for both modes
  PaintlyParams paintly;        // as the options give them, before the "&Run" rules
  std::string savePreset;       // --save-preset FILE: write the Paintly settings, paint nothing
  std::string heightMap;        // --height-map FILE.png: the paint's heights, 16-bit grey
  std::string normalMap;        // --normal-map FILE.png: the lit surface's normals as RGB
  bool seedGiven = false;
  uint32_t seed = 0;
  int threads = 0;               // --threads: the canvas's filling threads, 0 every core
  bool verbose = false;
  // A video (OUT is .mp4, .webm or .mkv): how its frames follow each other.
  bool video = false;
  int motionThreshold = 20;      // --motion-threshold: source changes up to this level are none
  bool flow = false;             // --flow: carry the paint along the optical flow
  long keyframeEvery = 0;        // --keyframe-every: a full repaint every N frames
  bool independent = false;      // --independent: every frame from a blank canvas
  double sequenceFps = 25;       // --fps: the rate of numbered pictures read as a video
  int segment = 0, segments = 0; // --segment K/N: write only segment K of N of the frames
  long warmup = 12;              // --warmup: frames painted unwritten before a segment
  std::string joinOut;           // --join OUT: join the parts (inputs) into OUT
};

struct BatchParse {
  int exitCode = -1;  // -1: go on with the run; otherwise end with this code
  std::string out;    // for standard output (--help)
  std::string err;    // for standard error, one short message
};

// True when a painting written to this name is the SVG of its strokes (.svg in any case).
bool IsSvgName(const std::string& path);
// True when OUT asks for a painted video (.mp4, .webm or .mkv in any case).
bool IsVideoOutputName(const std::string& path);

BatchParse ParseBatchOptions(int argc, const char* const* argv, BatchRun& run);
