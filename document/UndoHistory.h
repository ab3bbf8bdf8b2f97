// UndoHistory: undo and redo of changes to the painting, without any toolkit.
// The painting is planes of w x h pixels, rows packed, row 0 the bottom row (RgbImage's
// layout): its colour, 3 bytes a pixel, and, where the paint has relief, its heights
// (HeightField.h), one uint16_t a pixel. Heights may be absent (null: a flat painting);
// absent heights compare as zeros, and a step knows whether each of its two states had
// them. With heights on either side a step also keeps the caller's note of each state (a
// few bytes: the light they are lit with); a flat painting's steps cost what its colour
// alone does. A step keeps, for each plane and row that changed, the span from its first
// to its last changed pixel, holding the bytes of the state it is not in: Undo and Redo
// swap them with the painting, so both restore exactly. A step of more than a few
// kilobytes keeps its bytes (all planes together) zstd-compressed where that is smaller
// (a swap then packs the painting's bytes anew; small steps swap in place). A new step
// drops the steps undone. The history keeps at most stepBound steps and byteBound bytes
// as held (compressed), dropping the oldest first (after a swap that holds more, then the
// farthest undone). A step larger than byteBound alone is not kept and clears the
// history; a step whose swapped-in bytes would be is dropped with those beyond it. So
// nothing can restore a wrong state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Pixels x .. x + w - 1, rows y .. y + h - 1 (row 0 at the bottom).
struct UndoRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
  bool operator==(const UndoRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// The caller's few bytes that go with a state's heights.
using UndoNote = std::vector<uint8_t>;

// A state of the painting as Record and BeginStep read it.
struct UndoState {
  const uint8_t* colour = nullptr;
  const uint16_t* heights = nullptr;  // null: none
  UndoNote note;
};

// The painting as Undo and Redo change it in place. `heights` must be there (zeros where
// the state has none) whenever the step or the current state has heights: see
// UndoHeights and RedoHeights.
struct UndoTarget {
  uint8_t* colour = nullptr;
  uint16_t* heights = nullptr;
  UndoNote* note = nullptr;  // the current state's note, swapped for the step's
};

class UndoHistory {
 public:
  static constexpr size_t kDefaultStepBound = 50;
  // min(a quarter of the physical memory, 1 GiB); 1 GiB when the memory cannot be read.
  static size_t DefaultByteBound();

  explicit UndoHistory(size_t stepBound = kDefaultStepBound, size_t byteBound = DefaultByteBound());
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  enum class Result { kRecorded, kNoChange, kTooLarge };

  // One step from the painting before and after it (both w x h). With `area`, the caller
  // promises nothing changed outside it, and only the pixels inside are compared. A step
  // that changes only whether there are heights is a step too.
  Result Record(const UndoState& before, const UndoState& after, int w, int h, const UndoRect* area = nullptr);
  Result Record(const uint8_t* before, const uint8_t* after, int w, int h, const UndoRect* area = nullptr) {
    return Record(UndoState{before, nullptr, {}}, UndoState{after, nullptr, {}}, w, h, area);
  }

  // The same with a snapshot the history takes: BeginStep copies the painting (held only
  // until EndStep or CancelStep), EndStep records the difference to it. EndStep without a
  // BeginStep, or of another size, records nothing.
  void BeginStep(const UndoState& painting, int w, int h);
  Result EndStep(const UndoState& painting, int w, int h, const UndoRect* area = nullptr);
  void BeginStep(const uint8_t* painting, int w, int h) { BeginStep(UndoState{painting, nullptr, {}}, w, h); }
  Result EndStep(const uint8_t* painting, int w, int h, const UndoRect* area = nullptr) {
    return EndStep(UndoState{painting, nullptr, {}}, w, h, area);
  }
  void CancelStep();
  bool StepOpen() const { return !snapshot_.empty(); }

  bool CanUndo() const { return undoCount_ > 0; }
  bool CanRedo() const { return undoCount_ < steps_.size(); }
  // Puts the painting back to the state before the last step (after the last undone
  // one) and returns the rectangle that changed. Nothing happens, and an empty rectangle
  // comes back, when there is no such step, the painting is not of the step's size, its
  // heights are missing where the step needs them, or the memory to pack the painting's
  // bytes cannot be had.
  UndoRect Undo(const UndoTarget& painting, int w, int h);
  UndoRect Redo(const UndoTarget& painting, int w, int h);
  UndoRect Undo(uint8_t* painting, int w, int h) { return Undo(UndoTarget{painting, nullptr, nullptr}, w, h); }
  UndoRect Redo(uint8_t* painting, int w, int h) { return Redo(UndoTarget{painting, nullptr, nullptr}, w, h); }
  // Whether the state the next Undo (Redo) gives back has heights, and whether that
  // Undo (Redo) needs the painting's heights at all (it or the current state has them).
  struct Heights {
    bool given = false, needed = false;
  };
  Heights UndoHeights() const { return CanUndo() ? HeightsOf(steps_[undoCount_ - 1]) : Heights(); }
  Heights RedoHeights() const { return CanRedo() ? HeightsOf(steps_[undoCount_]) : Heights(); }

  // Forgets every step (a new picture was loaded); an open step is cancelled too.
  void Clear();

  size_t UndoCount() const { return undoCount_; }
  size_t RedoCount() const { return steps_.size() - undoCount_; }
  // Bytes the steps hold (pixel bytes as held, compressed or not, and bookkeeping), never
  // above ByteBound().
  size_t HeldBytes() const { return heldBytes_; }
  size_t StepBound() const { return stepBound_; }
  size_t ByteBound() const { return byteBound_; }

 private:
  struct Span {
    int32_t y, x0, x1;  // pixels x0 .. x1 - 1 of row y
  };
  using Packed = std::vector<std::vector<uint8_t>>;  // one zstd frame in pieces
  // The planes' first bytes, colour then heights (null where absent).
  static constexpr int kPlanes = 2;
  static constexpr size_t kPixelBytes[kPlanes] = {3, 2};
  using Planes = std::array<uint8_t*, kPlanes>;
  struct Step {
    int w = 0, h = 0;
    UndoRect bounds;
    // The colour's spans, then the heights' from heightSpans on.
    std::vector<Span> spans;
    size_t heightSpans = 0;
    // The other state's bytes of every span, in span order: as they are, or packed.
    std::vector<uint8_t> bytes;
    Packed packed;
    size_t pixelBytes = 0;  // of the spans, as they are
    bool otherHeights = false, theseHeights = false;  // the held state's, the painting's
    UndoNote note;  // the other state's
    size_t cost = 0;
  };
  struct Codec;

  static Heights HeightsOf(const Step& step) {
    return {step.otherHeights, step.otherHeights || step.theseHeights || step.heightSpans < step.spans.size()};
  }
  // Span k's bytes in `planes` (null where its plane is absent: zeros) and their length.
  static uint8_t* SpanBytes(const Step& step, size_t k, const Planes& planes, size_t* length);
  // Packs the spans' bytes of `planes` while they stay under `limit` bytes; false (and
  // `out` empty) when they do not.
  bool Pack(const Step& step, const Planes& planes, size_t limit, Packed& out);
  // Trades the step's bytes with the painting's. *kept is false when the bytes it now
  // holds would not fit the bound alone (the step is then of no further use).
  UndoRect Swap(Step& step, const UndoTarget& painting, int w, int h, bool* kept);
  // Drops the oldest steps, then the farthest undone ones, until the bound holds; the step
  // at `current` stays.
  void KeepWithinBound(size_t current);
  size_t CostOf(const Step& step) const;
  void DropOldest();
  void DropRedoTail();
  void ForgetSteps();

  size_t stepBound_, byteBound_;
  std::deque<Step> steps_;  // oldest first; [0, undoCount_) can be undone, the rest redone
  size_t undoCount_ = 0;
  size_t heldBytes_ = 0;
  std::vector<uint8_t> snapshot_;
  std::vector<uint16_t> snapshotHeights_;
  bool snapshotHasHeights_ = false;
  UndoNote snapshotNote_;
  int snapshotW_ = 0, snapshotH_ = 0;
  std::unique_ptr<Codec> codec_;  // zstd contexts, made when first needed
};
