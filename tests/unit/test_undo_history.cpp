#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/UndoHistory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A painting where every byte differs from its neighbours, so a restore from the wrong
// place, row or channel shows.
struct Painting {
  int w, h;
  Bytes bytes;
  Painting(int w_, int h_) : w(w_), h(h_), bytes(static_cast<size_t>(w_) * h_ * 3) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 5);
  }
  uint8_t* at(int x, int y) { return &bytes[(static_cast<size_t>(y) * w + x) * 3]; }
  void Set(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = at(x, y);
    p[0] = r, p[1] = g, p[2] = b;
  }
  // Bytes no compressor can shrink.
  void Noise(UndoRect r, uint32_t seed) {
    uint64_t x = 0x9e3779b97f4a7c15ull * (seed + 1);
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int i = r.x * 3; i < (r.x + r.w) * 3; ++i) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        bytes[static_cast<size_t>(y) * w * 3 + i] = static_cast<uint8_t>(x >> 32);
      }
  }
  void Fill(UndoRect r, uint8_t v) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) Set(x, y, v, static_cast<uint8_t>(v + 1), static_cast<uint8_t>(v + 2));
  }
};

// Changes a painting the way one user action would.
using Change = std::function<void(Painting&)>;

// Records `change` on p as one step, as the GUI will: before, change, after.
UndoHistory::Result Apply(UndoHistory& history, Painting& p, const Change& change) {
  const Bytes before = p.bytes;
  change(p);
  return history.Record(before.data(), p.bytes.data(), p.w, p.h);
}

struct Shape {
  const char* name;
  Change change;
  UndoRect bounds;  // the rectangle Undo and Redo report
};

// Changes whose bounds catch off-by-one spans: corners, one channel, whole rows, a
// diagonal whose bounding box is mostly unchanged.
std::vector<Shape> Shapes() {
  return {
      {"bottom-left pixel", [](Painting& p) { p.Set(0, 0, 1, 2, 3); }, {0, 0, 1, 1}},
      {"top-right pixel", [](Painting& p) { p.Set(p.w - 1, p.h - 1, 9, 9, 9); }, {39, 29, 1, 1}},
      {"blue byte only", [](Painting& p) { p.at(12, 7)[2] ^= 0x80; }, {12, 7, 1, 1}},
      {"red of one, blue of the next", [](Painting& p) { p.at(5, 3)[0] ^= 1, p.at(6, 3)[2] ^= 1; }, {5, 3, 2, 1}},
      {"a block", [](Painting& p) { p.Fill({10, 4, 7, 5}, 200); }, {10, 4, 7, 5}},
      {"the whole picture", [](Painting& p) { p.Fill({0, 0, p.w, p.h}, 31); }, {0, 0, 40, 30}},
      {"a diagonal", [](Painting& p) { for (int i = 0; i < 25; ++i) p.Set(i + 3, i + 2, 0, 0, 0); }, {3, 2, 25, 25}},
  };
}

TEST(UndoHistory, UndoAndRedoRestoreEveryShapeExactly) {
  for (const Shape& shape : Shapes()) {
    UndoHistory history;
    Painting p(40, 30);
    const Bytes original = p.bytes;
    ASSERT_EQ(Apply(history, p, shape.change), UndoHistory::Result::kRecorded) << shape.name;
    const Bytes changed = p.bytes;
    ASSERT_NE(changed, original) << shape.name;
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(history.Undo(p.bytes.data(), p.w, p.h), shape.bounds) << shape.name;
      EXPECT_EQ(p.bytes, original) << shape.name << ": undo, round " << round;
      EXPECT_FALSE(history.CanUndo());
      EXPECT_TRUE(history.CanRedo());
      EXPECT_EQ(history.Redo(p.bytes.data(), p.w, p.h), shape.bounds) << shape.name;
      EXPECT_EQ(p.bytes, changed) << shape.name << ": redo, round " << round;
      EXPECT_TRUE(history.CanUndo());
      EXPECT_FALSE(history.CanRedo());
    }
  }
}

TEST(UndoHistory, StepsUndoInReverseOrderAndRedoForward) {
  UndoHistory history;
  Painting p(40, 30);
  std::vector<Bytes> states = {p.bytes};
  for (const Shape& shape : Shapes()) {  // overlapping changes, each on the one before
    ASSERT_EQ(Apply(history, p, shape.change), UndoHistory::Result::kRecorded) << shape.name;
    states.push_back(p.bytes);
  }
  const size_t n = states.size() - 1;
  EXPECT_EQ(history.UndoCount(), n);
  for (size_t i = n; i-- > 0;) {
    EXPECT_FALSE(history.Undo(p.bytes.data(), p.w, p.h).Empty());
    EXPECT_EQ(p.bytes, states[i]) << "after undoing to state " << i;
  }
  EXPECT_TRUE(history.Undo(p.bytes.data(), p.w, p.h).Empty()) << "nothing left to undo";
  EXPECT_EQ(p.bytes, states[0]);
  for (size_t i = 1; i <= n; ++i) {
    EXPECT_FALSE(history.Redo(p.bytes.data(), p.w, p.h).Empty());
    EXPECT_EQ(p.bytes, states[i]) << "after redoing to state " << i;
  }
  EXPECT_TRUE(history.Redo(p.bytes.data(), p.w, p.h).Empty()) << "nothing left to redo";
  EXPECT_EQ(p.bytes, states[n]);
}

TEST(UndoHistory, ANewStepDropsTheUndoneSteps) {
  UndoHistory history;
  Painting p(40, 30);
  Apply(history, p, [](Painting& q) { q.Fill({0, 0, 5, 5}, 10); });
  const Bytes afterFirst = p.bytes;
  Apply(history, p, [](Painting& q) { q.Fill({20, 20, 5, 5}, 20); });
  history.Undo(p.bytes.data(), p.w, p.h);
  ASSERT_TRUE(history.CanRedo());

  // A change that changes nothing is no step and keeps the redo tail.
  EXPECT_EQ(Apply(history, p, [](Painting&) {}), UndoHistory::Result::kNoChange);
  EXPECT_TRUE(history.CanRedo());

  Apply(history, p, [](Painting& q) { q.Fill({30, 2, 3, 3}, 30); });
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.UndoCount(), 2u);
  EXPECT_TRUE(history.Redo(p.bytes.data(), p.w, p.h).Empty());
  history.Undo(p.bytes.data(), p.w, p.h);
  EXPECT_EQ(p.bytes, afterFirst) << "the dropped step must not come back";
}

TEST(UndoHistory, TheStepBoundDropsTheOldestSteps) {
  UndoHistory history(3);
  Painting p(40, 30);
  std::vector<Bytes> states = {p.bytes};
  for (int i = 0; i < 5; ++i) {
    Apply(history, p, [i](Painting& q) { q.Fill({i * 5, i, 4, 4}, static_cast<uint8_t>(40 * i)); });
    states.push_back(p.bytes);
  }
  EXPECT_EQ(history.UndoCount(), 3u);
  for (int i = 0; i < 3; ++i) history.Undo(p.bytes.data(), p.w, p.h);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(p.bytes, states[2]) << "the three newest steps undone, the two oldest kept";
}

TEST(UndoHistory, DefaultBoundsKeepTwentyStepsAndAtMostAGibibyte) {
  UndoHistory history;
  EXPECT_GE(history.StepBound(), 20u);
  EXPECT_LE(history.ByteBound(), size_t{1} << 30);
  EXPECT_GT(history.ByteBound(), size_t{16} << 20) << "a machine with less than 64 MB?";
  Painting p(40, 30);
  for (int i = 0; i < 25; ++i) Apply(history, p, [i](Painting& q) { q.Set(i, 0, 0, 0, static_cast<uint8_t>(i)); });
  EXPECT_EQ(history.UndoCount(), 25u);
}

// A step of a 10 x 10 block holds its 300 bytes and some bookkeeping: a bound of two
// and a half such steps keeps two.
TEST(UndoHistory, TheByteBoundDropsTheOldestStepsAndNeverIsExceeded) {
  Painting p(40, 30);
  UndoHistory probe;
  Apply(probe, p, [](Painting& q) { q.Fill({0, 0, 10, 10}, 1); });
  const size_t stepBytes = probe.HeldBytes();
  ASSERT_GE(stepBytes, 300u);
  ASSERT_LT(stepBytes, 1000u) << "a 10 x 10 change should cost about its 300 bytes";

  UndoHistory history(100, stepBytes * 5 / 2);
  std::vector<Bytes> states = {p.bytes};
  for (int i = 0; i < 4; ++i) {
    Apply(history, p, [i](Painting& q) { q.Fill({i * 10, 10, 10, 10}, static_cast<uint8_t>(50 + i)); });
    states.push_back(p.bytes);
    EXPECT_LE(history.HeldBytes(), history.ByteBound());
  }
  EXPECT_EQ(history.UndoCount(), 2u);
  while (history.CanUndo()) history.Undo(p.bytes.data(), p.w, p.h);
  EXPECT_EQ(p.bytes, states[2]);
}

TEST(UndoHistory, AStepLargerThanTheByteBoundClearsTheHistory) {
  Painting p(40, 30);
  UndoHistory history(100, 2000);
  Apply(history, p, [](Painting& q) { q.Fill({0, 0, 4, 4}, 1); });
  Apply(history, p, [](Painting& q) { q.Fill({8, 0, 4, 4}, 2); });
  history.Undo(p.bytes.data(), p.w, p.h);
  ASSERT_TRUE(history.CanUndo() && history.CanRedo());
  const Bytes before = p.bytes;
  EXPECT_EQ(Apply(history, p, [](Painting& q) { q.Fill({0, 0, q.w, q.h}, 3); }), UndoHistory::Result::kTooLarge);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.HeldBytes(), 0u);
  EXPECT_NE(p.bytes, before);
  EXPECT_TRUE(history.Undo(p.bytes.data(), p.w, p.h).Empty());

  // Later steps are kept again.
  EXPECT_EQ(Apply(history, p, [](Painting& q) { q.Fill({0, 0, 2, 2}, 4); }), UndoHistory::Result::kRecorded);
  EXPECT_TRUE(history.CanUndo());
}

// A diagonal stroke across the picture spans its whole bounding box; the history must
// keep the changed pixels of each row, not the box.
TEST(UndoHistory, AThinStrokeCostsItsPixelsNotItsBoundingBox) {
  Painting p(400, 300);
  UndoHistory history;
  Apply(history, p, [](Painting& q) {
    for (int i = 0; i < 300; ++i) q.Set(i + 50, i, 0, 0, 0);
  });
  EXPECT_LT(history.HeldBytes(), 300u * 3 * 10) << "held " << history.HeldBytes() << " bytes";
}

TEST(UndoHistory, ClearForgetsEverything) {
  UndoHistory history;
  Painting p(40, 30);
  Apply(history, p, [](Painting& q) { q.Fill({0, 0, 4, 4}, 1); });
  Apply(history, p, [](Painting& q) { q.Fill({8, 0, 4, 4}, 2); });
  history.Undo(p.bytes.data(), p.w, p.h);
  history.BeginStep(p.bytes.data(), p.w, p.h);
  history.Clear();
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  EXPECT_FALSE(history.StepOpen());
  EXPECT_EQ(history.HeldBytes(), 0u);
  const Bytes kept = p.bytes;
  EXPECT_TRUE(history.Undo(p.bytes.data(), p.w, p.h).Empty());
  EXPECT_TRUE(history.Redo(p.bytes.data(), p.w, p.h).Empty());
  EXPECT_EQ(p.bytes, kept);
}

// A picture of another size (loaded without clearing) must never be written into.
TEST(UndoHistory, APaintingOfAnotherSizeIsLeftAlone) {
  UndoHistory history;
  Painting p(40, 30);
  Apply(history, p, [](Painting& q) { q.Fill({30, 20, 10, 10}, 1); });
  Painting other(30, 40);
  const Bytes untouched = other.bytes;
  EXPECT_TRUE(history.Undo(other.bytes.data(), other.w, other.h).Empty());
  EXPECT_EQ(other.bytes, untouched);
  EXPECT_TRUE(history.CanUndo()) << "the step stays for the painting it belongs to";
  EXPECT_FALSE(history.Undo(p.bytes.data(), p.w, p.h).Empty());
}

TEST(UndoHistory, AnAreaLimitsTheComparison) {
  const struct {
    const char* what;
    UndoRect area;
    UndoRect bounds;
  } cases[] = {
      {"area around the change", {5, 5, 20, 20}, {10, 10, 4, 4}},
      {"area reaching past the picture", {-100, -100, 1000, 1000}, {10, 10, 4, 4}},
      {"area cutting the change", {12, 0, 40, 12}, {12, 10, 2, 2}},
      {"area beside the change", {0, 0, 5, 5}, {}},
      {"empty area", {10, 10, 0, 4}, {}},
  };
  for (const auto& c : cases) {
    UndoHistory history;
    Painting p(40, 30);
    const Bytes before = p.bytes;
    p.Fill({10, 10, 4, 4}, 99);
    const auto result = history.Record(before.data(), p.bytes.data(), p.w, p.h, &c.area);
    EXPECT_EQ(result, c.bounds.Empty() ? UndoHistory::Result::kNoChange : UndoHistory::Result::kRecorded) << c.what;
    EXPECT_EQ(history.Undo(p.bytes.data(), p.w, p.h), c.bounds) << c.what;
  }
}

TEST(UndoHistory, BeginAndEndStepRecordWhatChangedInBetween) {
  UndoHistory history;
  Painting p(40, 30);
  const Bytes original = p.bytes;
  history.BeginStep(p.bytes.data(), p.w, p.h);
  EXPECT_TRUE(history.StepOpen());
  p.Fill({3, 4, 5, 6}, 77);
  const Bytes changed = p.bytes;
  EXPECT_EQ(history.EndStep(p.bytes.data(), p.w, p.h), UndoHistory::Result::kRecorded);
  EXPECT_FALSE(history.StepOpen());
  EXPECT_EQ(history.Undo(p.bytes.data(), p.w, p.h), (UndoRect{3, 4, 5, 6}));
  EXPECT_EQ(p.bytes, original);
  history.Redo(p.bytes.data(), p.w, p.h);
  EXPECT_EQ(p.bytes, changed);

  // Without a BeginStep, of another size, or cancelled: nothing is recorded.
  EXPECT_EQ(history.EndStep(p.bytes.data(), p.w, p.h), UndoHistory::Result::kNoChange);
  history.BeginStep(p.bytes.data(), p.w, p.h);
  Painting other(30, 40);
  EXPECT_EQ(history.EndStep(other.bytes.data(), other.w, other.h), UndoHistory::Result::kNoChange);
  history.BeginStep(p.bytes.data(), p.w, p.h);
  history.CancelStep();
  p.Fill({0, 0, 2, 2}, 5);
  EXPECT_EQ(history.EndStep(p.bytes.data(), p.w, p.h), UndoHistory::Result::kNoChange);
  EXPECT_EQ(history.UndoCount(), 1u);
}

// A long mixed sequence of steps, undos and redos against a model that keeps every
// painting whole; small bounds make the history drop steps along the way. Large
// paintings take packed steps: flat fills pack small, noise does not pack at all, and a
// swap can then hold more than before (the history drops the farthest steps for it).
TEST(UndoHistory, FollowsAModelThroughAMixedSequence) {
  const struct {
    const char* what;
    int w, h;
    size_t stepBound, byteBound;
    int largest;  // of a change's sides
  } cases[] = {
      {"small steps in place", 40, 30, 6, 4000, 12},
      {"packed and unpacked steps", 160, 120, 8, 120000, 160},
      {"a bound of about one noisy step", 160, 120, 50, 60000, 160},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UndoHistory history(c.stepBound, c.byteBound);
    Painting p(c.w, c.h);
    std::vector<Bytes> model = {p.bytes};  // model[cursor] is the current painting
    size_t cursor = 0;
    uint32_t state = 12345;
    auto next = [&state](uint32_t n) {
      state = state * 1103515245u + 12345u;
      return (state >> 16) % n;
    };
    for (int i = 0; i < 400; ++i) {
      const uint32_t action = next(10);
      if (action < 5) {
        const int w = 1 + next(c.largest), h = 1 + next(c.largest);
        const UndoRect r{static_cast<int>(next(std::max(c.w - w, 0) + 1)), static_cast<int>(next(std::max(c.h - h, 0) + 1)),
                         std::min(w, c.w), std::min(h, c.h)};
        const bool noisy = next(3) == 0;
        const uint8_t v = static_cast<uint8_t>(next(256));
        const UndoHistory::Result result =
            Apply(history, p, [&](Painting& q) { noisy ? q.Noise(r, v) : q.Fill(r, v); });
        if (result == UndoHistory::Result::kRecorded) {
          model.resize(cursor + 1);
          model.push_back(p.bytes);
          ++cursor;
        } else if (result == UndoHistory::Result::kTooLarge) {
          model = {p.bytes};
          cursor = 0;
        }
      } else if (action < 8) {
        const bool did = !history.Undo(p.bytes.data(), p.w, p.h).Empty();
        EXPECT_EQ(did, cursor > 0) << "action " << i;
        if (did) --cursor;
      } else {
        const bool did = !history.Redo(p.bytes.data(), p.w, p.h).Empty();
        EXPECT_EQ(did, cursor + 1 < model.size()) << "action " << i;
        if (did) ++cursor;
      }
      ASSERT_EQ(p.bytes, model[cursor]) << "action " << i;
      // The model keeps what the history can still reach: it drops only from the ends.
      ASSERT_LE(history.UndoCount(), cursor) << "action " << i;
      model.erase(model.begin(), model.begin() + static_cast<long>(cursor - history.UndoCount()));
      cursor = history.UndoCount();
      ASSERT_LE(cursor + history.RedoCount() + 1, model.size()) << "action " << i;
      model.resize(cursor + history.RedoCount() + 1);
      ASSERT_LE(history.HeldBytes(), history.ByteBound());
    }
    EXPECT_GT(model.size(), 2u) << "the bounds left almost nothing to undo";
  }
}

// A whole-picture change of flat paint holds far fewer bytes than it changed, the bound
// counts what is held, and undo and redo through packed steps restore every byte.
TEST(UndoHistory, LargeStepsArePackedAndTheBoundCountsPackedBytes) {
  Painting p(200, 150);
  const size_t raw = p.bytes.size();  // 90000
  UndoHistory history(100, raw / 2);  // not even one step as it is
  std::vector<Bytes> states = {p.bytes};
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(Apply(history, p, [i](Painting& q) { q.Fill({0, 0, q.w, q.h}, static_cast<uint8_t>(10 * i)); }),
              UndoHistory::Result::kRecorded) << i;
    states.push_back(p.bytes);
  }
  EXPECT_EQ(history.UndoCount(), 6u);
  EXPECT_LT(history.HeldBytes(), raw / 2) << "six whole-picture steps within half of one";
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 6; i-- > 0;) {
      ASSERT_FALSE(history.Undo(p.bytes.data(), p.w, p.h).Empty());
      ASSERT_EQ(p.bytes, states[i]) << "undo to " << i << ", round " << round;
      ASSERT_LE(history.HeldBytes(), history.ByteBound());
    }
    for (size_t i = 1; i <= 6; ++i) {
      ASSERT_FALSE(history.Redo(p.bytes.data(), p.w, p.h).Empty());
      ASSERT_EQ(p.bytes, states[i]) << "redo to " << i << ", round " << round;
    }
  }
}

// Noise does not pack: a step holding it keeps the bytes as they are, no more, and one
// larger than the bound is refused and clears the history as before.
TEST(UndoHistory, IncompressibleStepsHoldTheirBytesAsTheyAre) {
  Painting p(200, 150);
  const size_t raw = p.bytes.size();
  p.Noise({0, 0, p.w, p.h}, 1);
  UndoHistory roomy;
  ASSERT_EQ(Apply(roomy, p, [](Painting& q) { q.Fill({0, 0, q.w, q.h}, 7); }), UndoHistory::Result::kRecorded);
  EXPECT_GE(roomy.HeldBytes(), raw);
  EXPECT_LT(roomy.HeldBytes(), raw + raw / 20) << "bookkeeping only";
  roomy.Undo(p.bytes.data(), p.w, p.h);
  const Bytes noisy = p.bytes;

  UndoHistory tight(100, raw * 3 / 4);
  ASSERT_EQ(Apply(tight, p, [](Painting& q) { q.Fill({0, 0, 20, 20}, 9); }), UndoHistory::Result::kRecorded);
  EXPECT_EQ(Apply(tight, p, [](Painting& q) { q.Fill({0, 0, q.w, q.h}, 8); }), UndoHistory::Result::kTooLarge);
  EXPECT_FALSE(tight.CanUndo());
  EXPECT_EQ(tight.HeldBytes(), 0u);
  EXPECT_NE(p.bytes, noisy);
}

// Undoing a step whose earlier state packed small makes it hold the later state: where
// that is noise the history grows, dropping the oldest step, and where the noise alone is
// beyond the bound the step can no longer be redone. Either way the undo is exact.
TEST(UndoHistory, ASwapThatHoldsMoreDropsTheFarthestSteps) {
  Painting p(200, 150);
  const size_t raw = p.bytes.size();
  p.Fill({0, 0, p.w, p.h}, 50);
  p.Noise({0, 0, 100, 100}, 3);  // a third of the picture

  UndoHistory history(100, raw + raw / 4);
  ASSERT_EQ(Apply(history, p, [](Painting& q) { q.Fill({0, 0, q.w, q.h}, 60); }), UndoHistory::Result::kRecorded);
  const Bytes flat = p.bytes;
  ASSERT_EQ(Apply(history, p, [](Painting& q) { q.Noise({0, 0, q.w, q.h}, 4); }), UndoHistory::Result::kRecorded);
  const Bytes noisy = p.bytes;
  ASSERT_EQ(history.UndoCount(), 2u);
  ASSERT_FALSE(history.Undo(p.bytes.data(), p.w, p.h).Empty());
  EXPECT_EQ(p.bytes, flat);
  EXPECT_LE(history.HeldBytes(), history.ByteBound());
  EXPECT_FALSE(history.CanUndo()) << "the oldest step made room for the noise";
  ASSERT_FALSE(history.Redo(p.bytes.data(), p.w, p.h).Empty());
  EXPECT_EQ(p.bytes, noisy);
  history.Undo(p.bytes.data(), p.w, p.h);
  EXPECT_EQ(p.bytes, flat);

  UndoHistory small(100, raw / 2);
  ASSERT_EQ(Apply(small, p, [](Painting& q) { q.Noise({0, 0, q.w, q.h}, 5); }), UndoHistory::Result::kRecorded);
  ASSERT_FALSE(small.Undo(p.bytes.data(), p.w, p.h).Empty());
  EXPECT_EQ(p.bytes, flat);
  EXPECT_FALSE(small.CanRedo()) << "the noise alone is beyond the bound";
  EXPECT_LE(small.HeldBytes(), small.ByteBound());
}

}  // namespace

namespace {

// Heights that come, change and go beside the colour, with the note that goes with them,
// in steps swapped in place and in packed ones.
TEST(UndoHistory, HeightsAndTheirNoteComeChangeAndGoWithTheirSteps) {
  for (const int side : {8, 160}) {
    Painting p(side, side);
    const size_t pixels = static_cast<size_t>(side) * side;
    std::vector<uint16_t> heights;  // empty: none
    UndoNote note = {1};
    struct State {
      Bytes colour;
      std::vector<uint16_t> heights;
      UndoNote note;
    };
    std::vector<State> states = {{p.bytes, heights, note}};
    UndoHistory history;
    auto view = [&] { return UndoState{p.bytes.data(), heights.empty() ? nullptr : heights.data(), note}; };
    // Heights come with paint on a block, change where the colour does not, then go.
    const std::function<void()> changes[] = {
        [&] {
          p.Fill({1, 1, side / 2, side / 2}, 90);
          heights.assign(pixels, 0);
          for (size_t i = 0; i < pixels; i += 3) heights[i] = static_cast<uint16_t>(i * 40503u);
          note = {2, 2};
        },
        [&] { std::fill(heights.begin() + pixels / 2, heights.end(), 0x1234); },
        [&] { heights.clear(); },
    };
    for (const auto& change : changes) {
      const UndoState before = view();
      const Bytes colour = p.bytes;
      const std::vector<uint16_t> had = heights;
      change();
      UndoState was = before;
      was.colour = colour.data();
      was.heights = had.empty() ? nullptr : had.data();
      ASSERT_EQ(history.Record(was, view(), side, side), UndoHistory::Result::kRecorded) << side;
      states.push_back({p.bytes, heights, note});
    }
    // As the painter does it: a flat field to swap heights into, dropped when none come back.
    auto step = [&](bool back) {
      const UndoHistory::Heights h = back ? history.UndoHeights() : history.RedoHeights();
      if (h.needed && heights.empty()) {
        EXPECT_TRUE((back ? history.Undo(p.bytes.data(), side, side) : history.Redo(p.bytes.data(), side, side)).Empty())
            << "heights are needed";
        heights.assign(pixels, 0);
      }
      const UndoTarget target{p.bytes.data(), heights.empty() ? nullptr : heights.data(), &note};
      ASSERT_FALSE((back ? history.Undo(target, side, side) : history.Redo(target, side, side)).Empty());
      if (!h.given) heights.clear();
    };
    for (size_t k = states.size() - 1; k > 0; --k) {
      ASSERT_NO_FATAL_FAILURE(step(true));
      EXPECT_EQ(p.bytes, states[k - 1].colour) << side << " undo to " << k - 1;
      EXPECT_EQ(heights, states[k - 1].heights) << side << " undo to " << k - 1;
      EXPECT_EQ(note, states[k - 1].note) << side << " undo to " << k - 1;
    }
    for (size_t k = 1; k < states.size(); ++k) {
      ASSERT_NO_FATAL_FAILURE(step(false));
      EXPECT_EQ(p.bytes, states[k].colour) << side << " redo to " << k;
      EXPECT_EQ(heights, states[k].heights) << side << " redo to " << k;
      EXPECT_EQ(note, states[k].note) << side << " redo to " << k;
    }
  }
}

}  // namespace
