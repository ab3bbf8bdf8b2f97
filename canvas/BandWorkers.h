// BandWorkers: a fixed set of threads that fill numbered bands in the background.
// Start(bands, job) returns at once; the workers call job(0) .. job(bands - 1), each
// exactly once, and Wait() returns when all are done. Jobs must touch disjoint data.
// One job at a time, started and waited for by one owner thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
 public:
  explicit BandWorkers(int threads);
  ~BandWorkers();
  BandWorkers(const BandWorkers&) = delete;
  BandWorkers& operator=(const BandWorkers&) = delete;

  int threads() const { return static_cast<int>(workers_.size()); }
  void Start(int bands, std::function<void(int)> job);
  void Wait();
  bool Busy() const { return busy_; }

 private:
  void WorkerLoop();

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::function<void(int)> job_;
  int bands_ = 0;
  int next_ = 0;      // next band to hand out
  int finished_ = 0;  // bands completed
  bool quit_ = false;
  bool busy_ = false;  // the owner's view: a job was started and not yet waited for
};
