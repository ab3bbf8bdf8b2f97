// bench_present: what showing the painting costs in a real window under X (e.g. Xvfb):
// a present of an unchanged canvas, and the draw and present of a "Circles" dab of
// size 40, on a 1024 x 768 picture, through the texture the canvas view uses.
// Usage: DISPLAY=:N bench_present
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/PhotoLike.h"
#include "brushes/BrushKind.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "canvas/Canvas.h"
#include "document/PaintDocument.h"
#include "views/PaintingTexture.h"

namespace {
constexpr int kW = 1024, kH = 768;

double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Takes a copy because sorting reorders it. The vector must not be empty; with an even count this
// is the upper of the two middle values, so 200 samples give index 100.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "bench_present: no X display\n");
    return 1;
  }
  // Flags stand alone, sizes are followed by their minimum, and None ends the list.
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
  XVisualInfo* vi = glXChooseVisual(display, DefaultScreen(display), attributes);
  if (!vi) return 1;
  XSetWindowAttributes swa{};
  // A window whose visual differs from its parent's needs a colormap made for that visual, or its
  // creation fails.
  swa.colormap = XCreateColormap(display, RootWindow(display, vi->screen), vi->visual, AllocNone);
  const Window window = XCreateWindow(display, RootWindow(display, vi->screen), 0, 0, kW, kH, 0, vi->depth,
                                      InputOutput, vi->visual, CWColormap, &swa);
  XMapWindow(display, window);
  XSync(display, False);
  GLXContext context = glXCreateContext(display, vi, nullptr, True);
  XFree(vi);
  if (!context || !glXMakeCurrent(display, window, context)) return 1;
  std::printf("OpenGL: %s\n", glGetString(GL_RENDERER));
  glViewport(0, 0, kW, kH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel, with the origin at the bottom left as in the picture.
  glOrtho(0, kW, 0, kH, -1, 1);

  BrushSettings settings;
  settings.size = 40;
  PaintDocument doc;
  doc.SetSourceImage(PhotoLikePicture(kW, kH), settings.edgeThreshold);
  BrushTable brushes(doc, settings);
  brushes.Select(BrushKind::Circles);
  Canvas canvas;
  std::string error;
  if (!canvas.Create(kW, kH, &error)) return 1;
  PaintingTexture texture;
  PaintingTexture::View view;
  view.width = kW;
  view.height = kH;
  // Taking the changed area also resets it, so a second present without painting in between
  // measures the unchanged case. glFinish waits for the drawing to complete; without it the timer
  // could stop while work is still queued.
  auto present = [&] {
    glClear(GL_COLOR_BUFFER_BIT);
    texture.Update(canvas.pixels(), kW, kH, view, canvas.TakeChanged());
    texture.Draw();
    glXSwapBuffers(display, window);
    glFinish();
  };
  for (int i = 0; i < 20; ++i) present();  // warm up

  std::vector<double> unchanged, draw, dabPresent;
  for (int i = 0; i < 200; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    present();
    const auto t1 = std::chrono::steady_clock::now();
    // Over 200 rounds x runs from 60 to 856 and y from 60 to 657, so neither remainder wraps and a
    // dab of radius 20 stays wholly inside the picture.
    const int x = 60 + (i * 4) % 900, y = 60 + (i * 3) % 640;
    brushes.Current().BrushMove(canvas, x, y, x, y);
    // Flushing inside the timed span charges any deferred painting to the dab, not to the present
    // that follows.
    canvas.Flush();
    const auto t2 = std::chrono::steady_clock::now();
    present();
    const auto t3 = std::chrono::steady_clock::now();
    unchanged.push_back(Ms(t0, t1));
    draw.push_back(Ms(t1, t2));
    dabPresent.push_back(Ms(t2, t3));
  }
  std::printf("present of an unchanged canvas: %.3f ms (median of 200)\n", Median(unchanged));
  std::printf("\"Circles\" size 40 dab, drawn:    %.3f ms\n", Median(draw));
  std::printf("present after that dab:          %.3f ms\n", Median(dabPresent));
  // The context is released from this thread before it is destroyed.
  glXMakeCurrent(display, None, nullptr);
  glXDestroyContext(display, context);
  XCloseDisplay(display);
  return 0;
}
