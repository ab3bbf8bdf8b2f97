#include "formats/PictureLimits.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#include "formats/Fail.h"

namespace {

// Keeps every byte offset 3 * (y * w + x) inside an int for the code that indexes pictures.
constexpr int64_t kMaxPixelsForIntOffsets = INT_MAX / 3;

int64_t ResourceLimit(int resource) {
  rlimit r;
  if (::getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return INT64_MAX;
  return r.rlim_cur > static_cast<rlim_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(r.rlim_cur);
}

// A container's memory limit (control groups v2); "max" or no file means none.
int64_t ControlGroupLimit() {
  std::ifstream in("/sys/fs/cgroup/memory.max");
  long long bytes = 0;
  if (in >> bytes && bytes > 0) return bytes;
  return INT64_MAX;
}

}  // namespace

int64_t UsableMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
  const int64_t physical = pages > 0 && pageSize > 0 ? static_cast<int64_t>(pages) * pageSize : int64_t{1} << 30;
  return std::min({physical, ResourceLimit(RLIMIT_AS), ResourceLimit(RLIMIT_DATA), ControlGroupLimit()});
}

const PictureLimits& DefaultPictureLimits() {
  static const PictureLimits limits = [] {
    PictureLimits l;
    l.maxPixels = std::min(UsableMemoryBytes() / PictureLimits::kDocumentBytesPerPixel, kMaxPixelsForIntOffsets);
    return l;
  }();
  return limits;
}

bool CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits, std::string* reason) {
  if (width <= 0 || height <= 0) return Fail(reason, "the picture has no pixels");
  // Sides come from 32-bit header fields, so the product cannot overflow.
  if (width * height <= limits.maxPixels) return true;
  const int64_t side = static_cast<int64_t>(std::sqrt(static_cast<double>(limits.maxPixels)));
  return Fail(reason, "the picture is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, and this computer's memory allows at most " + std::to_string(limits.maxPixels) +
                          " pixels (about " + std::to_string(side) + " x " + std::to_string(side) + ")");
}
