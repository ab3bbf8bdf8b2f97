/*
 * Builds short messages as strings from the values passed in and keeps no state between calls.
 * StatusLineText joins zoom, size, pointer pixel and last event, each optional part bringing its
 * own leading gap. The run, video and load functions return whole sentences and share the singular
 * and plural choice.
 */
#include "views/StatusText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "paint/RunProgress.h"

// A const array has internal linkage by default; the header's extern declaration lets other files
// link to it.
const char kStartHelp[] = "Load a picture: File > Load Image... (Ctrl+O), or drop a photo here";

namespace {
// Three significant digits, trailing zeros dropped: a scale of 2/3 reads "1:1.5".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", v);
  return text;
}

std::string Count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

constexpr char kGap[] = "   ";
}  // namespace

std::string ZoomText(double scale) {
  // Written as a negation so that NaN, which fails every comparison, also gives "?".
  if (!(scale > 0) || !std::isfinite(scale)) return "?";
  return scale >= 1 ? Number(scale) + ":1" : "1:" + Number(1 / scale);
}

std::string StatusLineText(const StatusInfo& info) {
  if (!info.picture) return info.event.empty() ? kStartHelp : info.event;
  std::string text = ZoomText(info.scale) + "  " + std::to_string(info.width) + " x " + std::to_string(info.height);
  if (info.pointer) {
    char pixel[96];
    std::snprintf(pixel, sizeof pixel, "%sPixel %d, %d: RGB %d %d %d", kGap, info.x, info.y, info.rgb[0], info.rgb[1],
                  info.rgb[2]);
    text += pixel;
  }
  if (!info.event.empty()) text += kGap + info.event;
  return text;
}

std::string RunEndedText(RunKind kind, bool stopped, const RunProgress& last) {
  if (kind == RunKind::kAutoPaint)
    return stopped ? "Painting stopped after " + Count(last.strokes, "dab", "dabs")
                   : "Painted " + Count(last.strokes, "dab", "dabs");
  // Layers count from 0 in the progress: layer 1 of 3 reads "layer 2 of 3".
  if (stopped)
    return "Paintly stopped at layer " + std::to_string(last.layer + 1) + " of " + std::to_string(last.layers);
  return "Painted " + Count(last.strokes, "stroke", "strokes");
}

std::string VideoEndedText(const std::string& name, bool stopped, long framesDone, long frames) {
  if (!stopped) return "Painted " + name + ": " + Count(framesDone, "frame", "frames");
  // The frame in progress follows those done; the cap keeps 20 done of 20 from reading "21 of 20".
  const long at = frames > 0 ? std::min(framesDone + 1, frames) : framesDone + 1;
  return "Video stopped at frame " + std::to_string(at) + (frames > 0 ? " of " + std::to_string(frames) : "");
}

std::string LoadedText(const std::string& name, int width, int height, const std::string& warning) {
  std::string text = "Loaded " + name + ", " + std::to_string(width) + " x " + std::to_string(height);
  if (!warning.empty()) text += ". " + warning;
  return text;
}
