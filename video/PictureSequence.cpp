// The numbered pictures form of VideoReader: a folder, or a printf pattern.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <system_error>
#include <vector>

#include "formats/PictureFile.h"
#include "formats/Fail.h"
#include "video/FfmpegReader.h"

namespace fs = std::filesystem;

namespace {

bool IsPictureName(const std::string& name) {
  return !FileExtension(name).empty() && PictureFormatForName(name, nullptr) != nullptr;
}

// One picture and the number in its name. The number serves for ordering and checking; a frame's
// index is its place in the sorted list, so a sequence may start at any number.
struct Numbered {
  long number;
  std::string path;
};

// The picture files of `dir` whose names `match` accepts, with their numbers.
bool ListNumbered(const fs::path& dir, const std::function<bool(const std::string&, long*)>& match,
                  std::vector<Numbered>& out, std::string* reason) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return Fail(reason, "cannot list the folder " + dir.string() + ": " + ec.message());
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    // Set by match only when it accepts the name, so it must not be read before that test.
    long number;
    if (!match(name, &number)) continue;
    if (!entry.is_regular_file(ec)) continue;
    out.push_back({number, entry.path().string()});
  }
  // A directory is listed in no particular order. Sorting by value also puts a_10 after a_9, which
  // sorting by name would not.
  std::sort(out.begin(), out.end(), [](const Numbered& a, const Numbered& b) { return a.number < b.number; });
  return true;
}

// Needs the list sorted by number, so that duplicates and gaps show between neighbours: 7, 8, 10
// fails at 10. Two names can carry one number, such as a_1.png and a_01.png.
bool CheckNoGap(const std::vector<Numbered>& frames, const std::string& where, std::string* reason) {
  if (frames.empty()) return Fail(reason, "no numbered pictures in " + where);
  for (size_t i = 1; i < frames.size(); ++i) {
    if (frames[i].number == frames[i - 1].number)
      return Fail(reason, "two frames have the number " + std::to_string(frames[i].number) + ": " +
                              frames[i - 1].path + " and " + frames[i].path);
    if (frames[i].number != frames[i - 1].number + 1)
      return Fail(reason, "the frames have a gap: " + frames[i - 1].path + " is followed by " + frames[i].path);
  }
  return true;
}

// Every picture of the folder, named as one prefix, a number and one suffix (a_001.png).
bool ListFolder(const fs::path& dir, std::vector<Numbered>& out, std::string* reason) {
  // The suffix may hold no digit, so the number is the last run of digits, and the lazy prefix
  // leaves that run whole: shot2_0013.png splits into "shot2_", "0013" and ".png".
  static const std::regex kNumbered(R"(^(.*?)(\d+)([^\d]*)$)");
  std::string prefix, suffix, first;
  bool mixed = false;
  std::string other;
  // Files that are not pictures are passed over, but a picture that breaks the naming is
  // remembered. The matcher can only skip a name, so the whole folder is refused after the
  // listing.
  auto match = [&](const std::string& name, long* number) {
    if (!IsPictureName(name)) return false;
    std::smatch m;
    // At most 9 digits, so that the number fits the long that std::stol returns.
    if (!std::regex_match(name, m, kNumbered) || m[2].length() > 9) {
      other = name;
      mixed = true;
      return false;
    }
    // The first numbered picture met sets the prefix and suffix that the others must share.
    if (first.empty()) {
      first = name;
      prefix = m[1];
      suffix = m[3];
    } else if (m[1] != prefix || m[3] != suffix) {
      other = name;
      mixed = true;
      return false;
    }
    *number = std::stol(m[2]);
    return true;
  };
  if (!ListNumbered(dir, match, out, reason)) return false;
  if (mixed)
    return Fail(reason, "the folder " + dir.string() + " holds pictures not numbered as one sequence: " + first +
                            " and " + other);
  return CheckNoGap(out, "the folder " + dir.string(), reason);
}

bool ListPattern(const std::string& pattern, std::vector<Numbered>& out, std::string* reason) {
  const fs::path full(pattern);
  const fs::path dir = full.has_parent_path() ? full.parent_path() : fs::path(".");
  const std::string name = full.filename().string();
  const size_t percent = name.find('%');
  // The first % must lie in the file name, since only one folder is listed. In "a%d/b_%03d.png" it
  // is at position 1, inside the 4 characters of the folder part, so the pattern is refused.
  if (percent == std::string::npos || pattern.find('%') < pattern.size() - name.size())
    return Fail(reason, "a frame pattern takes its number in the file name: " + pattern);
  auto match = [&](const std::string& candidate, long* number) {
    // Same text around the number, and the number written exactly as the pattern writes it.
    if (candidate.size() <= name.size() - 4 || candidate.compare(0, percent, name, 0, percent) != 0) return false;
    size_t end = percent;
    while (end < candidate.size() && std::isdigit(static_cast<unsigned char>(candidate[end]))) ++end;
    if (end == percent || end - percent > 9) return false;
    const long n = std::stol(candidate.substr(percent, end - percent));
    char again[4096];
    // Printing the number back checks both its padding and the text after it: for f_%03d.png,
    // f_007.png and f_1234.png come back unchanged, but f_7.png comes back as f_007.png and is
    // rejected. The name acts as the format string, so it must hold exactly one int conversion;
    // VideoReader::Open tests that with IsFramePattern.
    std::snprintf(again, sizeof again, name.c_str(), static_cast<int>(n));
    if (candidate != again) return false;
    *number = n;
    return true;
  };
  if (!ListNumbered(dir, match, out, reason)) return false;
  return CheckNoGap(out, pattern, reason);
}

// Serves the listed files as frames in number order. Open lists them all but reads only the first
// picture, to learn the size; the others are read when Next reaches them, so a damaged or
// odd-sized one is reported only at its turn.
class PictureSequence final : public VideoReader {
 public:
  bool Open(const std::string& path, const VideoReadOptions& options, std::string* reason) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
      if (!ListFolder(path, frames_, reason)) return false;
    } else if (!ListPattern(path, frames_, reason)) {
      return false;
    }
    RgbImage first;
    if (!ReadFrame(0, first, reason)) return false;
    info_.width = first.width;
    info_.height = first.height;
    // The inverse of the frame rate, so that pts simply counts frames: at 25/1 the unit is 1/25
    // second, and frame 50 lies at 2 seconds.
    info_.timeBase = {options.sequenceFps.den, options.sequenceFps.num};
    info_.frameRate = options.sequenceFps;
    info_.frameCount = static_cast<long>(frames_.size());
    info_.duration = info_.frameCount * info_.timeBase.value();
    info_.isFile = false;
    info_.container = "pictures";
    firstImage_ = std::move(first);
    return true;
  }

  bool Next(VideoFrame& frame, std::string* reason) override {
    // Cleared first so that the caller can tell the two false results apart: an empty reason is
    // the end of the sequence, a filled one a failure.
    if (reason) reason->clear();
    if (next_ >= frames_.size()) return false;
    if (next_ == 0) {
      // Open has already read this picture. It is moved out, which works because next_ never goes
      // back to 0.
      frame.image = std::move(firstImage_);
    } else if (!ReadFrame(next_, frame.image, reason)) {
      // Jumping to the end makes a failure final: later calls return false as at the end, and do
      // not try the file again.
      next_ = frames_.size();
      return false;
    }
    frame.index = static_cast<long>(next_);
    frame.pts = frame.index;
    frame.seconds = frame.pts * info_.timeBase.value();
    ++next_;
    return true;
  }

 private:
  bool ReadFrame(size_t k, RgbImage& image, std::string* reason) {
    std::string why;
    const std::string& path = frames_[k].path;
    if (!ReadPictureFile(path, image, &why)) return Fail(reason, "cannot read the frame " + path + ": " + why);
    // Frame 0 is exempt because Open takes info_'s size from it, after this call.
    if (k > 0 && (image.width != info_.width || image.height != info_.height))
      return Fail(reason, "the frames differ in size: " + path + " is " + std::to_string(image.width) + " x " +
                              std::to_string(image.height) + ", the frames before it " +
                              std::to_string(info_.width) + " x " + std::to_string(info_.height));
    return true;
  }

  std::vector<Numbered> frames_;
  size_t next_ = 0;
  RgbImage firstImage_;
};

}  // namespace

std::unique_ptr<VideoReader> OpenPictureSequence(const std::string& path, const VideoReadOptions& options,
                                                 std::string* reason) {
  auto reader = std::make_unique<PictureSequence>();
  if (!reader->Open(path, options, reason)) return nullptr;
  return reader;
}

// Accepts one % in the whole path, followed by an optional zero, an optional width and d:
// a_%05d.png and %d.png pass, a_%d_%d.png does not.
bool IsFramePattern(const std::string& path) {
  static const std::regex kPattern(R"(^[^%]*%0?\d*d[^%]*$)");
  return std::regex_match(path, kPattern);
}

std::unique_ptr<VideoReader> VideoReader::Open(const std::string& path, std::string* reason,
                                               const VideoReadOptions& options) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) return OpenPictureSequence(path, options, reason);
  // Only a path that does not exist is taken as a pattern, so an existing file named like one is
  // opened as a file.
  if (!fs::exists(status) && IsFramePattern(path)) return OpenPictureSequence(path, options, reason);
  if (!fs::exists(status)) {
    Fail(reason, "no such file");
    return nullptr;
  }
  if (!fs::is_regular_file(status)) {
    Fail(reason, "not a regular file");
    return nullptr;
  }
  if (fs::file_size(path, ec) == 0) {
    Fail(reason, "the file is empty");
    return nullptr;
  }
  return OpenFfmpegReader(path, options, reason);
}
