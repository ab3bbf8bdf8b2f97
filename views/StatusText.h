// StatusText: the words of the main window's status line, without any toolkit, so they
// can be checked alone. The line shows the zoom and the picture's size, the picture
// pixel under the pointer with its colour, and the last thing that happened; with no
// picture loaded it shows how to load one.
#pragma once

#include <cstdint>
#include <string>

struct RunProgress;

struct StatusInfo {
  bool picture = false;  // a picture is loaded
  int width = 0, height = 0;
  double scale = 1.0;    // window pixels a picture pixel (0.5 at 1:2, 2 at 2:1)
  bool pointer = false;  // the pointer is over a picture pixel in one of the views
  int x = 0, y = 0;      // that pixel: column from the left, row from the top
  uint8_t rgb[3] = {0, 0, 0};
  std::string event;     // the last thing that happened; may be empty
};

extern const char kStartHelp[];

std::string ZoomText(double scale);
std::string StatusLineText(const StatusInfo& info);

enum class RunKind { kAutoPaint, kPaintly };
// What a finished or stopped run says: "Painted 3 strokes", "Paintly stopped at layer 2
// of 3", from the last progress the run reported.
std::string RunEndedText(RunKind kind, bool stopped, const RunProgress& last);
// What a video run says at its end: "Painted video.mp4: 20 frames", or "Video stopped at
// frame 6 of 20" (the frame it was painting; "of N" only when the length is known).
std::string VideoEndedText(const std::string& name, bool stopped, long framesDone, long frames);
// "Loaded photo.jpg, 640 x 480", then the reader's warning when there is one.
std::string LoadedText(const std::string& name, int width, int height, const std::string& warning);
