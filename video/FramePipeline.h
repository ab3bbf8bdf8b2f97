// FramePipeline: a video run's reading and writing beside its painting, so that decoding
// frame t + 1 and encoding frame t - 1 use the cores the painting of frame t leaves idle.
// ReadAhead decodes at most one frame ahead of the caller, WriteBehind writes at most one
// frame behind it, each on a thread of its own; frames pass in order, so the bytes written
// are the ones a run without them writes. Both are owned by one thread, the run's. A
// failure is told in order: ReadAhead gives it where the reader gave it; WriteBehind
// refuses the next frame and Flush with it. Destroying either stops its thread, after at
// most the frame it is working on; a frame not yet written then never is (the writer's
// own destructor removes its file). Signals go to the run's thread, not to these.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "formats/RgbImage.h"
#include "video/VideoReader.h"

class VideoWriter;

class ReadAhead {
 public:
  explicit ReadAhead(VideoReader& reader);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // As VideoReader::Next. `frame`'s pictures are swapped with the thread's, not copied.
  bool Next(VideoFrame& frame, std::string* reason);

 private:
  void Loop();

  VideoReader& reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  VideoFrame frame_;  // the frame read ahead, once ready_
  bool ready_ = false, ok_ = false, quit_ = false;
  std::string reason_;
  std::thread thread_;
};

class WriteBehind {
 public:
  // `writer` (null: no video) is open; `framesDir` non-empty: each frame also as
  // framesDir/frame-00001.png and on. `out` names the video in messages.
  WriteBehind(VideoWriter* writer, const std::string& out, const std::string& framesDir);
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;
  // Queues a copy of frame t (its pts in the input's time base); waits while the frame
  // before is still being written. False, with the message, once a frame failed.
  bool Put(const RgbImage& frame, int64_t pts, long t, std::string* message);
  // Returns once every frame queued is written; false with the message of a failure.
  bool Flush(std::string* message);

 private:
  void Loop();
  bool Failed(std::string* message) const;

  VideoWriter* writer_;
  std::string out_, framesDir_;
  std::mutex mutex_;
  std::condition_variable changed_;
  RgbImage frame_;  // the frame to write, while pending_
  int64_t pts_ = 0;
  long t_ = 0;
  bool pending_ = false, quit_ = false;
  std::string failure_;
  std::thread thread_;
};
