// Painter: the one object that paints a document, under the window, the batch tool and
// video alike. It owns the canvas the painting is drawn on, the Paintly engine, the
// painting's undo steps and the last Paintly run's stroke records, and it offers the
// commands a user gives: the dabs of a mouse stroke, the automatic pass, a Paintly run,
// undo, redo and save. Settings come with each command; progress and stopping go through
// the one run callback. The document's painting holds the painting between commands (mid
// stroke the canvas is ahead of it until the release). No toolkit, no OpenGL.
// Paint with relief: the canvas holds the unlit colour and the height field; the painting
// (shown, saved, put in frames) is lit with the light of the last Paintly run or SetLight,
// relit after every command and, for the view, in the rectangle the canvas changed. An
// undo step holds the canvas's unlit colour and, where either of its states has relief,
// the heights (or that there were none) and the light: undo and redo give back the paint
// itself, and the painting shown and saved is the one shown then, byte for byte.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "brushes/DabSpacing.h"
#include "canvas/Canvas.h"
#include "document/UndoHistory.h"
#include "paint/RunProgress.h"
#include "paintly/PaintlyEngine.h"
#include "relief/Lighting.h"

class BrushTable;
class PaintDocument;
class SvgPainting;
struct PaintlyParams;

struct PainterOptions {
  bool keepUndo = true;      // record each command as an undo step
  bool keepStrokes = true;   // keep the last Paintly run's strokes (for an SVG save)
  bool light = true;         // off: the painting stays unlit (a video lights its frames itself)
  bool keepBuffers = false;  // Paintly keeps its buffers from run to run (a video's frames)
};

class Painter {
 public:
  explicit Painter(PaintDocument& document, PainterOptions options = PainterOptions());
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  PaintDocument& document() const { return document_; }
  // What views show and frame writers read; draw on it only through the commands.
  Canvas& canvas() { return canvas_; }
  // The picture to show: the canvas's colour, lit where its paint has relief; *changed
  // (when given) gets the part changed since the last call. Valid until the next command.
  const uint8_t* Shown(PixelRect* changed);
  // The light on mouse dabs and the automatic pass (a Paintly run brings its own); the
  // painting is relit with it at once.
  void SetLight(const LightSettings& light);
  // The light the painting is lit with now (an undo or redo gives back a step's own).
  const LightSettings& Light() const { return light_; }
  // Threads that fill the canvas (0: every core).
  void SetThreads(int threads) { canvas_.SetThreads(threads); }

  // A new picture is in the document: the canvas is remade at its size with its painting,
  // and the undo steps and stroke records of the old one are dropped. False, with *error,
  // when the canvas's memory cannot be had (then no command paints).
  bool PictureChanged(std::string* error);
  bool Ready() const;

  // One event of a mouse stroke at picture pixel (x, y) with the table's current brush.
  // With "Smooth Strokes" the dabs fill the gap since the last one (DabSpacing), the
  // release's too; without, a press or a move is one dab. The stroke becomes one undo
  // step at its end.
  enum class StrokePhase { kBegin, kMove, kEnd };
  void Stroke(StrokePhase phase, BrushTable& brushes, int x, int y);
  bool StrokeOpen() const { return strokeOpen_; }

  // The automatic pass of the table's current brush; false when stopped or nothing painted.
  bool AutoPaint(BrushTable& brushes, const RunCallback& progress = nullptr);
  // A Paintly run with these settings as given (the "&Run" rules already applied); false
  // when stopped or the run could not start. What was painted stays either way.
  bool Paintly(const PaintlyParams& params, const RunCallback& progress = nullptr, PaintlyStats* stats = nullptr);
  // Paintly painting over the document's painting as it is (a video's next frame, see
  // PaintlyEngine::RunOver), taken as unlit colour standing on `heights` (the picture's
  // size; null: flat): strokes only in cells with a `changed` pixel (null: any) and,
  // given `madeFor`, whose error grew since the paint was made for that source. The
  // painting is left unlit, its heights in canvas().heights(): a video lights each frame
  // once it is whole. Not an undo step, and no stroke records.
  bool PaintlyOver(const PaintlyParams& params, const uint8_t* changed, const uint8_t* madeFor = nullptr,
                   const uint16_t* heights = nullptr, const RunCallback& progress = nullptr);
  bool PaintlyStopped() const { return engine_.Stopped(); }
  // The painting becomes `rgb` (the picture's size, RgbImage layout), painted elsewhere
  // (a video's last frame): one undo step, and the stroke records go.
  bool ReplacePainting(const uint8_t* rgb);

  // The painting one step back or forward. False when there is none, or mid-stroke.
  bool Undo();
  bool Redo();

  // Writes the painting in the format of the name's extension, whole or not at all; a name
  // ending in .svg (SavesStrokes) gets the last Paintly run's strokes, refused when there
  // are none or brush work changed the painting since. False, with *reason, otherwise.
  bool Save(const std::string& path, std::string* reason);
  static bool SavesStrokes(const std::string& path);
  // The last Paintly run's paint had relief, which its SVG strokes cannot show.
  bool StrokesFlattened() const { return strokesFlattened_; }
  const UndoHistory& undo() const { return undo_; }
  // Whether the painting changed since the picture was loaded or the painting last saved.
  bool Modified() const { return revision_ != savedRevision_; }

 private:
  void BeginStep();
  void EndStep();
  // The canvas, heights and light as an undo step reads them.
  UndoNote LightNote() const;
  UndoState StateNow();
  bool Step(bool back);
  // Lights what the canvas changed since the last call, noting it for the view.
  void Relight();
  // The painting becomes the lit picture when the paint has relief.
  void Settle();
  bool Lit();

  PaintDocument& document_;
  PainterOptions options_;
  Canvas canvas_;
  PaintlyEngine engine_;
  UndoHistory undo_;
  void DropStrokes();

  // The last Paintly run's strokes, while nothing but them is on the painting.
  std::unique_ptr<SvgPainting> strokes_;
  bool paintedByRun_ = false;  // a Paintly run has painted since the picture was loaded
  bool strokeOpen_ = false;
  StrokeDabs strokeDabs_;  // where the open stroke's last dab went
  bool strokesFlattened_ = false;
  LightSettings light_;
  std::vector<uint8_t> lit_;
  bool litStale_ = true;  // lit_ must be made whole at the next relight
  PixelRect toShow_;
  unsigned long revision_ = 0, savedRevision_ = 0;
};
