#include "document/UndoHistory.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr size_t kGiB = size_t{1} << 30;

// The area clipped to the picture; the whole picture without one.
UndoRect ClipArea(const UndoRect* area, int w, int h) {
  if (!area) return {0, 0, w, h};
  // In 64 bits so that huge rectangles cannot overflow while being clipped.
  const long long x0 = std::max<long long>(area->x, 0), y0 = std::max<long long>(area->y, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(area->x) + area->w, w);
  const long long y1 = std::min<long long>(static_cast<long long>(area->y) + area->h, h);
  if (area->w <= 0 || area->h <= 0 || x1 <= x0 || y1 <= y0) return {};
  return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}
}  // namespace

size_t UndoHistory::DefaultByteBound() {
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return kGiB;
  const unsigned long long quarter = static_cast<unsigned long long>(pages) * pageSize / 4;
  return quarter < kGiB ? static_cast<size_t>(quarter) : kGiB;
}

UndoHistory::UndoHistory(size_t stepBound, size_t byteBound)
    : stepBound_(std::max<size_t>(stepBound, 1)), byteBound_(byteBound) {}

UndoHistory::Result UndoHistory::Record(const uint8_t* before, const uint8_t* after, int w, int h,
                                        const UndoRect* area) {
  if (!before || !after || w <= 0 || h <= 0) return Result::kNoChange;
  const UndoRect r = ClipArea(area, w, h);
  if (r.Empty()) return Result::kNoChange;

  // First the spans and their cost, so a step too large is refused before any copy.
  std::vector<Span> spans;
  size_t pixelBytes = 0;
  int minX = w, maxX = 0, minY = h, maxY = 0;
  const size_t stride = static_cast<size_t>(w) * 3;
  for (int y = r.y; y < r.y + r.h; ++y) {
    const size_t first = y * stride + static_cast<size_t>(r.x) * 3;
    const size_t length = static_cast<size_t>(r.w) * 3;
    const uint8_t* b = before + first;
    const uint8_t* a = after + first;
    if (std::memcmp(b, a, length) == 0) continue;
    size_t lo = 0, hi = length;
    while (b[lo] == a[lo]) ++lo;
    while (b[hi - 1] == a[hi - 1]) --hi;
    const int x0 = r.x + static_cast<int>(lo / 3), x1 = r.x + static_cast<int>((hi - 1) / 3) + 1;
    spans.push_back({y, x0, x1});
    pixelBytes += static_cast<size_t>(x1 - x0) * 3;
    minX = std::min(minX, x0), maxX = std::max(maxX, x1);
    minY = std::min(minY, y), maxY = y + 1;
  }
  if (spans.empty()) return Result::kNoChange;

  const size_t cost = sizeof(Step) + spans.size() * sizeof(Span) + pixelBytes;
  if (cost > byteBound_) {
    ForgetSteps();
    return Result::kTooLarge;
  }
  DropRedoTail();
  while (!steps_.empty() && (steps_.size() + 1 > stepBound_ || heldBytes_ + cost > byteBound_)) {
    heldBytes_ -= steps_.front().cost;
    steps_.pop_front();
  }
  undoCount_ = steps_.size();

  Step step;
  try {
    step.bytes.reserve(pixelBytes);
  } catch (const std::bad_alloc&) {
    ForgetSteps();  // the change cannot be undone, so neither can anything before it
    return Result::kTooLarge;
  }
  for (const Span& s : spans) {
    const uint8_t* from = before + s.y * stride + static_cast<size_t>(s.x0) * 3;
    step.bytes.insert(step.bytes.end(), from, from + static_cast<size_t>(s.x1 - s.x0) * 3);
  }
  step.w = w;
  step.h = h;
  step.bounds = {minX, minY, maxX - minX, maxY - minY};
  step.spans = std::move(spans);
  step.cost = cost;
  steps_.push_back(std::move(step));
  undoCount_ = steps_.size();
  heldBytes_ += cost;
  return Result::kRecorded;
}

void UndoHistory::BeginStep(const uint8_t* painting, int w, int h) {
  CancelStep();
  if (!painting || w <= 0 || h <= 0) return;
  snapshot_.assign(painting, painting + static_cast<size_t>(w) * h * 3);
  snapshotW_ = w;
  snapshotH_ = h;
}

UndoHistory::Result UndoHistory::EndStep(const uint8_t* painting, int w, int h, const UndoRect* area) {
  if (snapshot_.empty() || w != snapshotW_ || h != snapshotH_) {
    CancelStep();
    return Result::kNoChange;
  }
  const std::vector<uint8_t> before = std::move(snapshot_);
  CancelStep();
  return Record(before.data(), painting, w, h, area);
}

void UndoHistory::CancelStep() {
  std::vector<uint8_t>().swap(snapshot_);
  snapshotW_ = snapshotH_ = 0;
}

UndoRect UndoHistory::Swap(Step& step, uint8_t* painting, int w, int h) {
  if (!painting || step.w != w || step.h != h) return {};
  const size_t stride = static_cast<size_t>(w) * 3;
  uint8_t* held = step.bytes.data();
  for (const Span& s : step.spans) {
    const size_t n = static_cast<size_t>(s.x1 - s.x0) * 3;
    std::swap_ranges(held, held + n, painting + s.y * stride + static_cast<size_t>(s.x0) * 3);
    held += n;
  }
  return step.bounds;
}

UndoRect UndoHistory::Undo(uint8_t* painting, int w, int h) {
  if (!CanUndo()) return {};
  const UndoRect changed = Swap(steps_[undoCount_ - 1], painting, w, h);
  if (!changed.Empty()) --undoCount_;
  return changed;
}

UndoRect UndoHistory::Redo(uint8_t* painting, int w, int h) {
  if (!CanRedo()) return {};
  const UndoRect changed = Swap(steps_[undoCount_], painting, w, h);
  if (!changed.Empty()) ++undoCount_;
  return changed;
}

void UndoHistory::DropRedoTail() {
  while (steps_.size() > undoCount_) {
    heldBytes_ -= steps_.back().cost;
    steps_.pop_back();
  }
}

void UndoHistory::ForgetSteps() {
  steps_.clear();
  undoCount_ = 0;
  heldBytes_ = 0;
}

void UndoHistory::Clear() {
  ForgetSteps();
  CancelStep();
}
