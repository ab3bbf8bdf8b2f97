#include "document/UndoHistory.h"

#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {
constexpr size_t kGiB = size_t{1} << 30;
// Smaller steps (a mouse stroke) swap in place: packing would gain little and cost time.
constexpr size_t kPackFrom = 16 << 10;
// The fastest level: a 12-megapixel step packs in about the time copying it took, and
// paintings still shrink from a quarter (jittered strokes) to many times (flat areas).
constexpr int kPackLevel = 1;
// The pieces a packed step grows by, so it never holds a half-copied buffer.
constexpr size_t kPieceBytes = 1 << 20;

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

struct UndoHistory::Codec {
  ZSTD_CCtx* pack = ZSTD_createCCtx();
  ZSTD_DCtx* unpack = ZSTD_createDCtx();
  Codec() {
    if (!pack || !unpack) {
      ZSTD_freeCCtx(pack), ZSTD_freeDCtx(unpack);
      throw std::bad_alloc();
    }
  }
  ~Codec() {
    ZSTD_freeCCtx(pack);
    ZSTD_freeDCtx(unpack);
  }
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;
};

UndoHistory::UndoHistory(size_t stepBound, size_t byteBound)
    : stepBound_(std::max<size_t>(stepBound, 1)), byteBound_(byteBound) {}

UndoHistory::~UndoHistory() = default;

size_t UndoHistory::CostOf(const Step& step) const {
  size_t held = step.bytes.size();
  for (const std::vector<uint8_t>& piece : step.packed) held += piece.size();
  return sizeof(Step) + step.spans.size() * sizeof(Span) + step.packed.size() * sizeof(step.packed[0]) + held;
}

bool UndoHistory::Pack(const std::vector<Span>& spans, const uint8_t* painting, int w, size_t limit, Packed& out) {
  out.clear();
  if (!codec_) codec_ = std::make_unique<Codec>();
  ZSTD_CCtx* z = codec_->pack;
  ZSTD_CCtx_reset(z, ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setParameter(z, ZSTD_c_compressionLevel, kPackLevel);
  ZSTD_CCtx_setParameter(z, ZSTD_c_checksumFlag, 0);
  const size_t stride = static_cast<size_t>(w) * 3;
  size_t total = 0;
  std::vector<uint8_t> piece(kPieceBytes);
  ZSTD_outBuffer o{piece.data(), piece.size(), 0};
  // Moves a full piece (or, at the end, what there is) into `out`.
  auto keep = [&](bool last) {
    piece.resize(o.pos);
    if (last) piece.shrink_to_fit();
    total += piece.size();
    out.push_back(std::move(piece));
    if (!last) {
      piece.assign(kPieceBytes, 0);
      o = ZSTD_outBuffer{piece.data(), piece.size(), 0};
    }
  };
  for (size_t i = 0; i <= spans.size(); ++i) {
    const bool end = i == spans.size();
    ZSTD_inBuffer in{nullptr, 0, 0};
    if (!end) in = {painting + spans[i].y * stride + static_cast<size_t>(spans[i].x0) * 3,
                    static_cast<size_t>(spans[i].x1 - spans[i].x0) * 3, 0};
    for (;;) {
      const size_t left = ZSTD_compressStream2(z, &o, &in, end ? ZSTD_e_end : ZSTD_e_continue);
      if (ZSTD_isError(left)) throw std::bad_alloc();  // zstd fails only for want of memory
      if (total + o.pos > limit) {
        out.clear();
        return false;
      }
      if (o.pos == o.size) keep(false);
      if (end ? left == 0 : in.pos == in.size) break;
    }
  }
  keep(true);
  return true;
}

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

  // Whatever follows, the steps undone go (this step replaces them, or a step too large
  // clears everything), and so does the oldest beyond the step bound: before the new
  // step takes memory.
  DropRedoTail();
  while (!steps_.empty() && steps_.size() + 1 > stepBound_) DropOldest();

  // The bytes as they are, or packed where that is smaller; a step that cannot fit the
  // bound either way is refused before it takes any memory it need not.
  Step step;
  step.spans = std::move(spans);
  const size_t bookkeeping = sizeof(Step) + step.spans.size() * sizeof(Span);
  try {
    bool packed = false;
    if (pixelBytes >= kPackFrom && bookkeeping < byteBound_) {
      // Packed, it must be smaller than the bytes themselves, and fit the bound.
      const size_t limit = std::min(pixelBytes - 1, byteBound_ - bookkeeping);
      packed = Pack(step.spans, before, w, limit, step.packed);
    }
    if (!packed) {
      if (bookkeeping + pixelBytes > byteBound_) {
        ForgetSteps();
        return Result::kTooLarge;
      }
      while (!steps_.empty() && heldBytes_ + bookkeeping + pixelBytes > byteBound_) DropOldest();
      step.bytes.reserve(pixelBytes);
      for (const Span& s : step.spans) {
        const uint8_t* from = before + s.y * stride + static_cast<size_t>(s.x0) * 3;
        step.bytes.insert(step.bytes.end(), from, from + static_cast<size_t>(s.x1 - s.x0) * 3);
      }
    }
  } catch (const std::bad_alloc&) {
    ForgetSteps();  // the change cannot be undone, so neither can anything before it
    return Result::kTooLarge;
  }
  step.w = w;
  step.h = h;
  step.pixelBytes = pixelBytes;
  step.bounds = {minX, minY, maxX - minX, maxY - minY};
  step.cost = CostOf(step);
  if (step.cost > byteBound_) {
    ForgetSteps();
    return Result::kTooLarge;
  }
  while (!steps_.empty() && heldBytes_ + step.cost > byteBound_) DropOldest();
  heldBytes_ += step.cost;
  steps_.push_back(std::move(step));
  undoCount_ = steps_.size();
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

UndoRect UndoHistory::Swap(Step& step, uint8_t* painting, int w, int h, bool* kept) {
  if (!painting || step.w != w || step.h != h) return {};
  *kept = true;
  const size_t stride = static_cast<size_t>(w) * 3;
  if (step.packed.empty()) {
    uint8_t* held = step.bytes.data();
    for (const Span& s : step.spans) {
      const size_t n = static_cast<size_t>(s.x1 - s.x0) * 3;
      std::swap_ranges(held, held + n, painting + s.y * stride + static_cast<size_t>(s.x0) * 3);
      held += n;
    }
    return step.bounds;
  }

  // First the painting's bytes packed, or as they are where packing does not make them
  // smaller (which may fail for want of memory, with nothing changed yet); then the held
  // bytes unpacked into the painting.
  Packed now;
  std::vector<uint8_t> raw;
  const size_t bookkeeping = sizeof(Step) + step.spans.size() * sizeof(Span);
  try {
    const size_t room = bookkeeping < byteBound_ ? byteBound_ - bookkeeping : 0;
    if (!Pack(step.spans, painting, w, std::min(step.pixelBytes - 1, room), now)) {
      if (step.pixelBytes <= room) {
        raw.reserve(step.pixelBytes);
        for (const Span& s : step.spans) {
          const uint8_t* from = painting + s.y * stride + static_cast<size_t>(s.x0) * 3;
          raw.insert(raw.end(), from, from + static_cast<size_t>(s.x1 - s.x0) * 3);
        }
      } else {
        *kept = false;  // the other state alone is beyond the bound
      }
    }
  } catch (const std::bad_alloc&) {
    return {};
  }
  ZSTD_DCtx* z = codec_->unpack;
  ZSTD_DCtx_reset(z, ZSTD_reset_session_only);
  size_t piece = 0;
  ZSTD_inBuffer in{step.packed[0].data(), step.packed[0].size(), 0};
  for (const Span& s : step.spans) {
    ZSTD_outBuffer o{painting + s.y * stride + static_cast<size_t>(s.x0) * 3, static_cast<size_t>(s.x1 - s.x0) * 3, 0};
    while (o.pos < o.size) {
      if (in.pos == in.size && piece + 1 < step.packed.size()) {
        ++piece;
        in = {step.packed[piece].data(), step.packed[piece].size(), 0};
      }
      const size_t before = o.pos;
      const size_t result = ZSTD_decompressStream(z, &o, &in);
      // Bytes it packed itself cannot be damaged; should they be, stop rather than loop.
      if (ZSTD_isError(result) || (o.pos == before && in.pos == in.size && piece + 1 == step.packed.size())) break;
    }
  }
  heldBytes_ -= step.cost;
  step.packed = std::move(now);
  step.bytes = std::move(raw);
  step.cost = CostOf(step);
  heldBytes_ += step.cost;
  return step.bounds;
}

UndoRect UndoHistory::Undo(uint8_t* painting, int w, int h) {
  if (!CanUndo()) return {};
  const size_t k = undoCount_ - 1;
  bool kept = true;
  const UndoRect changed = Swap(steps_[k], painting, w, h, &kept);
  if (changed.Empty()) return changed;
  undoCount_ = k;
  if (!kept) {
    DropRedoTail();  // the step cannot be redone, nor anything after it
  } else {
    KeepWithinBound(k);
  }
  return changed;
}

UndoRect UndoHistory::Redo(uint8_t* painting, int w, int h) {
  if (!CanRedo()) return {};
  const size_t k = undoCount_;
  bool kept = true;
  const UndoRect changed = Swap(steps_[k], painting, w, h, &kept);
  if (changed.Empty()) return changed;
  undoCount_ = k + 1;
  if (!kept) {
    while (undoCount_ > 0) DropOldest();  // the step cannot be undone, nor anything before it
  } else {
    KeepWithinBound(k);
  }
  return changed;
}

void UndoHistory::KeepWithinBound(size_t current) {
  // A swap can pack to more than it held: drop the oldest steps, then the farthest redo.
  while (heldBytes_ > byteBound_ && steps_.size() > 1) {
    if (current > 0) {
      DropOldest();
      --current;
    } else {
      heldBytes_ -= steps_.back().cost;
      steps_.pop_back();
    }
  }
}

void UndoHistory::DropOldest() {
  heldBytes_ -= steps_.front().cost;
  steps_.pop_front();
  if (undoCount_ > 0) --undoCount_;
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
