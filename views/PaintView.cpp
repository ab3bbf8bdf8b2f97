#include "views/PaintView.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <utility>

#include "brushes/AutoPaint.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "brushes/DabSpacing.h"
#include "document/PaintDocument.h"
#include "export/SvgPainting.h"
#include "views/PaintViewHost.h"
#include "views/WindowProjection.h"

namespace {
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
  canvasStale_ = true;
  strokes_.reset();
  mailbox_.DropMouseEvents();
  lineShowing_ = false;
  strokeOpen_ = false;
  strokeDabs_.End();
}

bool PaintView::Undo() { return Restore(true); }
bool PaintView::Redo() { return Restore(false); }

bool PaintView::Restore(bool undo) {
  // Mid-stroke the canvas holds paint the document has not taken yet: wait for the release.
  if (!document_ || strokeOpen_) return false;
  PaintDocument& doc = *document_;
  UndoHistory& history = doc.undo;
  const UndoRect changed = undo ? history.Undo(doc.painting.data(), doc.paintWidth, doc.paintHeight)
                                : history.Redo(doc.painting.data(), doc.paintWidth, doc.paintHeight);
  if (changed.Empty()) return false;
  strokesArePainting_ = false;  // the SVG strokes are of the painting as the run left it
  // A stale canvas takes the document's painting at the next draw anyway.
  if (!canvasStale_ && canvas_.width() == doc.paintWidth && canvas_.height() == doc.paintHeight)
    canvas_.Upload(doc.painting.data());
  redraw();
  return true;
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
  if (!document_ || !document_->HasPicture()) return;
  host_->Brushes().settings().autoPainting = 1;
  Post(kAutoPaint);
}

void PaintView::StartPaintly() {
  if (!document_ || !document_->HasPicture()) return;
  Post(kPaintly);
}

int PaintView::handle(int event) {
  const bool left = Fl::event_button() <= 1;
  switch (event) {
    case FL_PUSH:
    case FL_DRAG:
    case FL_RELEASE: {
      const int step = event == FL_PUSH ? 0 : event == FL_DRAG ? 1 : 2;
      Post((left ? kStrokeBegin : kLineStart) + step, Fl::event_x(), Fl::event_y());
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

void PaintView::PrepareCanvas() {
  // The texture dies with the context; a new picture needs a canvas of its own size.
  if (!context_valid()) texture_.Reset();
  if (!canvasStale_ || !document_->HasPicture()) return;
  canvasStale_ = false;
  texture_.Reset();
  std::string error;
  if (!canvas_.Create(document_->paintWidth, document_->paintHeight, &error)) {
    if (pendingError_.empty()) pendingError_ = error;
    return;
  }
  canvas_.Upload(document_->painting.data());
}

void PaintView::ShowCanvas() {
  PaintingTexture::View view;
  view.port = port_;
  view.width = w();
  view.height = h();
  texture_.Update(canvas_.pixels(), canvas_.width(), canvas_.height(), view, canvas_.TakeChanged());
  texture_.Draw();
}

void PaintView::draw() {
  if (!document_) return;
  if (!valid()) SetUp();
  PrepareCanvas();
  const bool ready = document_->HasPicture() && canvas_.valid() && canvas_.width() == document_->paintWidth &&
                     canvas_.height() == document_->paintHeight;
  if (ready) {
    if (mailbox_.Pending()) {
      for (const CanvasEvent& event : mailbox_.Take()) Perform(event);
    } else if (lineShowing_) {
      std::printf("%d %d %d %d\n", lineStartX_, lineStartY_, lineEndX_, lineEndY_);
    }
  }
  glClear(GL_COLOR_BUFFER_BIT);
  if (ready) {
    ShowCanvas();
    if (lineShowing_) DrawDirectionLine();
  }
  CheckErrors();
}

void PaintView::Perform(const CanvasEvent& event) {
  PaintDocument& doc = *document_;
  const int code = event.code, ex = event.x, ey = event.y;
  const PicturePoint p = port_.ToPicture(ex, ey, doc.paintHeight);
  const int px = p.x, py = p.y;
  switch (code) {
    case kStrokeBegin:
    case kStrokeMove:
    case kStrokeEnd: {
      Brush& brush = host_->Brushes().Current();
      const BrushSettings& settings = host_->Brushes().settings();
      if (code == kStrokeBegin) {
        brush.BrushBegin(canvas_, px, py, px, py);
        strokeDabs_.Begin({px, py});
      } else if (code == kStrokeMove || (settings.smoothStrokes && strokeDabs_.Open())) {
        // "Smooth Strokes" fills the gap since the last dab, up to the release too.
        for (const DabPoint& d : strokeDabs_.MoveTo({px, py}, settings.smoothStrokes, DabFootprint(settings)))
          brush.BrushMove(canvas_, d.x, d.y, d.x, d.y);
      }
      if (code == kStrokeEnd) {
        brush.BrushEnd(canvas_, px, py, px, py);
        strokeDabs_.End();
      }
      canvas_.Flush();
      strokeOpen_ = code != kStrokeEnd;
      if (code == kStrokeEnd) {
        // The document still holds the painting from before the stroke: one undo step.
        doc.undo.BeginStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
        canvas_.ReadBack(doc.painting.data());
        doc.undo.EndStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
        strokesArePainting_ = false;  // brush work no stroke record shows
      }
      host_->MarkSource(code - kStrokeBegin, ex, ey);
      break;
    }
    case kLineStart:
      lineStartX_ = lineEndX_ = ex;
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
      const BusyCursor busy(top_window());
      doc.undo.BeginStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
      const bool finished = AutoPaint(doc, host_->Brushes(), canvas_, Progress());
      doc.undo.EndStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
      strokesArePainting_ = false;
      host_->ShowRunProgress(nullptr);
      if (!finished) Say("Painting stopped.");
      host_->Brushes().settings().autoPainting = 0;
      break;
    }
    case kPaintly: {
      const BusyCursor busy(top_window());
      strokes_ = std::make_unique<SvgPainting>(doc.width, doc.height);
      paintly_.strokeDrawn = [this](const PaintlyStroke& stroke) { strokes_->Add(stroke); };
      doc.undo.BeginStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
      paintly_.Run(doc, host_->PaintlySettings(), canvas_, Progress());
      doc.undo.EndStep(doc.painting.data(), doc.paintWidth, doc.paintHeight);
      strokesArePainting_ = true;
      host_->ShowRunProgress(nullptr);
      if (paintly_.Stopped()) Say("Paintly stopped.");
      break;
    }
    default:
      std::printf("Unknown event!!\n");
      break;
  }
}

bool PaintView::SaveStrokesAsSvg(const std::string& path, std::string* reason) const {
  if (!strokes_) {
    *reason = "only a Paintly painting can be saved as SVG strokes, and none has been painted yet.";
    return false;
  }
  if (!strokesArePainting_) {
    *reason = "the painting holds brush work since the last Paintly run, which SVG strokes cannot show. "
              "Save it as .bmp, .png or .jpg, or paint it again with Paintly.";
    return false;
  }
  return strokes_->Save(path, reason);
}

void PaintView::LineEnded(int ex, int ey) {
  if (!host_->Brushes().settings().lineBrushSelected) return;
  const int dx = ex - lineStartX_;
  const int dy = (h() - 1 - ey) - lineStartY_;
  const double lengthSquared = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
  if (lengthSquared == 0) return;
  const double length = std::sqrt(lengthSquared);
  host_->SetDirection(static_cast<float>(dx / length), static_cast<float>(dy / length));
  host_->SetSize(static_cast<int>(port_.ToPictureLength(length)));  // sizes are picture pixels
}

void PaintView::DrawDirectionLine() {
  glLineWidth(1.0f);
  glColor3ub(255, 0, 0);
  glBegin(GL_LINES);
  glVertex2i(lineStartX_, lineStartY_);
  glVertex2i(lineEndX_, lineEndY_);
  glEnd();
}

void PaintView::Present() {
  glClear(GL_COLOR_BUFFER_BIT);
  ShowCanvas();
  swap_buffers();
}

RunCallback PaintView::Progress() {
  lastPresent_ = lastStopCheck_ = lastProgress_ = Now();
  const bool watch = host_->WatchPainting();  // "Safer": every stroke may be shown
  RunProgress start;
  host_->ShowRunProgress(&start);
  make_current();
  return [this, watch](const RunProgress& p) {
    const double now = Now();
    // "Faster" shows finished layers, "Safer" the strokes as they land; either way at
    // most kPresentInterval apart, except that a finished layer is always shown.
    if ((p.layerDone || watch) && (p.layerDone || now - lastPresent_ >= kPresentInterval)) {
      lastPresent_ = now;
      Present();
    }
    if (p.layerDone || now - lastProgress_ >= kProgressInterval) {
      lastProgress_ = now;
      host_->ShowRunProgress(&p);
      make_current();  // drawing the bar made its own window current
    }
    return StopRequested();
  };
}

namespace {
Bool IsEscapePress(Display*, XEvent* event, XPointer) {
  return event->type == KeyPress && XLookupKeysym(&event->xkey, 0) == XK_Escape;
}
}  // namespace

bool PaintView::StopRequested() {
  // The toolkit cannot run while draw() does; look into the X queue directly, a few
  // times a second at most.
  const double now = Now();
  if (now - lastStopCheck_ < 0.05) return false;
  lastStopCheck_ = now;
  XEvent event;
  if (host_->CancelPressed()) return true;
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
  reporting_ = true;
  Fl::add_timeout(0, ReportError, this);
}

void PaintView::ReportError(void* data) {
  PaintView* view = static_cast<PaintView*>(data);
  const std::string message = std::move(view->pendingError_);
  view->pendingError_.clear();
  if (view->host_)
    view->host_->Alert(message);
  else
    std::fprintf(stderr, "%s\n", message.c_str());
  view->reporting_ = false;
}
