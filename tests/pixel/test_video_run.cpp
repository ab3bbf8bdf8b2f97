// Painting videos with the one painter, frame after frame, on numbered PNG frames made
// here: what paint over keeps, what --flow carries, when a frame is repainted in full, and
// that seeds and thread counts decide the bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "analysis/ParallelRows.h"
#include "formats/PictureFile.h"
#include "paintly/PaintlySettings.h"
#include "paintly/PaintlyStyle.h"
#include "tests/common/VideoClips.h"
#include "video/VideoRun.h"

namespace fs = std::filesystem;
using video_clips::TempDir;

namespace {

struct PaintedRun {
  std::vector<RgbImage> paintings;
  std::vector<std::string> why;  // per frame: "" when painted over
  std::vector<double> changed;
  bool ok = false;
  std::string message;
};

PaintlyParams Style(PaintlyStyle style) {
  PaintlyParams params;
  ApplyStyle(params, style);
  params.PrepareForRun();
  return params;
}

PaintedRun PaintFrames(const std::string& input, const FrameChainSettings& chain, uint32_t seed = 1, int threads = 0,
                       const PaintlyParams& params = Style(PaintlyStyle::Velmorant)) {
  VideoPainter painter(threads);
  SetParallelThreads(threads);
  VideoJob job;
  job.in = input;
  TempDir out;
  job.framesDir = out.path;
  job.chain = chain;
  job.seed = seed;
  PaintedRun run;
  const auto progress = [&](const VideoProgress& p) {
    run.paintings.push_back(*p.painting);
    run.why.push_back(p.full ? p.why : "");
    run.changed.push_back(p.changedShare);
    return false;
  };
  run.ok = PaintVideo(job, painter.Frames(params, 0.5f, nullptr), progress, nullptr, &run.message);
  SetParallelThreads(0);
  return run;
}

// Writes the frames as 0001.png and on; returns the folder.
std::string WriteFrames(const TempDir& dir, const std::string& name, const std::vector<RgbImage>& frames) {
  const std::string folder = dir / name;
  fs::create_directories(folder);
  for (size_t k = 0; k < frames.size(); ++k) {
    char file[32];
    std::snprintf(file, sizeof file, "/%04zu.png", k + 1);
    EXPECT_TRUE(WritePictureFile(folder + file, frames[k].width, frames[k].height, frames[k].pixels.data(), nullptr));
  }
  return folder;
}

// A textured square on a plain background (or on `ground`), its bottom-left corner at (x0, y0).
RgbImage SquareAt(int w, int h, int x0, int y0, int side, const RgbImage* ground = nullptr) {
  RgbImage p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = p.at(x, y);
      px[0] = 60, px[1] = 90, px[2] = 160;  // the plain background
    }
  if (ground) p = *ground;
  // An irregular texture (no period a motion could be mistaken for), reddish throughout.
  for (int y = y0; y < y0 + side; ++y)
    for (int x = x0; x < x0 + side; ++x) {
      uint8_t* px = p.at(x, y);
      const int u = x - x0, v = y - y0;
      const int t = ((u * 7 + v * 13) % 31) + ((u / 5 + v / 3) % 3) * 20 + (u * u + 3 * v) % 17;
      px[0] = static_cast<uint8_t>(200 + t / 2);
      px[1] = static_cast<uint8_t>(40 + 2 * t);
      px[2] = static_cast<uint8_t>(30 + 2 * v);
    }
  return p;
}

long DifferentPixels(const RgbImage& a, const RgbImage& b, int x0, int y0, int x1, int y1) {
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
  return n;
}

TEST(VideoRun, PaintOverKeepsThePaintingWhereTheSourceDidNotChange) {
  TempDir dir;
  RgbImage a = video_clips::Picture(96, 72), b = a;
  // Frame 1 changes a 16 x 16 patch only.
  for (int y = 40; y < 56; ++y)
    for (int x = 20; x < 36; ++x) std::memset(b.at(x, y), 250, 3);
  const std::string folder = WriteFrames(dir, "patch", {a, b, b, b});
  for (PaintlyStyle style : {PaintlyStyle::Velmorant, PaintlyStyle::Impasto}) {
    const PaintlyParams params = Style(style);
    SCOPED_TRACE(params.relief > 0 ? "relief" : "flat");
    const PaintedRun run = PaintFrames(folder, FrameChainSettings(), 1, 0, params);
    ASSERT_TRUE(run.ok) << run.message;
    ASSERT_EQ(run.paintings.size(), 4u);
    EXPECT_EQ(run.why[0], "first frame");
    EXPECT_EQ(run.why[1], "");
    // Outside the patch, the one pixel its blur reaches and the strokes' margin (and with
    // relief the one pixel whose light reads their heights), frame 1 is frame 0 byte for
    // byte, lit alike.
    const int m = FrameChain::kStrokeSpill + 1 + (params.relief > 0 ? 1 : 0);
    RgbImage outside0 = run.paintings[0], outside1 = run.paintings[1];
    for (RgbImage* p : {&outside0, &outside1})
      for (int y = 40 - m; y < 56 + m; ++y)
        for (int x = 20 - m; x < 36 + m; ++x) std::memset(p->at(x, y), 0, 3);
    EXPECT_EQ(outside0.pixels, outside1.pixels);
    // The patch itself is repainted, white now.
    EXPECT_GT(DifferentPixels(run.paintings[0], run.paintings[1], 20, 40, 36, 56), 200);
    EXPECT_GT(run.paintings[1].at(28, 48)[0], 200);
    // The source holds still from frame 1 on. A changed pixel no stroke reached keeps
    // counting as changed until one does (soft edges may leave one), so frame 2 may
    // mend a few; then nothing is painted.
    EXPECT_LT(DifferentPixels(run.paintings[1], run.paintings[2], 0, 0, 96, 72), 64);
    EXPECT_EQ(run.changed[3], 0.0);
    EXPECT_EQ(run.paintings[2].pixels, run.paintings[3].pixels);
  }
}

TEST(VideoRun, WithReliefEveryFrameIsLitTheStrokesPaintedOverToo) {
  TempDir dir;
  std::vector<RgbImage> frames;
  for (int k = 0; k < 3; ++k) frames.push_back(SquareAt(96, 72, 20 + 4 * k, 20 + k, 24));
  const std::string folder = WriteFrames(dir, "moving", frames);
  PaintlyParams flat = Style(PaintlyStyle::Impasto);
  flat.relief = 0;
  for (bool flow : {false, true}) {
    SCOPED_TRACE(flow ? "flow" : "paint over");
    FrameChainSettings chain;
    chain.flow = flow;
    const PaintedRun lit = PaintFrames(folder, chain, 3, 0, Style(PaintlyStyle::Impasto)),
                     unlit = PaintFrames(folder, chain, 3, 0, flat);
    ASSERT_TRUE(lit.ok && unlit.ok);
    ASSERT_EQ(lit.paintings.size(), 3u);
    EXPECT_EQ(lit.why, unlit.why);
    // The square is painted over in every frame after the first: the light falls on
    // the strokes there as on the first frame's, on most of the square's pixels.
    for (int k = 0; k < 3; ++k) {
      const int x0 = 20 + 4 * k, y0 = 20 + k;
      EXPECT_GT(DifferentPixels(lit.paintings[k], unlit.paintings[k], x0, y0, x0 + 24, y0 + 24), 24 * 24 / 2) << k;
    }
  }
}

TEST(VideoRun, NoiseBelowTheMotionThresholdDoesNotRepaint) {
  TempDir dir;
  const RgbImage a = video_clips::Picture(96, 72);
  RgbImage b = a;
  uint32_t state = 7;
  for (uint8_t& v : b.pixels) {
    state = state * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(std::min(255, std::max(0, v + static_cast<int>(state >> 29) - 4)));  // -4..+3
  }
  const std::string folder = WriteFrames(dir, "noise", {a, b});
  FrameChainSettings quiet, touchy;
  touchy.motionThreshold = 0;
  const PaintedRun kept = PaintFrames(folder, quiet), repainted = PaintFrames(folder, touchy);
  ASSERT_TRUE(kept.ok && repainted.ok);
  EXPECT_EQ(kept.paintings[0].pixels, kept.paintings[1].pixels);
  EXPECT_GT(repainted.changed[1], 0.5);
  EXPECT_NE(repainted.paintings[0].pixels, repainted.paintings[1].pixels);
}

TEST(VideoRun, AFadeDarkensTheStrokesInPlaceInsteadOfRepaintingThem) {
  TempDir dir;
  // Smooth ramps, painted in broad strokes.
  RgbImage a(96, 72);
  for (int y = 0; y < 72; ++y)
    for (int x = 0; x < 96; ++x) {
      uint8_t* px = a.at(x, y);
      px[0] = static_cast<uint8_t>(60 + x), px[1] = static_cast<uint8_t>(80 + y), px[2] = static_cast<uint8_t>(200 - x / 2);
    }
  RgbImage b = a;
  for (uint8_t& v : b.pixels) v = static_cast<uint8_t>(v - 25);  // past the motion threshold
  const PaintedRun run = PaintFrames(WriteFrames(dir, "fade", {a, b}), FrameChainSettings());
  ASSERT_TRUE(run.ok) << run.message;
  EXPECT_EQ(run.why[1], "");
  // Most pixels are their stroke's paint darker by the fade, so the strokes keep their
  // places (a patch of paint too small to tint is left to the strokes).
  long darker = 0;
  const size_t n = run.paintings[0].pixels.size() / 3;
  for (size_t i = 0; i < n; ++i) {
    bool all = true;
    for (int k = 0; k < 3; ++k) {
      const int d = run.paintings[0].pixels[3 * i + k] - run.paintings[1].pixels[3 * i + k];
      all = all && d == 25;
    }
    darker += all;
  }
  EXPECT_GT(darker, static_cast<long>(n) * 4 / 5);
}

TEST(VideoRun, WithFlowThePaintMovesWithTheSquareWithoutItTheOldPlaceIsRepainted) {
  TempDir dir;
  const int w = 128, h = 96, side = 32, dx = 8, dy = 2;
  const std::string plain =
      WriteFrames(dir, "square", {SquareAt(w, h, 30, 30, side), SquareAt(w, h, 30 + dx, 30 + dy, side)});
  // Without the flow, on a still textured ground: on a plain one the square's motion is
  // the whole frame's, and paint over follows it as it follows a camera.
  const RgbImage ground = video_clips::Blobs(w, h, 5);
  const std::string textured = WriteFrames(
      dir, "ground", {SquareAt(w, h, 30, 30, side, &ground), SquareAt(w, h, 30 + dx, 30 + dy, side, &ground)});
  FrameChainSettings flow;
  flow.flow = true;
  const PaintedRun carried = PaintFrames(plain, flow), over = PaintFrames(textured, FrameChainSettings());
  ASSERT_TRUE(carried.ok && over.ok);
  // With the flow, the square's paint in frame 1 is frame 0's moved along: compare the
  // inside of the square, away from its edges where the warp blends in the background.
  long same = 0, total = 0;
  for (int y = 36; y < 56; ++y)
    for (int x = 36; x < 56; ++x) {
      const uint8_t* before = carried.paintings[0].at(x, y);
      const uint8_t* after = carried.paintings[1].at(x + dx, y + dy);
      int d = 0;
      for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(before[k] - after[k]));
      same += d <= 12;
      ++total;
    }
  EXPECT_GT(same, total * 8 / 10);
  // Without it, the strip the square left (x 30 .. 37) is repainted as background (red
  // below 150, where the square's is 200 and more), but for the moved square's strokes,
  // which may reach a fine stroke's radius (2) into it; and the moved square's paint is new.
  const RgbImage& old1 = over.paintings[1];
  long background = 0, strip = 0;
  for (int y = 36; y < 58; ++y)
    for (int x = 30; x < 30 + dx - 3; ++x, ++strip) background += old1.at(x, y)[0] < 150;
  EXPECT_GT(background, strip * 8 / 10);
  long moved = 0;
  for (int y = 36; y < 56; ++y)
    for (int x = 36; x < 56; ++x)
      moved += std::memcmp(over.paintings[0].at(x, y), old1.at(x + dx, y + dy), 3) == 0;
  EXPECT_LT(moved, same / 2);
}

TEST(VideoRun, APanOfSmallDarkShapesOnWhiteLeavesNoTrails) {
  // Dark discs on white (a cartoon, a title): strokes ending past a disc, or paint left
  // behind where a disc moved away, would draw streaks along the pan.
  TempDir dir;
  const int w = 160, h = 120, frames = 16, bigW = w + 2 * frames, bigH = h + frames;
  RgbImage big(bigW, bigH);
  std::fill(big.pixels.begin(), big.pixels.end(), 255);
  uint32_t seed = 7;
  for (int k = 0; k < 40; ++k) {
    seed = seed * 1664525u + 1013904223u;
    const int cx = static_cast<int>(seed >> 8) % bigW;
    seed = seed * 1664525u + 1013904223u;
    const int cy = static_cast<int>(seed >> 8) % bigH;
    for (int y = std::max(cy - 4, 0); y <= std::min(cy + 4, bigH - 1); ++y)
      for (int x = std::max(cx - 4, 0); x <= std::min(cx + 4, bigW - 1); ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 16) std::fill_n(big.at(x, y), 3, 20);
  }
  std::vector<RgbImage> clip;
  for (int k = 0; k < frames; ++k) {
    RgbImage f(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(f.at(0, y), big.at(2 * k, k + y), 3 * static_cast<size_t>(w));
    clip.push_back(f);
  }
  const std::string folder = WriteFrames(dir, "dots", clip);
  // Dark paint farther than 3 pixels from every dark pixel of its frame.
  const auto stray = [&](const RgbImage& painting, const RgbImage& source) {
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (painting.at(x, y)[0] >= 128) continue;
        bool near = false;
        for (int v = std::max(y - 3, 0); v <= std::min(y + 3, h - 1) && !near; ++v)
          for (int u = std::max(x - 3, 0); u <= std::min(x + 3, w - 1) && !near; ++u) near = source.at(u, v)[0] < 128;
        n += !near;
      }
    return n;
  };
  FrameChainSettings flow, independent;
  flow.flow = true;
  independent.independent = true;
  const PaintedRun fresh = PaintFrames(folder, independent);
  ASSERT_TRUE(fresh.ok) << fresh.message;
  for (const FrameChainSettings& chain : {FrameChainSettings(), flow}) {
    SCOPED_TRACE(chain.flow ? "flow" : "paint over");
    const PaintedRun run = PaintFrames(folder, chain);
    ASSERT_TRUE(run.ok) << run.message;
    // Each painting painted afresh strays this much (a curved stroke's end passes a disc);
    // carried from frame to frame, the last may stray little more.
    long most = 0;
    for (int k = 0; k < frames; ++k) most = std::max(most, stray(fresh.paintings[k], clip[k]));
    EXPECT_LE(stray(run.paintings.back(), clip.back()), most * 115 / 100);
  }
}

TEST(VideoRun, PaintOverFollowsAPanAndPaintsTheStripThatComesIntoViewOnceItIsWide) {
  TempDir dir;
  // Each frame is the one before moved 3 pixels left and 2 up (rows count up): the
  // right 3 columns and the bottom 2 rows come into view.
  const int w = 192, h = 144, dx = -3, dy = 2, frames = 8;
  const RgbImage big = video_clips::Blobs(w + 40, h + 40, 9);
  std::vector<RgbImage> clip;
  for (int k = 0; k < frames; ++k) {
    RgbImage f(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(f.at(0, y), big.at(5 - k * dx, 20 - k * dy + y), 3 * static_cast<size_t>(w));
    clip.push_back(f);
  }
  const std::string folder = WriteFrames(dir, "pan", clip);
  // The strip is held back (the paint beside it stretched over it) until it is
  // kFreshStrip wide, and on that frame painted fresh.
  const int release = (FrameChain::kFreshStrip + 2) / 3;
  for (PaintlyStyle style : {PaintlyStyle::Velmorant, PaintlyStyle::Impasto}) {
    PaintlyParams params = Style(style);
    params.canvasGrain = 0;  // the canvas's weave stays where it is while the paint moves
    SCOPED_TRACE(params.relief > 0 ? "relief" : "flat");
    const PaintedRun run = PaintFrames(folder, FrameChainSettings(), 1, 0, params);
    ASSERT_TRUE(run.ok) << run.message;
    ASSERT_EQ(run.paintings.size(), static_cast<size_t>(frames));
    for (int k = 1; k < frames; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(run.why[k], "");
      // Held: the columns and rows come into view since the last release.
      const int held = k >= release ? k - release : k;
      const int heldX = k == release ? -dx * release : -dx * held, heldY = k == release ? dy * release : dy * held;
      // Beyond them and the frame's edges (where the 3 x 3 blur of the source is clamped),
      // the one pixel the blur reaches and the strokes' margin (and with relief the pixel
      // whose light reads their heights), each painting is the one before moved along,
      // byte for byte; on the release frame beyond the fresh strokes' reach.
      const int m = (k == release ? FrameChain::kFreshSpill : FrameChain::kStrokeSpill) + 1 + (params.relief > 0 ? 1 : 0);
      const RgbImage &before = run.paintings[k - 1], &now = run.paintings[k];
      long moved = 0, kept = 0, fresh = 0, repainted = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const bool inHeld = x >= w - heldX || y < heldY;
          const bool came = x - dx >= w || y - dy < 0;
          if (inHeld && !came && k == release) {
            ++fresh;
            repainted += std::memcmp(now.at(x, y), before.at(x - dx, y - dy), 3) != 0;
          } else if (!inHeld && x >= m && x < w - heldX - m && y >= heldY + m && y < h - m) {
            ++kept;
            moved += std::memcmp(now.at(x, y), before.at(x - dx, y - dy), 3) == 0;
          }
        }
      EXPECT_EQ(moved, kept);
      if (k == release) {
        EXPECT_GT(repainted, fresh / 2) << "of " << fresh;  // the held strip is painted
      } else {
        EXPECT_LT(run.changed[k], 0.05);
      }
    }
  }
}

TEST(VideoRun, PaintOverFollowsAZoomAndRepaintsLittle) {
  TempDir dir;
  // Each frame is the one before enlarged 3 % about a point off the middle (bilinear).
  const int w = 192, h = 144, frames = 8;
  const double zoom = 1.03, cx = 80, cy = 70;
  const RgbImage picture = video_clips::Blobs(w, h, 9);
  std::vector<RgbImage> clip;
  for (int k = 0; k < frames; ++k) {
    const double s = std::pow(zoom, k);
    RgbImage f(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double fx = cx + (x - cx) / s, fy = cy + (y - cy) / s;
        const int x0 = std::min(static_cast<int>(fx), w - 2), y0 = std::min(static_cast<int>(fy), h - 2);
        const double u = fx - x0, v = fy - y0;
        for (int c = 0; c < 3; ++c) {
          const auto at = [&](int a, int b) { return picture.at(a, b)[c]; };
          f.at(x, y)[c] = static_cast<uint8_t>(std::lround((1 - v) * ((1 - u) * at(x0, y0) + u * at(x0 + 1, y0)) +
                                                           v * ((1 - u) * at(x0, y0 + 1) + u * at(x0 + 1, y0 + 1))));
        }
      }
    clip.push_back(f);
  }
  const PaintedRun run = PaintFrames(WriteFrames(dir, "zoom", clip), FrameChainSettings());
  ASSERT_TRUE(run.ok) << run.message;
  ASSERT_EQ(run.paintings.size(), static_cast<size_t>(frames));
  for (int k = 1; k < frames; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(run.why[k], "");
    EXPECT_LT(run.changed[k], 0.05);
    // Where the zoom moves the picture by two pixels or more, each pixel shows paint of
    // the painting before from within a pixel of where the zoom brought it from (paint
    // left in place would lie two pixels off).
    const RgbImage &before = run.paintings[k - 1], &now = run.paintings[k];
    long far = 0, followed = 0;
    for (int y = 1; y < h - 1; ++y)
      for (int x = 1; x < w - 1; ++x) {
        const double fx = cx + (x - cx) / zoom, fy = cy + (y - cy) / zoom;
        if (std::hypot(fx - x, fy - y) < 2) continue;
        ++far;
        const int px = static_cast<int>(std::lround(fx)), py = static_cast<int>(std::lround(fy));
        bool found = false;
        for (int qy = py - 1; qy <= py + 1 && !found; ++qy)
          for (int qx = px - 1; qx <= px + 1 && !found; ++qx) found = std::memcmp(now.at(x, y), before.at(qx, qy), 3) == 0;
        followed += found;
      }
    EXPECT_GT(followed, far * 9 / 10) << "of " << far;
  }
}

TEST(VideoRun, WhatComesIntoViewIsPaintedEvenWhereItIsNearlyWhite) {
  // A pan onto a pale part of the picture (a bright sky): white canvas left where it came
  // into view would pass for paint by its colour, but shows as holes.
  TempDir dir;
  const int w = 160, h = 120, frames = 12, step = 3;
  RgbImage pale = video_clips::Blobs(w + step * frames, h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = w; x < pale.width; ++x)
      for (int k = 0; k < 3; ++k) pale.at(x, y)[k] = static_cast<uint8_t>(215 + pale.at(x, y)[k] / 9);
  std::vector<RgbImage> clip;
  for (int k = 0; k < frames; ++k) {
    RgbImage f(w, h);
    for (int y = 0; y < h; ++y) std::memcpy(f.at(0, y), pale.at(step * k, y), 3 * static_cast<size_t>(w));
    clip.push_back(f);
  }
  const std::string folder = WriteFrames(dir, "pale", clip);
  FrameChainSettings flow;
  flow.flow = true;
  for (const FrameChainSettings& chain : {FrameChainSettings(), flow}) {
    SCOPED_TRACE(chain.flow ? "flow" : "paint over");
    const PaintedRun run = PaintFrames(folder, chain);
    ASSERT_TRUE(run.ok) << run.message;
    for (int k = 0; k < frames; ++k) {
      long white = 0;
      for (size_t i = 0; i < run.paintings[k].pixels.size(); i += 3)
        white += run.paintings[k].pixels[i] == 255 && run.paintings[k].pixels[i + 1] == 255 &&
                 run.paintings[k].pixels[i + 2] == 255;
      EXPECT_EQ(white, 0) << "frame " << k;
    }
  }
}

TEST(VideoRun, ANoisyStillShotKeepsItsPainting) {
  TempDir dir;
  const std::string clip = dir / "still.mp4";
  ASSERT_TRUE(video_clips::NoisyStill(video_clips::MakePicture(dir), clip, 24));
  const PaintedRun run = PaintFrames(clip, FrameChainSettings());
  ASSERT_TRUE(run.ok) << run.message;
  ASSERT_EQ(run.paintings.size(), 24u);
  // After the frame that may mend what the first left, at least 99 % of the pixels hold.
  long same = 0, total = 0;
  for (size_t k = 2; k < run.paintings.size(); ++k) {
    const RgbImage &a = run.paintings[k - 1], &b = run.paintings[k];
    total += static_cast<long>(a.pixels.size() / 3);
    same += static_cast<long>(a.pixels.size() / 3) - DifferentPixels(a, b, 0, 0, a.width, a.height);
  }
  EXPECT_GE(same, total * 99 / 100) << same << " of " << total;
}

TEST(VideoRun, ASceneCutAndTheKeyFrameIntervalRepaintInFull) {
  TempDir dir;
  const RgbImage a = video_clips::Picture(64, 48);
  RgbImage b(64, 48);
  for (size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = static_cast<uint8_t>(255 - a.pixels[i]);
  const std::string folder = WriteFrames(dir, "cut", {a, a, a, b, b, b});
  const PaintedRun cut = PaintFrames(folder, FrameChainSettings());
  ASSERT_TRUE(cut.ok);
  EXPECT_EQ(cut.why, (std::vector<std::string>{"first frame", "", "", "scene cut", "", ""}));
  FrameChainSettings every2;
  every2.keyframeEvery = 2;
  const PaintedRun keyed = PaintFrames(folder, every2);
  EXPECT_EQ(keyed.why, (std::vector<std::string>{"first frame", "", "key frame", "scene cut", "key frame", ""}));
  FrameChainSettings independent;
  independent.independent = true;
  const PaintedRun all = PaintFrames(folder, independent);
  for (const std::string& why : all.why) EXPECT_EQ(why, "independent");
  // A full repaint of the same frame with its own seed differs from frame 0's.
  EXPECT_NE(all.paintings[0].pixels, all.paintings[1].pixels);
}

TEST(VideoRun, TheSeedDecidesTheBytesAndTheThreadCountDoesNot) {
  TempDir dir;
  std::vector<RgbImage> frames;
  for (int k = 0; k < 4; ++k) frames.push_back(SquareAt(96, 72, 20 + 3 * k, 20 + k, 24));
  const std::string folder = WriteFrames(dir, "moving", frames);
  for (PaintlyStyle style : {PaintlyStyle::Velmorant, PaintlyStyle::Impasto})
  for (bool flow : {false, true}) {
    SCOPED_TRACE(std::string(flow ? "flow" : "paint over") + (style == PaintlyStyle::Impasto ? ", relief" : ""));
    FrameChainSettings chain;
    chain.flow = flow;
    const PaintlyParams params = Style(style);
    const PaintedRun one = PaintFrames(folder, chain, 5, 1, params), two = PaintFrames(folder, chain, 5, 2, params),
              other = PaintFrames(folder, chain, 6, 2, params);
    ASSERT_EQ(one.paintings.size(), 4u);
    ASSERT_EQ(two.paintings.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(one.paintings[k].pixels, two.paintings[k].pixels) << k;
    EXPECT_NE(one.paintings[0].pixels, other.paintings[0].pixels);
  }
}

TEST(VideoRun, FrameSeedsDifferFromFrameToFrameAndFromRunToRun) {
  EXPECT_NE(FrameSeed(1, 0), FrameSeed(1, 1));
  EXPECT_NE(FrameSeed(1, 1), FrameSeed(2, 0));
  EXPECT_EQ(FrameSeed(7, 12), FrameSeed(7, 12));
}

}  // namespace
