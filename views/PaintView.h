// PaintView: the canvas, the left half of the main window.
// The painting lives in memory (Canvas, filled by the CPU rasteriser); every draw shows
// it through a texture of the part in view, grey around and the red direction line on
// top; the part in view and the pointer mapping come from one ViewPort.
// Input never draws: handle() and the Start... calls post one event into a one-slot
// mailbox (EventMailbox) and ask for a redraw, and the next draw() performs it (1-3
// left-button stroke, 4-6 direction line, 7 automatic pass, 8 Paintly run; Escape stops
// the last two). With "Smooth Strokes" a stroke's dabs fill the gap between pointer
// events (StrokeDabs); without, each event it takes is one dab. A stroke reaches the
// document's painting at its release. A stroke, an
// automatic pass and a Paintly run (whole or stopped) are each one step of the
// document's undo history. OpenGL errors are reported after the
// draw, never from inside it.
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <functional>
#include <memory>
#include <string>

#include "brushes/DabSpacing.h"
#include "canvas/Canvas.h"
#include "export/SvgPainting.h"
#include "paintly/PaintlyEngine.h"
#include "views/EventMailbox.h"
#include "views/PaintingTexture.h"
#include "views/ViewPort.h"

class PaintDocument;
class PaintViewHost;

class PaintView : public Fl_Gl_Window {
 public:
  PaintView(int x, int y, int w, int h, const char* label);

  void SetDocument(PaintDocument* doc) { document_ = doc; }
  void SetHost(PaintViewHost* host) { host_ = host; }
  void ResizeWindow(int w, int h) { resize(x(), y(), w, h); }
  void Refresh() { redraw(); }
  // The part of the picture in view (shared with the source view); the pointer paints
  // the picture pixel it shows, at every zoom.
  void SetViewPort(const ViewPort& port);
  // A new picture is in the document: the canvas is rebuilt at the next draw, and mouse
  // events still waiting (they refer to the canvas that was) are dropped.
  void PictureChanged();
  void StartAutoPaint();
  // Threads the canvas fills with (0: every core); VELMORANT_THREADS sets it at start.
  void SetThreads(int threads) { canvas_.SetThreads(threads); }
  void StartPaintly();
  // Puts the document's painting one step back or forward (its undo history) and onto
  // the canvas. False when there is no such step, or a mouse stroke is still held.
  bool Undo();
  bool Redo();

  // The last Paintly run as SVG strokes. False, with *reason, when there is none or the
  // painting has changed by brush work since (strokes cannot show raster work).
  bool SaveStrokesAsSvg(const std::string& path, std::string* reason) const;

  int handle(int event) override;
  void draw() override;

 private:
  void Post(int code, int x = 0, int y = 0);
  bool Restore(bool undo);
  void SetUp();
  void PrepareCanvas();
  void Perform(const CanvasEvent& event);
  void LineEnded(int ex, int ey);
  void DrawDirectionLine();
  void Present();
  void ShowCanvas();
  // The one progress callback of the automatic pass and Paintly runs: presents, and
  // polls for a stop request.
  RunCallback Progress();
  // Polled by the automatic pass and Paintly while they run inside draw(): true once the
  // user has pressed Escape (the key is taken out of the queue; nothing else is touched).
  bool StopRequested();
  void CheckErrors();
  static void ReportError(void* view);

  PaintDocument* document_ = nullptr;
  PaintViewHost* host_ = nullptr;
  Canvas canvas_;
  PaintingTexture texture_;
  PaintlyEngine paintly_;
  std::unique_ptr<SvgPainting> strokes_;  // the last Paintly run's strokes
  bool strokesArePainting_ = false;       // and nothing but them is on the painting
  bool canvasStale_ = true;
  ViewPort port_;
  bool strokeOpen_ = false;
  StrokeDabs strokeDabs_;  // where the open stroke's last dab went  // pressed, not yet released: the canvas is ahead of the document

  // The mailbox and the direction line.
  EventMailbox mailbox_;
  int lineStartX_ = 0, lineStartY_ = 0, lineEndX_ = 0, lineEndY_ = 0;
  bool lineShowing_ = false;

  double lastPresent_ = 0;
  double lastProgress_ = 0;
  double lastStopCheck_ = 0;
  std::string pendingError_;
  bool reporting_ = false;
};
