/*
 * Saves numbered pictures of a painting in progress and then clears out leftovers with higher
 * numbers. Open comes first, to make the folder; each stroke then moves the plan on, and Save
 * names its file from the plan's count. The first error text stops later saves and waits until
 * Finish hands it over.
 */
#include "tools/batch/FrameWriter.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "formats/Fail.h"
#include "formats/PictureFile.h"
#include "painter/Painter.h"

namespace fs = std::filesystem;

namespace {
// The number of a frame-NNNNN.png name (five digits or more); 0 for any other name.
long FrameNumber(const std::string& name) {
  const std::string head = "frame-", tail = ".png";
  // The shortest name that passes is 6 + 5 + 4 = 15 characters, such as frame-00001.png.
  if (name.size() < head.size() + 5 + tail.size() || name.compare(0, head.size(), head) != 0 ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return 0;
  const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  // Nine digits at most keep the value inside a 32-bit long, so atol cannot overflow.
  if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::atol(digits.c_str());
}
}  // namespace

bool FrameWriter::Open(std::string* reason) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec || !fs::is_directory(dir_))
    return Fail(reason, "cannot make the frames folder " + dir_ + ": " + (ec ? ec.message() : "not a folder"));
  return true;
}

void FrameWriter::Save(int width, int height, const uint8_t* rgb) {
  if (!error_.empty()) return;
  std::string reason;
  if (!WritePictureFile(dir_ + "/" + FrameFileName(plan_.frames()), width, height, rgb, &reason)) error_ = reason;
}

void FrameWriter::AfterStroke(Painter& painter) {
  // The plan is asked first, so it goes on counting strokes after a failed save.
  if (plan_.AfterStroke() && error_.empty())
    Save(painter.canvas().width(), painter.canvas().height(), painter.Shown(nullptr));
}

bool FrameWriter::Finish(int width, int height, const uint8_t* painting, std::string* reason) {
  if (plan_.Finish()) Save(width, height, painting);
  // Paths are collected before anything is removed, since deleting entries during the walk could
  // upset it.
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec))
    if (FrameNumber(it->path().filename().string()) > plan_.frames()) stale.push_back(it->path());
  for (const fs::path& path : stale) fs::remove(path, ec);
  if (error_.empty()) return true;
  return Fail(reason, error_);
}
