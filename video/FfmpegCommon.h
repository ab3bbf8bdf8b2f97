// FfmpegCommon: small helpers the video readers and writer share (FFmpeg only inside video/).
#pragma once

#include <string>

extern "C" {
#include <libavutil/error.h>
}

inline std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}
