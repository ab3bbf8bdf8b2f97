// PictureLimits: how large a picture the readers accept, decided before any pixels exist.
// The limit follows the memory this process may use (physical memory, lowered by a
// resource or control-group limit when one is set): a loaded picture costs the document
// about kDocumentBytesPerPixel bytes in all its maps, so maxPixels is that memory divided
// by it, and never more than keeps 3 * pixels inside an int. Readers compare the size a
// header claims with CheckPictureSize and refuse with a reason naming the limit.
#pragma once

#include <cstdint>
#include <string>

struct PictureLimits {
  static constexpr int64_t kDocumentBytesPerPixel = 40;
  int64_t maxPixels = 0;
};

// Bytes this process may use: the smallest of physical memory and the limits set on it.
int64_t UsableMemoryBytes();
// The limits from UsableMemoryBytes, computed once.
const PictureLimits& DefaultPictureLimits();
// True when width x height is a positive size within the limits; otherwise false with a reason.
bool CheckPictureSize(int64_t width, int64_t height, const PictureLimits& limits, std::string* reason);
