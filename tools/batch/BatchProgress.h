// BatchProgress: what a run over many files tells its user on standard error. On a
// terminal, one line redrawn in place (at most ten times a second): files done, the
// current file, its layer and an estimate of the time left, from the time per file so
// far and the current file's fraction done. Elsewhere (a log, a pipe), one line per
// finished file. A failure is always a line of its own, with its reason; so is a file passed
// over because its output is already there.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "paint/RunProgress.h"

class BatchProgress {
 public:
  BatchProgress(std::FILE* out, bool terminal, int files);

  void Start(int index, const std::string& input);
  void Update(const RunProgress& p);
  void Painted(const std::string& output);
  void Failed(const std::string& message);
  void Skipped(const std::string& output);
  void Summary(int painted, int failed, int skipped = 0);

  // "about 2 min 5 s left" and the like; for whole seconds.
  static std::string Duration(double seconds);

 private:
  double Elapsed() const;
  void Draw(const RunProgress* p);
  void ClearLine();

  std::FILE* out_;
  bool terminal_;
  int files_;
  int index_ = 0;
  std::string input_;
  std::chrono::steady_clock::time_point start_, fileStart_;
  double lastDraw_ = -1;
  bool lineShown_ = false;
};
