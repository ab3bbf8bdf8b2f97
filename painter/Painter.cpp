/*
 * Runs each painting command through the same sequence: refuse if not ready or mid-stroke, open an
 * undo step, paint on the canvas, bring the document's painting up to date, close the step and
 * bump the revision. The canvas keeps unlit colour and heights; Relight derives lit_ from them and
 * Settle copies that into the document. Stroke spreads the sequence over several events, and
 * PaintlyOver leaves out the undo step and the lighting. The order matters, because an undo step
 * reads the canvas and light_ as they are at its two ends.
 */
#include "painter/Painter.h"

#include <algorithm>
#include <cstring>

#include "analysis/ParallelRows.h"
#include "brushes/AutoPaint.h"
#include "brushes/BrushSettings.h"
#include "brushes/BrushTable.h"
#include "document/PaintDocument.h"
#include "export/SvgPainting.h"
#include "formats/PictureFormats.h"
#include "paintly/PaintlySettings.h"

Painter::Painter(PaintDocument& document, PainterOptions options) : document_(document), options_(options) {
  engine_.keepBuffers = options.keepBuffers;
  light_ = LightOf(PaintlyParams(), true);
}

void Painter::SetLight(const LightSettings& light) {
  light_ = light;
  litStale_ = true;
  // Relit at once: what is saved is what is shown (mid-stroke the release does it).
  if (!strokeOpen_ && Ready()) Settle();
}

// Without a height field there is nothing to light, and the canvas's own pixels are the picture to
// show.
bool Painter::Lit() { return options_.light && light_.on && canvas_.valid() && canvas_.heights(); }

// Taking the changed rectangle empties it on the canvas, so each path must pass it on to toShow_
// or the view would miss it. While unlit, lit_ is not kept up, hence it is marked stale for the
// next lit call.
void Painter::Relight() {
  PixelRect r = canvas_.TakeChanged();
  const int w = canvas_.width(), h = canvas_.height();
  if (!Lit()) {
    toShow_.Add(r);
    litStale_ = true;
    return;
  }
  if (litStale_ || lit_.size() != static_cast<size_t>(w) * h * 3) {
    lit_.resize(static_cast<size_t>(w) * h * 3);
    r = {0, 0, w, h};
    // A change in columns 10 to 11 (x0 = 10, x1 = 12) relights 9 to 12, clamped to the picture.
    litStale_ = false;
  } else if (!r.Empty()) {
    // A pixel's light reads its neighbours' heights.
    r = {std::max(0, r.x0 - 1), std::max(0, r.y0 - 1), std::min(w, r.x1 + 1), std::min(h, r.y1 + 1)};
  }
  if (r.Empty()) return;
  // A dab's few rows stay on this thread; a run's whole picture is split among threads.
  const uint8_t* unlit = canvas_.pixels();
  const uint16_t* heights = canvas_.heights();
  ParallelRows(
      r.y1 - r.y0,
      [&](int begin, int end) { LightRect(unlit, heights, w, h, light_, r.x0, r.y0 + begin, r.x1, r.y0 + end, lit_.data()); },
      32);
  toShow_.Add(r);
}

// With a null changed the rectangle keeps growing in toShow_ until a caller asks for it.
const uint8_t* Painter::Shown(PixelRect* changed) {
  Relight();
  if (changed) {
    *changed = toShow_;
    toShow_ = PixelRect();
  }
  return Lit() ? lit_.data() : canvas_.pixels();
}

// Writes to the document only when lit, so callers that changed the canvas need its colour read
// back beforehand.
void Painter::Settle() {
  Relight();
  if (Lit()) std::copy(lit_.begin(), lit_.end(), document_.painting.begin());
}

// Defined here because the header only declares SvgPainting, and unique_ptr needs the whole type
// to delete it.
Painter::~Painter() = default;

bool Painter::PictureChanged(std::string* error) {
  undo_.Clear();
  strokes_.reset();
  paintedByRun_ = false;
  strokeOpen_ = false;
  strokeDabs_.End();
  // Equal revisions make Modified() false for the new picture.
  savedRevision_ = ++revision_;
  const PaintDocument& doc = document_;
  // No picture is not an error: the canvas goes, and Ready() then refuses the commands.
  if (!doc.HasPicture()) {
    canvas_.Destroy();
    return true;
  }
  if (!canvas_.Create(doc.paintWidth, doc.paintHeight, error)) return false;
  canvas_.Upload(doc.painting.data());
  litStale_ = true;
  return true;
}

// The size test also refuses commands when the document has taken a picture of another size and
// PictureChanged has not yet run.
bool Painter::Ready() const {
  const PaintDocument& doc = document_;
  return doc.HasPicture() && canvas_.valid() && canvas_.width() == doc.paintWidth &&
         canvas_.height() == doc.paintHeight;
}

// Stores the light as raw bytes, which Step copies back with the same size; LightSettings must
// therefore stay plain data without pointers it owns.
UndoNote Painter::LightNote() const {
  UndoNote note(sizeof(LightSettings));
  std::memcpy(note.data(), &light_, sizeof(LightSettings));
  return note;
}

UndoState Painter::StateNow() { return UndoState{canvas_.pixels(), canvas_.heights(), LightNote()}; }

// Call before anything touches the canvas, its heights or light_.
void Painter::BeginStep() {
  if (options_.keepUndo) undo_.BeginStep(StateNow(), canvas_.width(), canvas_.height());
}

void Painter::EndStep() {
  if (options_.keepUndo) undo_.EndStep(StateNow(), canvas_.width(), canvas_.height());
  // Counted even with undo switched off, since Modified() depends on it.
  ++revision_;
}

void Painter::Stroke(StrokePhase phase, BrushTable& brushes, int x, int y) {
  if (!Ready()) return;
  // A move or release without its press (the picture changed under it) paints nothing.
  if (phase != StrokePhase::kBegin && !strokeOpen_) return;
  Brush& brush = brushes.Current();
  const BrushSettings& settings = brushes.settings();
  // A second press without a release goes on in the step already open.
  if (phase == StrokePhase::kBegin) {
    // The canvas before the stroke: the painting may be lit, so it is not that.
    if (!strokeOpen_) BeginStep();
    brush.BrushBegin(canvas_, x, y, x, y);
    strokeDabs_.Begin({x, y});
  } else if (phase == StrokePhase::kMove || settings.smoothStrokes) {
    // "Smooth Strokes" fills the gap since the last dab, up to the release too.
    for (const DabPoint& d : strokeDabs_.MoveTo({x, y}, settings.smoothStrokes, DabFootprint(settings)))
      brush.BrushMove(canvas_, d.x, d.y, d.x, d.y);
  }
  if (phase == StrokePhase::kEnd) {
    brush.BrushEnd(canvas_, x, y, x, y);
    strokeDabs_.End();
  }
  canvas_.Flush();
  strokeOpen_ = phase != StrokePhase::kEnd;
  if (strokeOpen_) return;
  // Read back before Settle: the other way round, unlit colour would overwrite the lit painting.
  canvas_.ReadBack(document_.painting.data());
  Settle();
  EndStep();
  DropStrokes();  // brush work no stroke record shows
}

void Painter::DropStrokes() {
  // They can never be saved again: nothing brings back the painting they show.
  strokes_.reset();
}

bool Painter::AutoPaint(BrushTable& brushes, const RunCallback& progress) {
  if (!Ready() || strokeOpen_) return false;
  BeginStep();
  // The leading :: reaches the free function, which the method's own name hides. A stopped pass
  // still closes its step and drops the stroke records, as its dabs stay.
  const bool finished = ::AutoPaint(document_, brushes, canvas_, progress);
  Settle();
  EndStep();
  DropStrokes();
  return finished;
}

bool Painter::Paintly(const PaintlyParams& params, const RunCallback& progress, PaintlyStats* stats) {
  if (!Ready() || strokeOpen_) return false;
  PaintDocument& doc = document_;
  strokes_.reset();  // a new run's records replace the last one's, not sit beside them
  if (options_.keepStrokes) {
    strokes_ = std::make_unique<SvgPainting>(doc.width, doc.height);
    // The engine holds this callback after the run, and it dereferences strokes_; any run made
    // without records has to clear it first.
    engine_.strokeDrawn = [this](const PaintlyStroke& stroke) { strokes_->Add(stroke); };
  } else {
    engine_.strokeDrawn = nullptr;
  }
  // Opened before light_ changes, so that undo gives back the previous light.
  BeginStep();
  light_ = LightOf(params, true);
  litStale_ = true;
  strokesFlattened_ = params.relief > 0.0f;
  const bool ran = engine_.Run(doc, params, canvas_, progress, stats);
  Settle();
  EndStep();
  // Run returns true for a stopped run as well, so partial paint counts as painted and keeps its
  // records; only a run that could not start loses them.
  paintedByRun_ = paintedByRun_ || ran;
  if (!ran) strokes_.reset();
  return ran && !engine_.Stopped();
}

bool Painter::PaintlyOver(const PaintlyParams& params, const uint8_t* changed, const uint8_t* madeFor,
                          const uint16_t* heights, const RunCallback& progress) {
  if (!Ready() || strokeOpen_) return false;
  DropStrokes();
  // DropStrokes has just emptied strokes_, which a callback left from Paintly would use.
  engine_.strokeDrawn = nullptr;
  canvas_.UploadHeights(heights);
  litStale_ = true;
  const bool ran = engine_.RunOver(document_, params, canvas_, changed, madeFor, progress);
  ++revision_;
  return ran && !engine_.Stopped();
}

bool Painter::ReplacePainting(const uint8_t* rgb) {
  if (!Ready() || strokeOpen_ || !rgb) return false;
  PaintDocument& doc = document_;
  BeginStep();
  std::copy(rgb, rgb + doc.painting.size(), doc.painting.begin());
  canvas_.Upload(doc.painting.data());
  // The old relief does not belong to the new pixels. Dropping it before EndStep records the step
  // without heights, and the painting stays exactly as given.
  canvas_.DropHeights();
  EndStep();
  DropStrokes();
  return true;
}

bool Painter::Undo() { return Step(true); }
bool Painter::Redo() { return Step(false); }

// Shared by undo and redo. The heights question is asked before the history moves, since it
// concerns the step about to be taken.
bool Painter::Step(bool back) {
  if (strokeOpen_ || !Ready() || !(back ? undo_.CanUndo() : undo_.CanRedo())) return false;
  const UndoHistory::Heights heights = back ? undo_.UndoHeights() : undo_.RedoHeights();
  // Heights that come back are swapped into a flat field; heights that go leave one.
  const bool made = heights.needed && !canvas_.heights();
  if (made) canvas_.ClearHeights();
  // Goes in with the current light and comes back with the step's.
  UndoNote note = LightNote();
  const UndoTarget target{canvas_.EditPixels(), canvas_.EditHeights(), &note};
  const int w = canvas_.width(), h = canvas_.height();
  const UndoRect r = back ? undo_.Undo(target, w, h) : undo_.Redo(target, w, h);
  if (r.Empty()) {
    // Nothing was applied, so the flat field made for the swap must not stay and turn lighting on.
    if (made) canvas_.DropHeights();
    return false;
  }
  if (!heights.given) canvas_.DropHeights();
  // Converts origin and size to corners: x = 10, w = 5 becomes x0 = 10, x1 = 15. Relight then sees
  // the change.
  canvas_.Touched({r.x, r.y, r.x + r.w, r.y + r.h});
  LightSettings light;
  std::memcpy(&light, note.data(), sizeof(LightSettings));
  // With the same light, only the touched rectangle is relit; a different one needs the whole
  // picture.
  if (light.on != light_.on || light.angle != light_.angle || light.elevation != light_.elevation ||
      light.shine != light_.shine || light.canvasGrain != light_.canvasGrain) {
    light_ = light;  // the light the step's relief was shown in
    litStale_ = true;
  }
  DropStrokes();  // the SVG strokes are of the painting as the run left it
  canvas_.ReadBack(document_.painting.data());
  Settle();
  // Undo counts up too, so stepping back to the saved painting still reads as modified.
  ++revision_;
  return true;
}

bool Painter::SavesStrokes(const std::string& path) { return IsStrokesName(path); }

// paintedByRun_ outlives strokes_, which lets the two SVG refusals differ. The saved revision
// moves only on success, and reason is written only on failure.
bool Painter::Save(const std::string& path, std::string* reason) {
  std::string why;
  bool saved = false;
  if (!SavesStrokes(path))
    saved = document_.SaveImage(path, &why);
  else if (!paintedByRun_)
    why = "only a Paintly painting can be saved as SVG strokes, and none has been painted yet.";
  else if (!strokes_)
    why = "the painting holds brush work since the last Paintly run, which SVG strokes cannot show. "
          "Save it as .bmp, .png or .jpg, or paint it again with Paintly.";
  else
    saved = strokes_->Save(path, &why);
  if (saved)
    savedRevision_ = revision_;
  else if (reason)
    *reason = why;
  return saved;
}
