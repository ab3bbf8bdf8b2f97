#include "canvas/BandWorkers.h"

#include <algorithm>
#include <utility>

BandWorkers::BandWorkers(int threads) {
  threads = std::max(1, std::min(threads, 256));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

BandWorkers::~BandWorkers() {
  Wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void BandWorkers::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || next_ < bands_; });
    if (quit_) return;
    const int band = next_++;
    lock.unlock();
    job_(band);
    lock.lock();
    if (++finished_ == bands_) done_.notify_all();
  }
}

void BandWorkers::Start(int bands, std::function<void(int)> job) {
  Wait();
  if (bands <= 0) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    job_ = std::move(job);
    bands_ = bands;
    next_ = 0;
    finished_ = 0;
  }
  busy_ = true;
  wake_.notify_all();
}

void BandWorkers::Wait() {
  if (!busy_) return;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return finished_ == bands_; });
  bands_ = next_ = finished_ = 0;
  busy_ = false;
}
