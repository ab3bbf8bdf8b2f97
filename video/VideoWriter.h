// VideoWriter: painted frames (RgbImage layout, row 0 at the bottom) into a video file
// chosen by the name's extension: .mp4 H.264 and .mkv H.264 (libx264, yuv420p, constant
// quality CRF 18), .webm VP9 (constant quality). Each frame keeps the timestamp it is given
// in the input's time base, so a variable frame rate survives. An odd width or height is
// padded to even by repeating the last column or row (yuv420p needs even sides); Open's
// notes say so. The input's first audio stream is copied packet for packet when the
// container takes its codec; otherwise the notes say it was dropped. The file is written
// under a temporary name in the same folder and renamed by Finish; a writer destroyed
// before Finish (a failure, an interrupted run) removes it, so no half-written video stays.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "formats/RgbImage.h"
#include "video/VideoReader.h"

// True when a video of this name can be written here; false with a reason otherwise.
bool CheckVideoName(const std::string& path, std::string* reason);
// True when this name's extension asks for a video (.mp4, .webm or .mkv, any case).
bool IsVideoName(const std::string& path);

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // `input` gives the size, time base and frame rate; `audioFrom` is the file whose audio
  // is copied ("" for none). `notes` receives lines for the user (padding, audio).
  bool Open(const std::string& path, const VideoInfo& input, const std::string& audioFrom,
            std::vector<std::string>* notes, std::string* reason);
  // Frames in increasing pts (a repeated or earlier pts is moved one unit past the last).
  bool Write(const RgbImage& frame, int64_t pts, std::string* reason);
  // Ends the file and gives it its name.
  bool Finish(std::string* reason);
  // Removes the temporary file now (as the destructor would).
  void Abandon();
  const std::string& temporaryPath() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};
