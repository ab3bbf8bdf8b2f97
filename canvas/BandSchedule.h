// BandSchedule (private to canvas/): which thread fills which rows of a queued scene.
// A scene reaching many rows is handed to the band workers whole and filled band by
// band in the background while the owner queues the next; up to kInFlight scenes are in
// flight, filled in the order submitted, so each pixel sees the primitives in the order
// they were sent and every thread count paints the same bytes. The owner fills bands
// itself whenever it waits. Without workers, or for a scene of few rows, the owner fills
// it at once. Not thread-safe: one owner calls it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "canvas/BandWorkers.h"
#include "canvas/Canvas.h"
#include "canvas/PixelPlanes.h"
#include "canvas/Scene.h"

class BandSchedule {
 public:
  BandSchedule();
  ~BandSchedule();
  BandSchedule(const BandSchedule&) = delete;
  BandSchedule& operator=(const BandSchedule&) = delete;

  // Threads that fill (1 = the owner only; at least 1). Waits for the scenes in flight.
  void SetThreads(int threads);
  int threads() const { return workers_ ? workers_->threads() + 1 : 1; }

  // Fills the scene into `pixels` (now or in the background) and leaves it empty. The
  // pixels must stay until WaitAll.
  void Fill(Scene& scene, PixelPlanes& pixels);
  // Returns once every scene given to Fill is in the pixels, with the part they changed
  // since the last call.
  PixelRect WaitAll();

 private:
  static constexpr int kInFlight = 3;
  static_assert(kInFlight <= BandWorkers::kMaxPending, "Submit would wait on a scene not yet retired");
  // Waits for the oldest scene in flight, gathers what it changed and empties it.
  void RetireOldest();

  // Scenes being filled (or done but not yet gathered), oldest first from
  // background_[oldest_], with their workers' tickets and what each band changed.
  Scene background_[kInFlight];
  std::vector<PixelRect> areas_[kInFlight];
  uint64_t tickets_[kInFlight] = {};
  int oldest_ = 0, inFlight_ = 0;
  PixelRect changed_;
  std::unique_ptr<BandWorkers> workers_;  // last: its threads stop before the scenes go
};
