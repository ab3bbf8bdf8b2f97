/*
 * Runs queued jobs band by band on worker threads and on the waiting owner. Submit stores a job in
 * a slot and wakes the workers; PickBand chooses a band, RunBand runs it unlocked and advances
 * that band's ticket. The last band of a job moves finished_ on, which releases Submit and
 * WaitFor. The mutex guards this bookkeeping, not the jobs' data.
 */
#include "canvas/BandWorkers.h"

#include <algorithm>
#include <utility>

BandWorkers::BandWorkers(int threads, int bands)
    : next_(static_cast<size_t>(std::max(1, bands)), 1), held_(next_.size(), 0) {
  threads = std::max(0, std::min(threads, 256));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

BandWorkers::~BandWorkers() {
  // Must precede quit_, because a worker that sees quit_ returns without looking for queued bands.
  WaitAll();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

int BandWorkers::PickBand(int last) const {
  int best = -1;
  for (int b = 0; b < bands(); ++b) {
    // A next ticket above submitted_ means the band has run every job queued so far.
    if (held_[b] || next_[b] > submitted_) continue;
    if (best < 0 || next_[b] < next_[best] || (next_[b] == next_[best] && b == last)) best = b;
  }
  return best;
}

void BandWorkers::RunBand(int band, std::unique_lock<std::mutex>& lock) {
  const uint64_t ticket = next_[band];
  const int slot = static_cast<int>(ticket % kMaxPending);
  // Keeps other threads off this band while the lock is released.
  held_[band] = 1;
  // The slot is not reused before this job is finished, so the job stays put.
  const std::function<void(int)>& job = jobs_[slot];
  lock.unlock();
  job(band);
  lock.lock();
  held_[band] = 0;
  ++next_[band];
  if (--bandsLeft_[slot] == 0) {
    finished_ = ticket;
    done_.notify_all();
  }
}

void BandWorkers::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  int band = -1;
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || PickBand(band) >= 0; });
    if (quit_) return;
    band = PickBand(band);
    RunBand(band, lock);
  }
}

uint64_t BandWorkers::Submit(std::function<void(int)> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Job 4 shares slot 1 with job 1, so with three jobs pending it waits until finished_ reaches 1.
  done_.wait(lock, [&] { return submitted_ - finished_ < kMaxPending; });
  const uint64_t ticket = submitted_ + 1;
  const int slot = static_cast<int>(ticket % kMaxPending);
  jobs_[slot] = std::move(job);
  bandsLeft_[slot] = bands();
  submitted_ = ticket;
  lock.unlock();
  wake_.notify_all();
  return ticket;
}

void BandWorkers::WaitFor(uint64_t ticket) {
  std::unique_lock<std::mutex> lock(mutex_);
  int band = -1;
  // The second test ends the wait for a ticket that was never handed out.
  while (finished_ < ticket && finished_ < submitted_) {
    // Rather than sleep, the owner fills a band itself.
    band = PickBand(band);
    if (band >= 0)
      RunBand(band, lock);
    else
      done_.wait(lock);
  }
}
