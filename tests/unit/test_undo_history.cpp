#include <gtest/gtest.h>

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
// painting whole; small bounds make the history drop steps along the way.
TEST(UndoHistory, FollowsAModelThroughAMixedSequence) {
  UndoHistory history(6, 4000);
  Painting p(40, 30);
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
      const int w = 1 + next(12), h = 1 + next(8);
      const UndoRect r{static_cast<int>(next(40 - w + 1)), static_cast<int>(next(30 - h + 1)), w, h};
      if (Apply(history, p, [&](Painting& q) { q.Fill(r, static_cast<uint8_t>(next(256))); }) ==
          UndoHistory::Result::kRecorded) {
        model.resize(cursor + 1);
        model.push_back(p.bytes);
        ++cursor;
        // The model keeps what the history can still reach.
        const size_t reachable = history.UndoCount();
        model.erase(model.begin(), model.end() - static_cast<long>(reachable) - 1);
        cursor = model.size() - 1;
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
    ASSERT_EQ(history.UndoCount(), cursor) << "action " << i;
    ASSERT_EQ(history.RedoCount(), model.size() - 1 - cursor) << "action " << i;
    ASSERT_LE(history.HeldBytes(), history.ByteBound());
  }
}

}  // namespace
