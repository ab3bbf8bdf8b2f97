#include "analysis/ParallelRows.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int> configured{0};

// One call's blocks. It lives on the caller's stack: the caller returns only once every
// block is done, and the last one is told done under the pool's lock.
struct Batch {
  const std::function<void(int, int)>* job = nullptr;
  int rows = 0, parts = 0;
  int next = 1;        // the next block nobody has taken (block 0 is the caller's)
  int unfinished = 0;  // blocks taken or not whose job has not returned
  bool queued = false;
  std::exception_ptr failure;
  std::condition_variable done;

  int Bound(int i) const { return static_cast<int>(static_cast<long long>(rows) * i / parts); }
};

// Threads kept for the whole process: a video calls ParallelRows dozens of times a frame,
// and a thread made and ended each time cost more than some of the passes themselves (its
// stack mapped, faulted in and given back every time). Whoever calls also fills blocks, of
// its own call only, so nested calls and callers on several threads always progress, and a
// thread count above the workers' only queues more blocks.
class RowPool {
 public:
  explicit RowPool(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
  }

  void Run(Batch& batch) {
    std::unique_lock<std::mutex> lock(mutex_);
    batch.unfinished = batch.parts;
    if (!threads_.empty()) {
      queue_.push_back(&batch);
      batch.queued = true;
      lock.unlock();
      if (batch.parts > 2)
        wake_.notify_all();
      else
        wake_.notify_one();
    } else {
      lock.unlock();
    }
    std::exception_ptr failure = RunBlock(batch, 0);
    lock.lock();
    Finished(batch, failure);
    for (;;) {
      if (batch.next < batch.parts) {
        const int block = Take(batch);
        lock.unlock();
        failure = RunBlock(batch, block);
        lock.lock();
        Finished(batch, failure);
      } else if (batch.unfinished > 0) {
        batch.done.wait(lock);
      } else {
        break;
      }
    }
    lock.unlock();
    if (batch.failure) std::rethrow_exception(batch.failure);
  }

 private:
  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return !queue_.empty(); });
      Batch& batch = *queue_.front();
      const int block = Take(batch);
      lock.unlock();
      std::exception_ptr failure = RunBlock(batch, block);
      lock.lock();
      Finished(batch, failure);
    }
  }

  // With the lock held: takes the batch's next block, and the batch off the queue with
  // its last one.
  int Take(Batch& batch) {
    const int block = batch.next++;
    if (batch.next == batch.parts && batch.queued) {
      queue_.erase(std::find(queue_.begin(), queue_.end(), &batch));
      batch.queued = false;
    }
    return block;
  }

  static std::exception_ptr RunBlock(const Batch& batch, int block) {
    try {
      (*batch.job)(batch.Bound(block), batch.Bound(block + 1));
    } catch (...) {
      return std::current_exception();
    }
    return nullptr;
  }

  // With the lock held. The caller may return as soon as it sees the count at 0, so the
  // batch is told while the lock still keeps it.
  static void Finished(Batch& batch, const std::exception_ptr& failure) {
    if (failure && !batch.failure) batch.failure = failure;
    if (--batch.unfinished == 0) batch.done.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Batch*> queue_;  // batches with blocks nobody has taken, oldest first
  std::vector<std::thread> threads_;
};

RowPool& Pool() {
  // Made on first use and never ended: a worker idles in a wait, and a program's exit
  // need not join it.
  static RowPool* pool = new RowPool(HardwareThreads() - 1);
  return *pool;
}

}  // namespace

int HardwareThreads() {
  // Read once: the standard library asks the system (a file under /sys) every time.
  static const int n = [] {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(std::min(cores, 256u));
  }();
  return n;
}

void SetParallelThreads(int threads) { configured = threads; }

int ParallelThreads() {
  const int n = configured;
  return n > 0 ? std::min(n, 256) : HardwareThreads();
}

void ParallelRows(int rows, const std::function<void(int begin, int end)>& job, int minRows) {
  if (rows <= 0) return;
  const int parts = std::max(1, std::min(ParallelThreads(), rows / std::max(1, minRows)));
  if (parts == 1) {
    job(0, rows);
    return;
  }
  Batch batch;
  batch.job = &job;
  batch.rows = rows;
  batch.parts = parts;
  Pool().Run(batch);
}
