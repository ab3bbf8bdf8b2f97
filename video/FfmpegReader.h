// FfmpegReader: the VideoReader for files FFmpeg's libraries read (VideoReader.h), and
// the one turn that makes a stored picture upright.
#pragma once

#include <memory>
#include <string>

#include "video/VideoReader.h"

std::unique_ptr<VideoReader> OpenFfmpegReader(const std::string& path, const VideoReadOptions& options,
                                              std::string* reason);
std::unique_ptr<VideoReader> OpenPictureSequence(const std::string& path, const VideoReadOptions& options,
                                                 std::string* reason);

// Writes the w x h picture `topFirst` (RGB, top row first) turned `rotation` degrees
// clockwise into `out`, which is already of the upright size, bottom row first.
void Orient(const uint8_t* topFirst, int w, int h, int rotation, RgbImage& out);
