// BandWorkers (private to canvas/): a fixed set of threads that fill numbered bands in
// the background.
// Submit(job) queues a job over bands 0 .. bands - 1 and returns a ticket (1, 2, ...); job(b)
// is called exactly once for every band b. Band b of a job runs only after band b of every
// earlier job, so each band sees the jobs in order, while a band that is done may go on to
// the next job before the others finish: no thread waits at a job's end. Jobs therefore
// finish in ticket order. At most kMaxPending jobs are unfinished; Submit waits for room.
// One owner thread submits and waits, and while it waits it fills bands itself, so the
// owner and n workers keep n + 1 cores busy. Jobs of different bands must touch disjoint
// data.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
 public:
  static constexpr int kMaxPending = 3;

  BandWorkers(int threads, int bands);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int threads() const { return static_cast<int>(workers_.size()); }
  int bands() const { return static_cast<int>(next_.size()); }
  uint64_t Submit(std::function<void(int band)> job);
  // Returns once the job with this ticket, and so every earlier one, is done; fills
  // bands meanwhile.
  void WaitFor(uint64_t ticket);
  void WaitAll() { WaitFor(submitted_); }

 private:
  void WorkerLoop();
  // Fills the band's next job; called with the lock held, which it lets go meanwhile.
  void RunBand(int band, std::unique_lock<std::mutex>& lock);
  // A band whose next job is queued and that no thread holds, oldest job first (the
  // band this thread filled last among equals, its rows still in the cache); -1 if none.
  int PickBand(int last) const;

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void(int)> jobs_[kMaxPending];  // job t in slot t % kMaxPending
  int bandsLeft_[kMaxPending] = {};
  uint64_t submitted_ = 0, finished_ = 0;
  std::vector<uint64_t> next_;  // per band: the ticket it runs next
  std::vector<char> held_;      // per band: a thread is filling it
  bool quit_ = false;
};
