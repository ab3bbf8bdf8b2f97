#include "canvas/BandSchedule.h"

#include <algorithm>
#include <utility>

namespace {
// Below this many rows of queued work, one thread fills it (a mouse dab): waking the
// others would cost more than it saves.
constexpr int kMinRowsPerBand = 48;
}  // namespace

BandSchedule::BandSchedule() = default;
BandSchedule::~BandSchedule() { WaitAll(); }

void BandSchedule::SetThreads(int threads) {
  threads = std::max(1, threads);
  if (this->threads() == threads) return;
  WaitAll();
  // Two bands a thread, handed out as threads come free, so one busy band does not leave
  // the other threads waiting; with bands running ahead into the next scene, more bands
  // would only cut more discs in two.
  const int bands = threads * 2;
  // The owner is one of the threads: it fills bands whenever it waits for them.
  workers_.reset(threads > 1 ? new BandWorkers(threads - 1, bands) : nullptr);
  for (std::vector<PixelRect>& areas : areas_) areas.assign(bands, PixelRect());
}

void BandSchedule::RetireOldest() {
  workers_->WaitFor(tickets_[oldest_]);
  for (PixelRect& area : areas_[oldest_]) {
    changed_.Add(area);
    area = PixelRect();
  }
  background_[oldest_].Clear();
  oldest_ = (oldest_ + 1) % kInFlight;
  --inFlight_;
}

PixelRect BandSchedule::WaitAll() {
  while (inFlight_ > 0) RetireOldest();
  const PixelRect changed = changed_;
  changed_ = PixelRect();
  return changed;
}

void BandSchedule::Fill(Scene& scene, PixelPlanes& pixels) {
  if (scene.Empty()) return;
  if (!workers_ || !(scene.RowSpan() >= 2 * kMinRowsPerBand)) {
    while (inFlight_ > 0) RetireOldest();
    PixelRect area;
    scene.Fill(pixels.Band(0, pixels.height), &area);
    changed_.Add(area);
    scene.Clear();
    return;
  }
  // The workers fill this scene band by band while the owner queues the next.
  if (inFlight_ == kInFlight) RetireOldest();
  const int slot = (oldest_ + inFlight_) % kInFlight;
  Scene* filled = &background_[slot];
  std::swap(scene, *filled);
  scene.Clear();
  std::vector<PixelRect>* areas = &areas_[slot];
  PixelPlanes* target = &pixels;
  const int bands = workers_->bands();
  tickets_[slot] = workers_->Submit([filled, areas, target, bands](int band) {
    const int height = target->height;
    const int rowBegin = static_cast<int>(static_cast<long long>(height) * band / bands);
    const int rowEnd = static_cast<int>(static_cast<long long>(height) * (band + 1) / bands);
    filled->Fill(target->Band(rowBegin, rowEnd), &(*areas)[band]);
  });
  ++inFlight_;
}
