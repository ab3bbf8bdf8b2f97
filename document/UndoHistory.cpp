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
  size_t held = step.bytes.size() + step.note.size();
  for (const std::vector<uint8_t>& piece : step.packed) held += piece.size();
  return sizeof(Step) + step.spans.size() * sizeof(Span) + step.packed.size() * sizeof(step.packed[0]) + held;
}

uint8_t* UndoHistory::SpanBytes(const Step& step, size_t k, const Planes& planes, size_t* length) {
  const int plane = k < step.heightSpans ? 0 : 1;
  const Span& s = step.spans[k];
  const size_t pixelBytes = kPixelBytes[plane];
  *length = static_cast<size_t>(s.x1 - s.x0) * pixelBytes;
  if (!planes[plane]) return nullptr;  // absent heights: zeros
  return planes[plane] + (static_cast<size_t>(s.y) * step.w + s.x0) * pixelBytes;
}

bool UndoHistory::Pack(const Step& step, const Planes& planes, size_t limit, Packed& out) {
  out.clear();
  if (!codec_) codec_ = std::make_unique<Codec>();
  ZSTD_CCtx* z = codec_->pack;
  ZSTD_CCtx_reset(z, ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setParameter(z, ZSTD_c_compressionLevel, kPackLevel);
  ZSTD_CCtx_setParameter(z, ZSTD_c_checksumFlag, 0);
  const std::vector<uint8_t> zeros(planes[1] ? 0 : static_cast<size_t>(step.w) * kPixelBytes[1], 0);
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
  for (size_t i = 0; i <= step.spans.size(); ++i) {
    const bool end = i == step.spans.size();
    ZSTD_inBuffer in{nullptr, 0, 0};
    if (!end) {
      size_t length = 0;
      const uint8_t* from = SpanBytes(step, i, planes, &length);
      in = {from ? from : zeros.data(), length, 0};
    }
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

UndoHistory::Result UndoHistory::Record(const UndoState& before, const UndoState& after, int w, int h,
                                        const UndoRect* area) {
  if (!before.colour || !after.colour || w <= 0 || h <= 0) return Result::kNoChange;
  const UndoRect r = ClipArea(area, w, h);
  if (r.Empty()) return Result::kNoChange;
  const bool heights = before.heights || after.heights;

  // First the spans and their cost, so a step too large is refused before any copy.
  Step step;
  step.w = w;
  step.h = h;
  size_t pixelBytes = 0;
  int minX = w, maxX = 0, minY = h, maxY = 0;
  const Planes was = {const_cast<uint8_t*>(before.colour),
                      reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(before.heights))};
  const Planes is = {const_cast<uint8_t*>(after.colour),
                     reinterpret_cast<uint8_t*>(const_cast<uint16_t*>(after.heights))};
  const std::vector<uint8_t> zeros(heights ? static_cast<size_t>(w) * kPixelBytes[1] : 0, 0);
  for (int plane = 0; plane < (heights ? kPlanes : 1); ++plane) {
    if (plane == 1) step.heightSpans = step.spans.size();
    const size_t pixel = kPixelBytes[plane], stride = static_cast<size_t>(w) * pixel;
    const size_t length = static_cast<size_t>(r.w) * pixel;
    for (int y = r.y; y < r.y + r.h; ++y) {
      const size_t first = y * stride + static_cast<size_t>(r.x) * pixel;
      const uint8_t* b = was[plane] ? was[plane] + first : zeros.data();
      const uint8_t* a = is[plane] ? is[plane] + first : zeros.data();
      if (std::memcmp(b, a, length) == 0) continue;
      size_t lo = 0, hi = length;
      while (b[lo] == a[lo]) ++lo;
      while (b[hi - 1] == a[hi - 1]) --hi;
      const int x0 = r.x + static_cast<int>(lo / pixel), x1 = r.x + static_cast<int>((hi - 1) / pixel) + 1;
      step.spans.push_back({y, x0, x1});
      pixelBytes += static_cast<size_t>(x1 - x0) * pixel;
      minX = std::min(minX, x0), maxX = std::max(maxX, x1);
      minY = std::min(minY, y), maxY = std::max(maxY, y + 1);
    }
  }
  if (!heights) step.heightSpans = step.spans.size();
  step.otherHeights = before.heights != nullptr;
  step.theseHeights = after.heights != nullptr;
  // Heights come or go: the light changes everywhere.
  if (step.otherHeights != step.theseHeights) minX = 0, maxX = w, minY = 0, maxY = h;
  else if (step.spans.empty()) return Result::kNoChange;
  if (heights) step.note = before.note;

  // Whatever follows, the steps undone go (this step replaces them, or a step too large
  // clears everything), and so does the oldest beyond the step bound: before the new
  // step takes memory.
  DropRedoTail();
  while (!steps_.empty() && steps_.size() + 1 > stepBound_) DropOldest();

  // The bytes as they are, or packed where that is smaller; a step that cannot fit the
  // bound either way is refused before it takes any memory it need not.
  const size_t bookkeeping = sizeof(Step) + step.spans.size() * sizeof(Span) + step.note.size();
  try {
    bool packed = false;
    if (pixelBytes >= kPackFrom && bookkeeping < byteBound_) {
      // Packed, it must be smaller than the bytes themselves, and fit the bound.
      const size_t limit = std::min(pixelBytes - 1, byteBound_ - bookkeeping);
      packed = Pack(step, was, limit, step.packed);
    }
    if (!packed) {
      if (bookkeeping + pixelBytes > byteBound_) {
        ForgetSteps();
        return Result::kTooLarge;
      }
      while (!steps_.empty() && heldBytes_ + bookkeeping + pixelBytes > byteBound_) DropOldest();
      step.bytes.reserve(pixelBytes);
      for (size_t k = 0; k < step.spans.size(); ++k) {
        size_t length = 0;
        const uint8_t* from = SpanBytes(step, k, was, &length);
        if (from)
          step.bytes.insert(step.bytes.end(), from, from + length);
        else
          step.bytes.resize(step.bytes.size() + length, 0);
      }
    }
  } catch (const std::bad_alloc&) {
    ForgetSteps();  // the change cannot be undone, so neither can anything before it
    return Result::kTooLarge;
  }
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

void UndoHistory::BeginStep(const UndoState& painting, int w, int h) {
  CancelStep();
  if (!painting.colour || w <= 0 || h <= 0) return;
  const size_t pixels = static_cast<size_t>(w) * h;
  snapshot_.assign(painting.colour, painting.colour + pixels * 3);
  if (painting.heights) snapshotHeights_.assign(painting.heights, painting.heights + pixels);
  snapshotHasHeights_ = painting.heights != nullptr;
  snapshotNote_ = painting.note;
  snapshotW_ = w;
  snapshotH_ = h;
}

UndoHistory::Result UndoHistory::EndStep(const UndoState& painting, int w, int h, const UndoRect* area) {
  if (snapshot_.empty() || w != snapshotW_ || h != snapshotH_) {
    CancelStep();
    return Result::kNoChange;
  }
  const std::vector<uint8_t> colour = std::move(snapshot_);
  const std::vector<uint16_t> heights = std::move(snapshotHeights_);
  UndoState before{colour.data(), snapshotHasHeights_ ? heights.data() : nullptr, std::move(snapshotNote_)};
  CancelStep();
  return Record(before, painting, w, h, area);
}

void UndoHistory::CancelStep() {
  std::vector<uint8_t>().swap(snapshot_);
  std::vector<uint16_t>().swap(snapshotHeights_);
  snapshotHasHeights_ = false;
  snapshotNote_.clear();
  snapshotW_ = snapshotH_ = 0;
}

UndoRect UndoHistory::Swap(Step& step, const UndoTarget& painting, int w, int h, bool* kept) {
  if (!painting.colour || step.w != w || step.h != h) return {};
  if (HeightsOf(step).needed && !painting.heights) return {};
  if (!step.note.empty() && !painting.note) return {};
  *kept = true;
  const Planes planes = {painting.colour, reinterpret_cast<uint8_t*>(painting.heights)};
  // The other state's heights and note are the painting's now.
  auto trade = [&] {
    std::swap(step.otherHeights, step.theseHeights);
    if (!step.note.empty()) std::swap(step.note, *painting.note);
  };
  if (step.packed.empty()) {
    uint8_t* held = step.bytes.data();
    for (size_t k = 0; k < step.spans.size(); ++k) {
      size_t n = 0;
      uint8_t* to = SpanBytes(step, k, planes, &n);
      std::swap_ranges(held, held + n, to);
      held += n;
    }
    trade();
    return step.bounds;
  }

  // First the painting's bytes packed, or as they are where packing does not make them
  // smaller (which may fail for want of memory, with nothing changed yet); then the held
  // bytes unpacked into the painting.
  Packed now;
  std::vector<uint8_t> raw;
  const size_t bookkeeping = sizeof(Step) + step.spans.size() * sizeof(Span) + step.note.size();
  try {
    const size_t room = bookkeeping < byteBound_ ? byteBound_ - bookkeeping : 0;
    if (!Pack(step, planes, std::min(step.pixelBytes - 1, room), now)) {
      if (step.pixelBytes <= room) {
        raw.reserve(step.pixelBytes);
        for (size_t k = 0; k < step.spans.size(); ++k) {
          size_t n = 0;
          const uint8_t* from = SpanBytes(step, k, planes, &n);
          raw.insert(raw.end(), from, from + n);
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
  for (size_t k = 0; k < step.spans.size(); ++k) {
    size_t n = 0;
    uint8_t* to = SpanBytes(step, k, planes, &n);
    ZSTD_outBuffer o{to, n, 0};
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
  trade();
  step.cost = CostOf(step);
  heldBytes_ += step.cost;
  return step.bounds;
}

UndoRect UndoHistory::Undo(const UndoTarget& painting, int w, int h) {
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

UndoRect UndoHistory::Redo(const UndoTarget& painting, int w, int h) {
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
