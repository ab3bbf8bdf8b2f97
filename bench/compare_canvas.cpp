// compare_canvas: paints the same primitive streams into the OpenGL canvas and the memory
// canvas and counts the pixels that differ: every brush's automatic pass, mouse-like
// strokes, whole runs of every Paintly preset, and random primitives.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/PhotoLike.h"
#include "brushes/AutoPaint.h"
#include "brushes/BrushSettings.h"
#include "brushes/Disc.h"
#include "brushes/Random.h"
#include "canvas/Canvas.h"
#include "canvas/GlCanvas.h"
#include "canvas/HeadlessGl.h"
#include "document/PaintDocument.h"
#include "paintly/PaintlyEngine.h"
#include "paintly/PaintlySettings.h"
#include "paintly/ReferenceBlur.h"

namespace {
// Forwards every call to both canvases in the same order. Arguments are evaluated once, before the
// forwarding, so a random coordinate reaches both with the same value. It borrows both canvases
// and must not outlive them.
class Tee : public PaintSurface {
 public:
  Tee(GlCanvas& a, Canvas& b) : a_(a), b_(b) {}
  void SetColor(const uint8_t rgba[4]) override { a_.SetColor(rgba); b_.SetColor(rgba); }
  void SetPointSize(float s) override { a_.SetPointSize(s); b_.SetPointSize(s); }
  void Point(float x, float y, float z) override { a_.Point(x, y, z); b_.Point(x, y, z); }
  void SetLineWidth(float w) override { a_.SetLineWidth(w); b_.SetLineWidth(w); }
  void Line(float x1, float y1, float z1, float x2, float y2, float z2) override {
    a_.Line(x1, y1, z1, x2, y2, z2);
    b_.Line(x1, y1, z1, x2, y2, z2);
  }
  void Disc(float cx, float cy, float z, const float* rim, int n) override {
    a_.Disc(cx, cy, z, rim, n);
    b_.Disc(cx, cy, z, rim, n);
  }
  void Flush() override { a_.Flush(); b_.Flush(); }
  // Clears both depth buffers on every switch, also when turning the test off, so no depth from an
  // earlier stage decides what shows in the next.
  void Depth(bool on) { a_.SetDepthTest(on); b_.SetDepthTest(on); a_.ClearDepth(); b_.ClearDepth(); }
  void Upload(const uint8_t* rgb) { a_.Upload(rgb); b_.Upload(rgb); }

 private:
  GlCanvas& a_;
  Canvas& b_;
};

long total = 0, totalDiff = 0;

// Callers flush the tee first, so that pending primitives are in the pixels read here. Each call
// also adds to the running totals printed at the end of main.
void Report(const char* what, GlCanvas& gl, Canvas& cpu) {
  const int w = cpu.width(), h = cpu.height();
  std::vector<uint8_t> a(size_t(w) * h * 3), b(a.size());
  gl.ReadBack(a.data());
  cpu.ReadBack(b.data());
  long diff = 0, maxd = 0;
  for (size_t i = 0; i < a.size(); i += 3) {
    int d = 0;
    // A pixel counts once however many channels differ, and its distance is the largest channel
    // difference: (10, 20, 30) against (10, 22, 29) gives 2.
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a[i + c]) - int(b[i + c])));
    if (d) ++diff;
    maxd = std::max<long>(maxd, d);
  }
  total += long(w) * h;
  totalDiff += diff;
  std::printf("%-40s %9ld of %9ld pixels differ (%.4f%%), largest difference %ld\n", what, diff, long(w) * h,
              100.0 * diff / (double(w) * h), maxd);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  // Both sizes must be given; a single argument is ignored and 512 x 384 is used.
  const int W = argc > 2 ? std::atoi(argv[1]) : 512, H = argc > 2 ? std::atoi(argv[2]) : 384;
  // The context has to exist before the OpenGL canvas is created, and it outlives that canvas
  // because it is declared first.
  HeadlessGl gl;
  std::string error;
  if (!gl.Create(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  GlCanvas glc;
  Canvas cpu;
  if (!glc.Create(W, H, &error) || !cpu.Create(W, H, &error)) return 1;
  cpu.SetThreads(2);
  Tee tee(glc, cpu);
  BrushSettings settings;
  PaintDocument doc(&settings);
  doc.SetSourceImage(PhotoLikePicture(W, H));
  const std::vector<uint8_t> white(size_t(W) * H * 3, 255);

  static const char* kBrushNames[6] = {"Points", "Lines", "Circles", "Scattered Points", "Scattered Lines",
                                       "Scattered Circles"};
  struct Variant { int size, width; float alpha; int direction; };
  const Variant variants[] = {{10, 1, 1.0f, 0}, {7, 3, 0.5f, 1}, {25, 8, 0.8f, 0}};
  for (int b = 0; b < 6; ++b)
    for (const Variant& v : variants) {
      settings.size = v.size;
      settings.lineWidth = v.width;
      settings.alpha = v.alpha;
      settings.strokeDirection = v.direction;
      doc.SetCurrentBrush(b);
      // Reseeding for each variant makes its random sequence independent of the brushes and
      // variants run before it, so one result can be reproduced alone.
      SeedRandom(7);
      tee.Upload(white.data());
      tee.Depth(true);
      PaintGrid(doc, tee, nullptr);
      tee.Flush();
      // The strokes are laid in drawing order from here on; the paint of the pass stays as the
      // ground beneath them.
      tee.Depth(false);
      char label[96];
      std::snprintf(label, sizeof label, "pass %s size %d width %d alpha %.1f", kBrushNames[b], v.size, v.width, v.alpha);
      Report(label, glc, cpu);
      // Mouse strokes without depth over the pass.
      for (int s = 0; s < 20; ++s) {
        int x = RandomInt(W), y = RandomInt(H);
        doc.currentBrush->BrushBegin(tee, x, y, x, y);
        for (int k = 0; k < 15; ++k) {
          // Subtracting 10 centres the step on zero, so the stroke wanders. Nothing keeps it
          // inside the picture, which also exercises dabs cut by the border.
          x += RandomInt(21) - 10;
          y += RandomInt(21) - 10;
          doc.currentBrush->BrushMove(tee, x, y, x, y);
        }
        doc.currentBrush->BrushEnd(tee, x, y, x, y);
      }
      tee.Flush();
      std::snprintf(label, sizeof label, "  + mouse strokes");
      // The canvases were not reset after the pass, so this count includes differences the pass
      // left behind, and those pixels enter the totals twice.
      Report(label, glc, cpu);
    }

  static const char* kStyles[4] = {"Velmorant", "Expressionist", "Color Wash", "Pointillist"};
  for (int style = 0; style < 4; ++style)
    for (int stroke = -1; stroke < 5; ++stroke) {
      PaintlySettings ps;
      ps.ApplyStyle(style);
      if (stroke >= 0) {
        // Stroke -1 keeps the stroke type the style brings. Only style 0 is also run with types 0
        // to 4, which makes 6 runs for it and 1 for each of the other three, 9 in all.
        if (style != 0) continue;
        ps.strokeType = stroke;
      }
      ps.PrepareForRun();
      const PaintlyParams p = ps.Params();
      SeedRandom(3);
      PaintlyEngine engine;
      engine.SetParams(p);
      // The engine's copy of the painting has to start as the same white that is uploaded to the
      // canvases.
      std::vector<uint8_t> painting = white;
      std::vector<float> reference(painting.size());
      // Holds raw pointers into these vectors, so they are refilled in place below; resizing one
      // during the run would leave its pointer dangling.
      const PaintlyImages im{doc.sourceImage.data(), painting.data(), reference.data(), doc.edgeImage.data(), W, H};
      tee.Upload(white.data());
      tee.Depth(true);
      float radius = p.r0Radius;
      // The radius shrinks by the ratio until the layers run out or it falls below 0.75. Starting
      // at 8 with a ratio of 0.5 allows 8, 4, 2 and 1, if the layer count permits four.
      for (int layer = 0; layer < p.layerCount && radius >= 0.75f; ++layer, radius *= p.radiusRatio) {
        BlurReference(im.source, reference.data(), W, H, radius * p.blurFactor);
        tee.Depth(true);
        engine.PaintLayer(tee, im, radius);
        tee.Flush();
        // Only the memory canvas feeds the next layer. Both canvases therefore receive the same
        // strokes even where their pixels already differ, and a difference cannot change what is
        // painted later.
        cpu.ReadBack(painting.data());
      }
      char label[96];
      std::snprintf(label, sizeof label, "Paintly %s stroke %d", kStyles[style], stroke >= 0 ? stroke : p.strokeType);
      Report(label, glc, cpu);
    }

  // Random primitives at fractional positions, all sizes, translucent.
  SeedRandom(11);
  tee.Upload(white.data());
  tee.Depth(true);
  for (int i = 0; i < 20000; ++i) {
    // Braced initialisers are evaluated left to right, so the channels take their random numbers
    // in a fixed order. The alpha is fully opaque on one branch and arbitrary on the other, which
    // covers both plain overwriting and blending.
    const uint8_t c[4] = {uint8_t(RandomInt(256)), uint8_t(RandomInt(256)), uint8_t(RandomInt(256)),
                          uint8_t(RandomInt(2) ? 255 : RandomInt(256))};
    tee.SetColor(c);
    const float x = RandomUnit() * W, y = RandomUnit() * H, z = RandomUnit();
    switch (RandomInt(3)) {
      case 0: tee.SetPointSize(1 + RandomInt(20)); tee.Point(x, y, z); break;
      case 1: tee.SetLineWidth(1 + RandomInt(30)); tee.Line(x, y, z, x + RandomInt(81) - 40, y + RandomInt(81) - 40, RandomUnit()); break;
      default: DrawCircle(tee, x, y, z, 0.5f + RandomUnit() * 30);
    }
  }
  tee.Flush();
  Report("random primitives (fractional)", glc, cpu);
  std::printf("all: %ld of %ld pixels differ (%.4f%%)\n", totalDiff, total, 100.0 * totalDiff / total);
  // Releases the canvas explicitly while its context still exists.
  glc.Destroy();
  // Differing pixels do not affect the exit code; only a failed setup returns 1.
  return 0;
}
