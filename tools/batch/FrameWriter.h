// FrameWriter: a time-lapse of one painting as numbered PNG files, frame-00001.png and on,
// in a folder it creates. Told after every stroke or dab, it saves the canvas when the
// FramePlan says a frame is due (no stroke total is known in advance); Finish saves the
// finished painting unless the last frame already shows it, so the last frame always
// equals the painting. Older frames numbered past the last one (from a longer earlier run
// into the same folder) are removed, as a video would show them. Each frame is saved
// whole or not at all; the first failure stops the frames and is kept as the reason.
#pragma once

#include <cstdint>
#include <string>

#include "export/FramePlan.h"

class Painter;

class FrameWriter {
 public:
  FrameWriter(std::string dir, long every) : dir_(std::move(dir)), plan_(0, every) {}

  bool Open(std::string* reason);
  void AfterStroke(Painter& painter);  // the painting as shown: lit where it has relief
  // False with the reason of the first failure, if any frame could not be saved.
  bool Finish(int width, int height, const uint8_t* painting, std::string* reason);
  int frames() const { return plan_.frames(); }

 private:
  void Save(int width, int height, const uint8_t* rgb);

  std::string dir_;
  FramePlan plan_;
  std::string error_;
};
