// VideoJoin: a film painted in segments (velmorant-batch --segment K/N) and joined again.
// SegmentRange splits F frames into N balanced runs by index. CountVideoFrames reads a
// file's video packets without decoding when the container does not say how many frames
// it holds. JoinVideoParts copies the parts' packets, video and audio, into one file
// without re-encoding, each packet keeping its own timestamp (segments keep the input's
// timestamps, so they follow on). Every part must exist and carry video of one codec,
// size and encoder setup, else nothing is written and the reason names the part. The
// output is written under a temporary name beside it and renamed at the end.
#pragma once

#include <string>
#include <vector>

struct FrameRange {
  long begin = 0, end = 0;  // frames [begin, end)
};

// Segment k of n over `frames` frames: floor(k*F/n) .. floor((k+1)*F/n) - 1.
FrameRange SegmentRange(long frames, int k, int n);

// The video frames of a file (its video packets); -1 with a reason when it cannot be read.
long CountVideoFrames(const std::string& path, std::string* reason);

bool JoinVideoParts(const std::string& out, const std::vector<std::string>& parts, std::string* reason);
