/*
 * Runs decoding and writing on one worker thread each, around a single frame slot guarded by a
 * mutex and one condition variable that wakes both sides. In ReadAhead, ready_ hands the slot from
 * the worker to the caller; in WriteBehind, pending_ hands it from the caller to the worker. A
 * side touches the slot's frame only while the flag gives it to that side, so the slow work can
 * run with the mutex released. Results and errors are stored under the mutex and come out of a
 * later call.
 */
#include "video/FramePipeline.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

#include "export/FramePlan.h"
#include "formats/PictureFile.h"
#include "video/VideoWriter.h"

namespace {

// A thread that takes no signal: Ctrl+C's handler runs on the run's thread, as it did
// before these threads, and no read or write here is cut short by it.
template <class F>
std::thread QuietThread(F f) {
  // A new thread inherits its creator's signal mask, so the signals are blocked before the thread
  // exists and the old mask is put back afterwards.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  std::thread thread(std::move(f));
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  return thread;
}

}  // namespace

ReadAhead::ReadAhead(VideoReader& reader) : reader_(reader) { thread_ = QuietThread([this] { Loop(); }); }

ReadAhead::~ReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ReadAhead::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || !ready_; });
    if (quit_) return;
    // The frame is the thread's alone until it is marked ready.
    lock.unlock();
    std::string reason;
    const bool ok = reader_.Next(frame_, &reason);
    lock.lock();
    ok_ = ok;
    reason_ = std::move(reason);
    ready_ = true;
    changed_.notify_all();
    if (!ok) return;  // the reader has ended or failed: it gives nothing more
  }
}

bool ReadAhead::Next(VideoFrame& frame, std::string* reason) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return ready_; });
  if (reason) *reason = reason_;
  if (!ok_) return false;  // and stays so: the thread has ended
  // The caller's old frame goes to the worker, which reads the next one into it.
  std::swap(frame, frame_);
  ready_ = false;
  lock.unlock();
  changed_.notify_all();
  return true;
}

WriteBehind::WriteBehind(VideoWriter* writer, const std::string& out, const std::string& framesDir)
    : writer_(writer), out_(out), framesDir_(framesDir) {
  thread_ = QuietThread([this] { Loop(); });
}

WriteBehind::~WriteBehind() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void WriteBehind::Loop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || pending_; });
    if (quit_) return;
    // frame_, pts_ and t_ can be read unlocked here, because Put changes them only while pending_
    // is false.
    lock.unlock();
    std::string reason, failure;
    if (writer_ && !writer_->Write(frame_, pts_, &reason))
      failure = "cannot write " + out_ + ": " + reason;
    else if (!framesDir_.empty() &&
             !WritePictureFile(framesDir_ + "/" + FrameFileName(t_ + 1), frame_.width, frame_.height, frame_.pixels.data(), &reason))
      failure = reason;
    lock.lock();
    pending_ = false;
    if (failure_.empty()) failure_ = std::move(failure);
    changed_.notify_all();
  }
}

// Takes no lock itself: the caller must hold mutex_. failure_ is never cleared, so every later Put
// and Flush reports it again.
bool WriteBehind::Failed(std::string* message) const {
  if (failure_.empty()) return false;
  if (message) *message = failure_;
  return true;
}

bool WriteBehind::Put(const RgbImage& frame, int64_t pts, long t, std::string* message) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  if (Failed(message)) return false;
  // With an unchanged size only the pixels are assigned, which reuses the buffer already
  // allocated.
  if (frame_.width != frame.width || frame_.height != frame.height)
    frame_ = frame;
  else
    frame_.pixels.assign(frame.pixels.begin(), frame.pixels.end());
  pts_ = pts;
  t_ = t;
  pending_ = true;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool WriteBehind::Flush(std::string* message) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !pending_; });
  return !Failed(message);
}
