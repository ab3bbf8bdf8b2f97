// BandWorkers: a fixed set of threads that run one job over numbered bands.
// Run(bands, job) calls job(0) .. job(bands - 1), each exactly once, spread over the
// worker threads and the calling thread, and returns when all are done. Jobs must touch
// disjoint data. With one thread everything runs on the caller. Not reentrant: one Run
// at a time, from one owner.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
 public:
  explicit BandWorkers(int threads = 1);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  // Threads in use, the caller included; at least 1.
  int threads() const { return static_cast<int>(workers_.size()) + 1; }
  void Run(int bands, const std::function<void(int)>& job);

  // All cores the process may use.
  static int HardwareThreads();

 private:
  void WorkerLoop();
  void Drain(std::unique_lock<std::mutex>& lock);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int bands_ = 0;
  int next_ = 0;       // next band to hand out
  int finished_ = 0;   // bands completed
  unsigned generation_ = 0;
  bool quit_ = false;
};
