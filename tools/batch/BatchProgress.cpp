/*
 * Reports on a run over many files, either as a status line redrawn in place or as plain lines.
 * Start records the index, name and start time that the later calls print, so it must come before
 * Update, Painted, Failed or Skipped for each file. Summary closes the run. Messages that can
 * follow a status line clear it first through ClearLine.
 */
#include "tools/batch/BatchProgress.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kRedrawSeconds = 0.1;
constexpr size_t kNameWidth = 40;

// Keeps the end of a long name, where the file name is: "..." plus the last 37 bytes makes 40.
std::string Shortened(const std::string& name) {
  if (name.size() <= kNameWidth) return name;
  return "..." + name.substr(name.size() - (kNameWidth - 3));
}
}  // namespace

// fileStart_ copies start_, which works because start_ is declared before it.
BatchProgress::BatchProgress(std::FILE* out, bool terminal, int files)
    : out_(out), terminal_(terminal), files_(files), start_(std::chrono::steady_clock::now()), fileStart_(start_) {}

double BatchProgress::Elapsed() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

std::string BatchProgress::Duration(double seconds) {
  // Rounded before the unit is chosen, so 59.6 gives "1 min 0 s" and not "60 s". 3725 gives "1 h 2
  // min".
  const long s = std::lround(std::max(0.0, seconds));
  char text[48];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%ld h %ld min", s / 3600, s / 60 % 60);
  else if (s >= 60)
    std::snprintf(text, sizeof text, "%ld min %ld s", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%ld s", s);
  return text;
}

void BatchProgress::ClearLine() {
  // Only Draw sets lineShown_, and it runs only on a terminal, so no escape codes reach a log.
  if (!lineShown_) return;
  std::fputs("\r\033[K", out_);
  lineShown_ = false;
}

void BatchProgress::Draw(const RunProgress* p) {
  const double elapsed = Elapsed();
  // Files before this one plus the clamped fraction of this one. At index 3 of 10, half done after
  // 70 s, that is 3.5, and 70 / 3.5 * 6.5 leaves about 130 s.
  const double done = index_ + (p ? std::min(1.0, std::max(0.0, p->fraction)) : 0.0);
  std::string line = "\r\033[K" + std::to_string(index_) + "/" + std::to_string(files_) + " done, " +
                     Shortened(input_);
  if (p) line += ", layer " + std::to_string(p->layer + 1) + "/" + std::to_string(p->layers);
  // Too early a guess misleads more than none.
  if (done > 0.02 && elapsed > 0.5) line += ", about " + Duration(elapsed / done * (files_ - done)) + " left";
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  lineShown_ = true;
  lastDraw_ = elapsed;
}

void BatchProgress::Start(int index, const std::string& input) {
  index_ = index;
  input_ = input;
  fileStart_ = std::chrono::steady_clock::now();
  if (terminal_) Draw(nullptr);
}

void BatchProgress::Update(const RunProgress& p) {
  // A finished layer is drawn at once, past the time limit.
  if (terminal_ && (p.layerDone || Elapsed() - lastDraw_ >= kRedrawSeconds)) Draw(&p);
}

void BatchProgress::Painted(const std::string& output) {
  // On a terminal the next Start redraws the status line instead.
  if (terminal_) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - fileStart_).count();
  std::fprintf(out_, "velmorant-batch: [%d/%d] %s -> %s (%.1f s)\n", index_ + 1, files_, input_.c_str(),
               output.c_str(), seconds);
  std::fflush(out_);
}

void BatchProgress::Failed(const std::string& message) {
  ClearLine();
  std::fprintf(out_, "velmorant-batch: [%d/%d] %s\n", index_ + 1, files_, message.c_str());
  std::fflush(out_);
}

void BatchProgress::Skipped(const std::string& output) {
  ClearLine();
  std::fprintf(out_, "velmorant-batch: [%d/%d] %s skipped: %s is already there\n", index_ + 1, files_, input_.c_str(),
               output.c_str());
  std::fflush(out_);
}

void BatchProgress::Summary(int painted, int failed, int skipped) {
  ClearLine();
  std::fprintf(out_, "velmorant-batch: %d of %d painted", painted, files_);
  if (skipped) std::fprintf(out_, ", %d skipped", skipped);
  if (failed) std::fprintf(out_, ", %d failed", failed);
  std::fprintf(out_, " in %s\n", Duration(Elapsed()).c_str());
}
