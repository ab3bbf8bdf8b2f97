// VideoReader: the frames of a video, one after another, as RgbImage pictures (3 bytes a
// pixel, row 0 at the BOTTOM), upright (the stream's display rotation applied) with their
// own timestamps, so a variable frame rate is kept. Open recognises a file by its content
// (anything FFmpeg's libraries read), a folder of numbered pictures, or a printf pattern
// such as frames/%05d.png (pictures read with the project's readers, numbered without a
// gap, all of one size, timed at sequenceFps). The frame size is checked against the
// picture limit before anything is decoded. Failures carry a reason for the user; a file
// that ends early gives its first frames, then fails saying where it stopped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "formats/PictureLimits.h"
#include "formats/RgbImage.h"

struct VideoRational {
  int num = 0, den = 1;
  double value() const { return den ? static_cast<double>(num) / den : 0.0; }
};

struct VideoInfo {
  int width = 0, height = 0;   // as shown, after the rotation
  VideoRational timeBase;      // the unit of VideoFrame::pts
  VideoRational frameRate;     // the nominal (average) rate; 0/1 when unknown
  int rotation = 0;            // degrees clockwise applied to the stored pictures: 0, 90, 180, 270
  long frameCount = 0;         // what the container announces; 0 when it does not
  double duration = 0;         // seconds, 0 when unknown
  bool hasAudio = false;
  bool isFile = true;          // false: a numbered picture sequence
  std::string container;       // FFmpeg's demuxer name, or "pictures"
};

struct VideoFrame {
  RgbImage image;
  int64_t pts = 0;      // in VideoInfo::timeBase
  double seconds = 0;   // pts in seconds
  long index = 0;       // from 0, in display order
};

struct VideoReadOptions {
  VideoRational sequenceFps{25, 1};  // the rate given to numbered pictures
  PictureLimits limits = DefaultPictureLimits();
};

class VideoReader {
 public:
  virtual ~VideoReader() = default;
  // Null with a reason when the input cannot be read as a video.
  static std::unique_ptr<VideoReader> Open(const std::string& path, std::string* reason,
                                           const VideoReadOptions& options = VideoReadOptions());
  const VideoInfo& info() const { return info_; }
  // The next frame. False at the end with `reason` empty, or on a failure with the reason
  // (for a file that ends early: where it stopped).
  virtual bool Next(VideoFrame& frame, std::string* reason) = 0;

 protected:
  VideoInfo info_;
};

// True when `path` names a printf pattern of numbered pictures (one %d or %0Nd).
bool IsFramePattern(const std::string& path);
