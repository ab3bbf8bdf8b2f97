// PaintView: the canvas, the left half of the main window.
// The painting lives in memory (Canvas, filled by the CPU rasteriser); every draw shows
// it through a texture of the part in view, grey around and the red direction line on
// top; the part in view and the pointer mapping come from one ViewPort.
// The view turns input into the painter's commands and shows the painter's canvas; the
// painting itself, its runs and undo steps are the painter's (painter/Painter.h).
// Input never draws: handle() and the Start... calls post one event into a one-slot
// mailbox (EventMailbox) and ask for a redraw, and the next draw() performs it (1-3
// left-button stroke, 4-6 direction line, 7 automatic pass, 8 Paintly run, 9 video;
// Escape stops the last three). Errors are reported after the draw, never from inside it.
#pragma once

#include <FL/Fl_Gl_Window.H>

#include <string>

#include "paint/RunProgress.h"
#include "paintly/PaintlySettings.h"
#include "video/VideoRun.h"
#include "views/EventMailbox.h"
#include "views/PaintingTexture.h"
#include "views/ViewPort.h"

class BrushTable;
class Painter;
class PaintViewHost;

class PaintView : public Fl_Gl_Window {
 public:
  PaintView(int x, int y, int w, int h, const char* label);

  // What the view paints with: the painter, the brushes of mouse strokes and the
  // automatic pass, and the host it tells what happened.
  void SetPainter(Painter* painter, BrushTable* brushes) {
    painter_ = painter;
    brushes_ = brushes;
  }
  void SetHost(PaintViewHost* host) { host_ = host; }
  // "&Safer": present while painting; "&Faster": only at the end (and finished layers).
  void SetWatchPainting(bool watch) { watchPainting_ = watch; }
  void ResizeWindow(int w, int h) { resize(x(), y(), w, h); }
  void Refresh() { redraw(); }
  // The part of the picture in view (shared with the source view); the pointer paints
  // the picture pixel it shows, at every zoom.
  void SetViewPort(const ViewPort& port);
  // The painter has a new picture: the texture is made anew, and mouse events still
  // waiting (they refer to the canvas that was) are dropped.
  void PictureChanged();
  void StartAutoPaint();
  // A Paintly run with these settings (the "&Run" rules applied).
  void StartPaintly(const PaintlyParams& params);
  // Paints the video `job` names with these settings (the "&Run" rules applied), on a
  // painter of its own, like the batch tool's. Each painted frame is shown here as it is
  // made, its source frame in the source view. The document's picture must be of the
  // video's size (its first frame, loaded beforehand). At the end the document holds the
  // last frame painted as its source and that frame's painting as one undo step; when
  // none was, it stays as it was. Stopped like a Paintly run, leaving no video behind.
  void StartVideo(const VideoJob& job, const PaintlyParams& params, float edgeThreshold);

  int handle(int event) override;
  void draw() override;

 private:
  void Post(int code, int x = 0, int y = 0);
  void SetUp();
  void Perform(const CanvasEvent& event);
  void PerformVideo();
  void PresentPicture(const RgbImage& picture);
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

  Painter* painter_ = nullptr;
  BrushTable* brushes_ = nullptr;
  PaintViewHost* host_ = nullptr;
  PaintingTexture texture_;
  bool watchPainting_ = false;
  PaintlyParams paintlyParams_;  // of the run posted
  VideoJob videoJob_;            // of the video posted
  float videoEdgeThreshold_ = 0;
  RunProgress lastProgress_;     // of the run going on
  ViewPort port_;

  // The mailbox and the direction line.
  EventMailbox mailbox_;
  int lineStartX_ = 0, lineStartY_ = 0, lineEndX_ = 0, lineEndY_ = 0;
  bool lineShowing_ = false;

  double lastPresent_ = 0;
  double lastProgressShown_ = 0;
  double lastStopCheck_ = 0;
  std::string pendingError_;
  bool reporting_ = false;
};
