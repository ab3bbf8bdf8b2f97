/*
 * Turns posted input into painter commands and shows the resulting canvas through a texture. An
 * event goes from handle() or a Start call into the mailbox, and the next draw() takes it,
 * performs it and then draws the canvas. Long runs therefore happen entirely inside draw(): the
 * callback from Progress() shows intermediate pictures, updates the progress display and polls for
 * a stop. Errors wait in pendingError_ until a zero timeout hands them to the host after the draw.
 */
#include "views/PaintView.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
#include "painter/Painter.h"
#include "views/PaintViewHost.h"
#include "views/StatusText.h"
#include "views/WindowProjection.h"

namespace {
// Seconds on a steady clock, so a change of the system time cannot stretch or cut the intervals
// below.
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
constexpr double kPresentInterval = 1.0 / 60.0;
constexpr double kProgressInterval = 0.1;

// While a pass runs inside draw() the toolkit cannot answer: a wait cursor says so.
// (The title stays: scripts and window managers know the window by it.)
class BusyCursor {
 public:
  explicit BusyCursor(Fl_Window* window) : window_(window) {
    if (!window_) return;
    window_->cursor(FL_CURSOR_WAIT);
    // The event loop does not run during a pass, so the cursor request could otherwise sit in
    // Xlib's output buffer until the pass is over.
    if (fl_display) XFlush(fl_display);
  }
  ~BusyCursor() {
    if (window_) window_->cursor(FL_CURSOR_DEFAULT);
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  Fl_Window* window_;
};

// A line on standard output, there at once even when it is a file.
void Say(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}
}  // namespace

PaintView::PaintView(int x, int y, int w, int h, const char* label) : Fl_Gl_Window(x, y, w, h, label) {}

void PaintView::PictureChanged() {
  texture_.Reset();
  mailbox_.DropMouseEvents();
  // The release that would hide the line may be among the events just dropped.
  lineShowing_ = false;
}

void PaintView::SetViewPort(const ViewPort& port) {
  port_ = port;
  redraw();
}

void PaintView::Post(int code, int x, int y) {
  mailbox_.Post(code, x, y);
  redraw();
}

void PaintView::StartAutoPaint() {
  if (!painter_ || !painter_->Ready()) return;
  Post(kAutoPaint);
}

// The settings are stored because the run starts only in a later draw(). A painter that is not
// ready leaves both them and the mailbox as they were.
void PaintView::StartPaintly(const PaintlyParams& params) {
  if (!painter_ || !painter_->Ready()) return;
  paintlyParams_ = params;
  Post(kPaintly);
}

void PaintView::StartVideo(const VideoJob& job, const PaintlyParams& params, float edgeThreshold) {
  if (!painter_ || !painter_->Ready()) return;
  videoJob_ = job;
  paintlyParams_ = params;
  videoEdgeThreshold_ = edgeThreshold;
  Post(kPaintVideo);
}

int PaintView::handle(int event) {
  const bool left = Fl::event_button() <= 1;
  switch (event) {
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE: {
      const int step = event == FL_PUSH ? 0 : event == FL_DRAG ? 1 : 2;
      // Relies on the stroke and line codes being consecutive: a right-button drag gives 4 + 1 =
      // 5, kLineDrag. Every button other than the left one draws a line.
      Post((left ? kStrokeBegin : kLineStart) + step, Fl::event_x(), Fl::event_y());
      // FLTK sends the drags and the release to the widget that returned 1 for the push.
      return event == FL_RELEASE ? 0 : 1;
    }
    default:
      return Fl_Gl_Window::handle(event);
  }
}

void PaintView::SetUp() {
  const int w = this->w(), h = this->h();
  glClearColor(0.7f, 0.7f, 0.7f, 1.0f);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  SetWindowProjection(w, h);
}

void PaintView::ShowCanvas() {
  PaintingTexture::View view;
  view.port = port_;
  view.width = w();
  view.height = h();
  const Canvas& canvas = painter_->canvas();
  PixelRect changed;
  // Shown() fills `changed`, so it has to come before the texture update that receives it.
  const uint8_t* shown = painter_->Shown(&changed);  // lit where the paint has relief
  texture_.Update(shown, canvas.width(), canvas.height(), view, changed);
  texture_.Draw();
}

void PaintView::draw() {
  if (!painter_) return;
  if (!valid()) SetUp();
  // The texture dies with the context.
  if (!context_valid()) texture_.Reset();
  const bool ready = painter_->Ready();
  if (ready) {
    if (mailbox_.Pending()) {
      for (const CanvasEvent& event : mailbox_.Take()) Perform(event);
    } else if (lineShowing_) {
      std::printf("%d %d %d %d\n", lineStartX_, lineStartY_, lineEndX_, lineEndY_);
    }
  }
  // Clearing comes after the events: a run may have swapped buffers through Present(), which
  // leaves the back buffer undefined, so the picture is drawn anew.
  glClear(GL_COLOR_BUFFER_BIT);
  if (ready) {
    ShowCanvas();
    if (lineShowing_) DrawDirectionLine();
  }
  CheckErrors();
}

void PaintView::Perform(const CanvasEvent& event) {
  const int code = event.code, ex = event.x, ey = event.y;
  // Strokes use this picture position, while the direction line stays in window coordinates.
  const PicturePoint p = port_.ToPicture(ex, ey, painter_->document().paintHeight);
  switch (code) {
    case kStrokeBegin:
    case kStrokeMove:
    case kStrokeEnd: {
      // Only the press is reported; a drag that wanders off the picture stays quiet.
      if (code == kStrokeBegin && (p.x < 0 || p.y < 0 || p.x >= painter_->document().paintWidth ||
                                   p.y >= painter_->document().paintHeight))
        host_->Report("Can't paint here: the pointer is outside the picture");
      using Phase = Painter::StrokePhase;
      const Phase phase = code == kStrokeBegin ? Phase::kBegin : code == kStrokeMove ? Phase::kMove : Phase::kEnd;
      painter_->Stroke(phase, *brushes_, p.x, p.y);
      host_->StrokeDabbed(code - kStrokeBegin, ex, ey);
      break;
    }
    case kLineStart:
      lineStartX_ = lineEndX_ = ex;
      // Turns the event's row, counted from the top, into GL's, counted from the bottom: in a
      // window 400 high, ey 0 becomes 399.
      lineStartY_ = lineEndY_ = h() - 1 - ey;
      lineShowing_ = true;
      break;
    case kLineDrag:
      lineEndX_ = ex;
      lineEndY_ = h() - 1 - ey;
      break;
    case kLineEnd:
      lineShowing_ = false;
      LineEnded(ex, ey);
      break;
    case kAutoPaint: {
      // Lives to the end of this case, so the normal cursor returns only after the run and its
      // report.
      const BusyCursor busy(top_window());
      const bool finished = painter_->AutoPaint(*brushes_, Progress());
      host_->ShowRunProgress(nullptr);
      if (!finished) Say("Painting stopped.");
      host_->Report(RunEndedText(RunKind::kAutoPaint, !finished, lastProgress_));
      break;
    }
    case kPaintly: {
      const BusyCursor busy(top_window());
      painter_->Paintly(paintlyParams_, Progress());
      host_->ShowRunProgress(nullptr);
      if (painter_->PaintlyStopped()) Say("Paintly stopped.");
      host_->Report(RunEndedText(RunKind::kPaintly, painter_->PaintlyStopped(), lastProgress_));
      break;
    }
    case kPaintVideo: {
      const BusyCursor busy(top_window());
      PerformVideo();
      break;
    }
    default:
      std::printf("Unknown event!!\n");
      break;
  }
}

void PaintView::LineEnded(int ex, int ey) {
  if (!brushes_->settings().lineBrushSelected) return;
  const int dx = ex - lineStartX_;
  const int dy = (h() - 1 - ey) - lineStartY_;
  const double lengthSquared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
  // A click without movement has no direction and would divide by zero; the host hears nothing of
  // it.
  if (lengthSquared == 0) return;
  const double length = std::sqrt(lengthSquared);
  // The size is in picture pixels, whatever the zoom.
  host_->DirectionDrawn(static_cast<float>(dx / length), static_cast<float>(dy / length),
                        static_cast<int>(port_.ToPictureLength(length)));
}

void PaintView::DrawDirectionLine() {
  glLineWidth(1.0f);
  glColor3ub(255, 0, 0);
  glBegin(GL_LINES);
  glVertex2i(lineStartX_, lineStartY_);
  glVertex2i(lineEndX_, lineEndY_);
  glEnd();
}

// Swaps by hand because FLTK does so only once draw() has returned. The caller must have made this
// window's context current.
void PaintView::Present() {
  glClear(GL_COLOR_BUFFER_BIT);
  ShowCanvas();
  swap_buffers();
}

// Call it right before the run: it restarts the three timers, clears the last progress and makes
// the context current again after the host's call. `watch` is copied, so a run keeps the mode it
// began with.
RunCallback PaintView::Progress() {
  lastPresent_ = lastStopCheck_ = lastProgressShown_ = Now();
  const bool watch = watchPainting_;  // "Safer": every stroke may be shown
  lastProgress_ = RunProgress();
  host_->ShowRunProgress(&lastProgress_);
  make_current();
  return [this, watch](const RunProgress& p) {
    lastProgress_ = p;
    const double now = Now();
    // "Faster" shows finished layers, "Safer" the strokes as they land; either way at
    // most kPresentInterval apart, except that a finished layer is always shown.
    if ((p.layerDone || watch) && (p.layerDone || now - lastPresent_ >= kPresentInterval)) {
      // With `watch` on, a stroke 10 ms after the last picture is skipped and one 17 ms after it
      // is shown.
      lastPresent_ = now;
      Present();
    }
    if (p.layerDone || now - lastProgressShown_ >= kProgressInterval) {
      lastProgressShown_ = now;
      host_->ShowRunProgress(&p);
      make_current();  // drawing the bar made its own window current
    }
    return StopRequested();
  };
}

namespace {
Bool IsEscapePress(Display*, XEvent* event, XPointer) {
  // Index 0 is the key's unshifted symbol, so Escape counts with Shift held too.
  return event->type == KeyPress && XLookupKeysym(&event->xkey, 0) == XK_Escape;
}
}  // namespace

// Can return true once and false on the next call, since the key press is consumed and calls less
// than 0.05 s apart skip the check. A caller that goes on polling must remember the answer, as
// PerformVideo() does with stopAsked.
bool PaintView::StopRequested() {
  // The toolkit cannot run while draw() does; look into the X queue directly, a few
  // times a second at most.
  const double now = Now();
  if (now - lastStopCheck_ < 0.05) return false;
  lastStopCheck_ = now;
  XEvent event;
  if (host_->CancelPressed()) return true;
  // XCheckIfEvent does not wait, and it removes only the matching event; other input stays queued
  // for the toolkit.
  return fl_display && XCheckIfEvent(fl_display, &event, IsEscapePress, nullptr);
}

void PaintView::CheckErrors() {
  if (pendingError_.empty()) return;
  if (reporting_) {
    // One alert at a time; the rest still reach the terminal.
    std::fprintf(stderr, "%s\n", pendingError_.c_str());
    pendingError_.clear();
    return;
  }
  // Stays set until ReportError() is done, so only one timeout is outstanding at a time.
  reporting_ = true;
  Fl::add_timeout(0, ReportError, this);
}

void PaintView::ReportError(void* data) {
  PaintView* view = static_cast<PaintView*>(data);
  // The text is taken out before the alert, so a draw while the box is open sees only errors that
  // came later. A moved-from string has no guaranteed content, hence the clear.
  const std::string message = std::move(view->pendingError_);
  view->pendingError_.clear();
  if (view->host_)
    view->host_->Alert(message);
  else
    std::fprintf(stderr, "%s\n", message.c_str());
  view->reporting_ = false;
}
