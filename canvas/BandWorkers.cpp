#include "canvas/BandWorkers.h"

#include <algorithm>

BandWorkers::BandWorkers(int threads) {
  threads = std::max(1, std::min(threads, 256));
  for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

BandWorkers::~BandWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

int BandWorkers::HardwareThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : static_cast<int>(n);
}

void BandWorkers::Drain(std::unique_lock<std::mutex>& lock) {
  // Called with the lock held; takes bands until none are left.
  while (job_ && next_ < bands_) {
    const int band = next_++;
    const std::function<void(int)>& job = *job_;
    lock.unlock();
    job(band);
    lock.lock();
    if (++finished_ == bands_) done_.notify_all();
  }
}

void BandWorkers::WorkerLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  unsigned seen = generation_;
  for (;;) {
    wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
    if (quit_) return;
    seen = generation_;
    Drain(lock);
  }
}

void BandWorkers::Run(int bands, const std::function<void(int)>& job) {
  if (bands <= 0) return;
  if (workers_.empty() || bands == 1) {
    for (int b = 0; b < bands; ++b) job(b);
    return;
  }
  std::unique_lock<std::mutex> lock(mutex_);
  job_ = &job;
  bands_ = bands;
  next_ = 0;
  finished_ = 0;
  ++generation_;
  wake_.notify_all();
  Drain(lock);
  done_.wait(lock, [&] { return finished_ == bands_; });
  job_ = nullptr;
}
