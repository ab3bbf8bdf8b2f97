// Brush speed: time per mouse dab with presentation for each brush, the read-back at
// the release, and the automatic pass ("Spacing" 4) for each brush, on 1024 x 768.
// Headless by default (presentation is a blit into a window-sized framebuffer); with
// --window it paints under X (e.g. Xvfb) and presents with a real buffer swap.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "bench/PhotoLike.h"
#include "brushes/AutoPaint.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "canvas/GlCanvas.h"
#include "canvas/HeadlessGl.h"
#include "document/PaintDocument.h"
#include "paint/Random.h"

namespace {
constexpr int kW = 1024, kH = 768;

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// A real window under X with a GLX context; presenting swaps its buffers.
struct XWindow {
  Display* display = nullptr;
  Window window = 0;
  GLXContext context = nullptr;
  bool Open(int w, int h) {
    display = XOpenDisplay(nullptr);
    if (!display) return false;
    int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
    XVisualInfo* vi = glXChooseVisual(display, DefaultScreen(display), attributes);
    if (!vi) return false;
    XSetWindowAttributes swa{};
    swa.colormap = XCreateColormap(display, RootWindow(display, vi->screen), vi->visual, AllocNone);
    window = XCreateWindow(display, RootWindow(display, vi->screen), 0, 0, w, h, 0, vi->depth, InputOutput,
                           vi->visual, CWColormap, &swa);
    XMapWindow(display, window);
    XSync(display, False);
    context = glXCreateContext(display, vi, nullptr, True);
    XFree(vi);
    return context && glXMakeCurrent(display, window, context);
  }
};
}  // namespace

int main(int argc, char** argv) {
  const bool windowed = argc > 1 && std::strcmp(argv[1], "--window") == 0;
  HeadlessGl headless;
  XWindow x;
  std::string error;
  if (windowed ? !x.Open(kW, kH) : !headless.Create(&error)) {
    std::fprintf(stderr, "no OpenGL context: %s\n", windowed ? "cannot open the X window" : error.c_str());
    return 1;
  }
  std::printf("OpenGL: %s, %s\n", glGetString(GL_RENDERER), windowed ? "X window with buffer swaps" : "headless");

  BrushSettings settings;
  PaintDocument doc;
  doc.SetSourceImage(PhotoLikePicture(kW, kH), settings.edgeThreshold);
  BrushTable brushes(doc, settings);
  GlCanvas canvas;
  if (!canvas.Create(kW, kH, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // Headless presentation target: a framebuffer standing in for the window's back buffer.
  GLuint screenFbo = 0, screenRb = 0;
  if (!windowed) {
    glGenFramebuffers(1, &screenFbo);
    glGenRenderbuffers(1, &screenRb);
    glBindRenderbuffer(GL_RENDERBUFFER, screenRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kW, kH);
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, screenRb);
  }
  auto present = [&] {
    if (windowed) {
      glClear(GL_COLOR_BUFFER_BIT);
      canvas.PresentTo(kW, kH);
      glXSwapBuffers(x.display, x.window);
    } else {
      glClear(GL_COLOR_BUFFER_BIT);
      canvas.PresentTo(kW, kH);
    }
    glFinish();
  };
  SeedRandom(1);

  std::printf("\n%-18s %14s %14s %16s\n", "brush (size 10)", "dab+present", "read-back", "auto pass (4)");
  for (const KindRow& kind : KindsOf<BrushKind>()) {
    brushes.Select(static_cast<BrushKind>(kind.value));
    settings.strokeDirection = DirectionMode::Gradient;
    // A mouse stroke: one press and 200 drags across the picture, presenting after each.
    constexpr int kDabs = 200;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i <= kDabs; ++i) {
      const int px = 50 + i * 4, py = 100 + (i * 3) % 500;
      if (i == 0)
        brushes.Current().BrushBegin(canvas, px, py, px, py);
      else
        brushes.Current().BrushMove(canvas, px, py, px, py);
      canvas.Flush();
      present();
    }
    auto t1 = std::chrono::steady_clock::now();
    canvas.ReadBack(doc.painting.data());
    auto t2 = std::chrono::steady_clock::now();
    AutoPaint(doc, brushes, canvas, nullptr);
    glFinish();
    auto t3 = std::chrono::steady_clock::now();
    std::printf("%-18s %11.3f ms %11.2f ms %13.1f ms\n", kind.label, Ms(t0, t1) / (kDabs + 1), Ms(t1, t2), Ms(t2, t3));
  }
  const std::string glError = canvas.TakeError();
  if (!glError.empty()) std::fprintf(stderr, "%s\n", glError.c_str());
  return glError.empty() ? 0 : 1;
}
