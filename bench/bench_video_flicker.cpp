// bench_video_flicker: how much painted videos flicker, against their source.
//   bench_video_flicker SOURCE [OUTPUT...]
// SOURCE and each OUTPUT are anything VideoReader opens (a video file, a folder of
// numbered frames or a pattern); an OUTPUT should be lossless frames (velmorant-batch's
// --frames) for the unchanged share to mean anything. Prints, for the source itself and
// for each output: the temporal warping error (mean squared difference, RGB 0..1, between
// frame t and frame t-1 warped by the SOURCE's DIS optical flow, over non-occluded pixels),
// the mean squared colour error against the source, and the share of pixels unchanged
// from one frame to the next.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "video/FlickerMeter.h"
#include "video/VideoReader.h"

namespace {

bool Measure(const std::string& sourcePath, const std::string& outputPath) {
  std::string reason;
  auto source = VideoReader::Open(sourcePath, &reason);
  if (!source) {
    std::fprintf(stderr, "%s: %s\n", sourcePath.c_str(), reason.c_str());
    return false;
  }
  auto output = VideoReader::Open(outputPath, &reason);
  if (!output) {
    std::fprintf(stderr, "%s: %s\n", outputPath.c_str(), reason.c_str());
    return false;
  }
  FlickerMeter meter;
  VideoFrame a, b;
  while (true) {
    const bool gotA = source->Next(a, &reason);
    if (!gotA && !reason.empty()) std::fprintf(stderr, "%s: %s\n", sourcePath.c_str(), reason.c_str());
    const bool gotB = gotA && output->Next(b, &reason);
    if (gotA && !gotB && !reason.empty()) std::fprintf(stderr, "%s: %s\n", outputPath.c_str(), reason.c_str());
    if (!gotA || !gotB) break;
    if (b.image.width < a.image.width || b.image.height < a.image.height) {
      std::fprintf(stderr, "%s: frames smaller than the source's\n", outputPath.c_str());
      return false;
    }
    meter.Add(a.image, b.image);
  }
  std::printf("%-40s frames %4ld  warping error %.6f  colour error %.6f  unchanged %6.2f %%\n",
              outputPath.c_str(), meter.frames(), meter.WarpingError(), meter.ColourError(),
              100.0 * meter.UnchangedShare());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_video_flicker SOURCE [OUTPUT...]\n");
    return 2;
  }
  bool ok = Measure(argv[1], argv[1]);
  for (int i = 2; i < argc; ++i) ok = Measure(argv[1], argv[i]) && ok;
  return ok ? 0 : 1;
}
