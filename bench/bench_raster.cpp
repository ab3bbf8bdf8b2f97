// bench_raster: the rasterising part alone. Records every primitive of a "Velmorant" and
// an "Expressionist" Paintly run on a photo-like picture, then replays the recording into
// the memory canvas with 1, 2, ... threads in turn and prints the time of each replay
// (median of eleven) and its speed-up over one thread (median of the paired ratios).
// Every replay must paint the same bytes.
// Usage: bench_raster [WxH] [max threads]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "brushes/BrushSettings.h"
#include "paint/Random.h"
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"

namespace {
// One call on the surface, as recorded.
struct Call {
  enum Kind { kColor, kPointSize, kPoint, kLineWidth, kLine, kDisc, kDiscs, kDepthOn, kDepthOff, kClearDepth, kFlush } kind;
  float v[6];
  uint8_t rgba[4];
  size_t rimFirst = 0, rimCount = 0;  // a disc's rim, in the recorder's rim pool
  size_t centreFirst = 0, centreCount = 0;  // discs: their centres, in the centre pool
};

class Recorder : public Canvas {
 public:
  std::vector<Call> calls;
  std::vector<float> rims;  // one pool, so replaying reads the recording in order
  std::vector<float> centres;
  void SetColor(const uint8_t rgba[4]) override {
    Call c{Call::kColor, {}, {rgba[0], rgba[1], rgba[2], rgba[3]}};
    calls.push_back(c);
    Canvas::SetColor(rgba);
  }
  void SetPointSize(float s) override { calls.push_back({Call::kPointSize, {s}, {}}); Canvas::SetPointSize(s); }
  void Point(float x, float y, float z) override { calls.push_back({Call::kPoint, {x, y, z}, {}}); Canvas::Point(x, y, z); }
  void SetLineWidth(float w) override { calls.push_back({Call::kLineWidth, {w}, {}}); Canvas::SetLineWidth(w); }
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override {
    calls.push_back({Call::kLine, {x1, y1, z1, x2, y2, z2}, {}});
    Canvas::Line(x1, y1, z1, x2, y2, z2);
  }
  void Disc(float cx, float cy, float z, const float* rim, int n) override {
    calls.push_back({Call::kDisc, {cx, cy, z}, {}, NoteRim(rim, n), static_cast<size_t>(n)});
    Canvas::Disc(cx, cy, z, rim, n);
  }
  void Discs(const float* xy, int count, float z, const float* rim, int n) override {
    Call c{Call::kDiscs, {z}, {}, NoteRim(rim, n), static_cast<size_t>(n)};
    c.centreFirst = centres.size();
    c.centreCount = static_cast<size_t>(count);
    centres.insert(centres.end(), xy, xy + 2 * count);
    calls.push_back(c);
    Canvas::Discs(xy, count, z, rim, n);
  }

 private:
  // Where the rim lies in the pool: a stroke's discs share one, as they share the
  // caller's rim buffer when painted.
  size_t NoteRim(const float* rim, int n) {
    const size_t floats = 2 * static_cast<size_t>(n);
    if (rims.size() < lastRim + floats || lastRimCount != floats ||
        !std::equal(rim, rim + floats, rims.begin() + static_cast<std::ptrdiff_t>(lastRim))) {
      lastRim = rims.size();
      lastRimCount = floats;
      rims.insert(rims.end(), rim, rim + floats);
    }
    return lastRim;
  }
  size_t lastRim = 0, lastRimCount = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Replay(const Recorder& rec, Canvas& c) {
  for (const Call& k : rec.calls) {
    switch (k.kind) {
      case Call::kColor: c.SetColor(k.rgba); break;
      case Call::kPointSize: c.SetPointSize(k.v[0]); break;
      case Call::kPoint: c.Point(k.v[0], k.v[1], k.v[2]); break;
      case Call::kLineWidth: c.SetLineWidth(k.v[0]); break;
      case Call::kLine: c.Line(k.v[0], k.v[1], k.v[2], k.v[3], k.v[4], k.v[5]); break;
      case Call::kDisc: c.Disc(k.v[0], k.v[1], k.v[2], rec.rims.data() + k.rimFirst, static_cast<int>(k.rimCount)); break;
      case Call::kDiscs:
        c.Discs(rec.centres.data() + k.centreFirst, static_cast<int>(k.centreCount), k.v[0],
                rec.rims.data() + k.rimFirst, static_cast<int>(k.rimCount));
        break;
      default: break;
    }
  }
  c.Flush();
}
}  // namespace

int main(int argc, char** argv) {
  int w = 1024, h = 768, maxThreads = 2;
  if (argc > 1) std::sscanf(argv[1], "%dx%d", &w, &h);
  if (argc > 2) maxThreads = std::atoi(argv[2]);
  BrushSettings brushSettings;
  PaintDocument doc;
  doc.SetSourceImage(PhotoLikePicture(w, h), brushSettings.edgeThreshold);
  for (PaintlyStyle style : {PaintlyStyle::Velmorant, PaintlyStyle::Expressionist}) {
    PaintlyParams settings;
    ApplyStyle(settings, style);
    settings.PrepareForRun();
    // The engine clears depth between layers; the replay keeps one layer's worth of
    // state by replaying each layer's primitives over a white canvas with cleared depth.
    Recorder rec;
    rec.SetThreads(1);
    std::string error;
    rec.Create(w, h, &error);
    SeedRandom(1);
    PaintlyEngine().Run(doc, settings, rec);
    // The thread counts take turns, run after run, so that the machine's drift from one
    // second to the next falls on all of them alike; a speed-up is the median of the
    // ratios of runs side by side.
    constexpr int kRuns = 11;
    std::vector<std::vector<double>> times(static_cast<size_t>(maxThreads) + 1);
    std::vector<uint8_t> first, out(static_cast<size_t>(w) * h * 3);
    for (int run = 0; run < kRuns; ++run)
      for (int threads = 1; threads <= maxThreads; ++threads) {
        Canvas c;
        c.SetThreads(threads);
        c.Create(w, h, &error);
        c.Fill(255, 255, 255);
        c.SetDepthTest(true);
        c.ClearDepth();
        const auto t0 = std::chrono::steady_clock::now();
        Replay(rec, c);
        c.ReadBack(out.data());
        times[threads].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (first.empty()) {
          first = out;
        } else if (out != first) {
          std::fprintf(stderr, "%d threads painted other bytes\n", threads);
          return 1;
        }
      }
    size_t discs = 0;
    for (const Call& k : rec.calls) discs += k.kind == Call::kDiscs ? k.centreCount : k.kind == Call::kDisc;
    for (int threads = 1; threads <= maxThreads; ++threads) {
      std::vector<double> ratios;
      for (int run = 0; run < kRuns; ++run) ratios.push_back(times[1][run] / times[threads][run]);
      std::printf("%-13s %d x %d, %zu discs: %d thread(s) %8.1f ms  speed-up %.2f\n", RowOf(style)->label, w, h,
                  discs, threads, Median(times[threads]), Median(ratios));
      std::fflush(stdout);
    }
  }
  return 0;
}
