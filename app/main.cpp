// Velmorant: a painterly rendering program. Starts the document and the user interface
// and runs the toolkit's event loop until every window is closed.
// VELMORANT_SEED=<number> seeds the random generator (to compare with velmorant-batch);
// otherwise it is seeded from the clock; "Paint Video..." uses that seed. VELMORANT_THREADS=<number> sets the threads
// that paint the canvas (default: every core); VELMORANT_FONT_SIZE=<8..48> the size of
// the windows' text (the dialogs fit their rows to it); VELMORANT_STATUS_FILE=<path> a file
// that gets every new status line (for tests). Command-line arguments are ignored.
#include <FL/Fl.H>
#include <FL/x.H>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "app/PainterUI.h"
#include "canvas/LargePages.h"
#include "document/PaintDocument.h"
#include "analysis/ParallelRows.h"
#include "paint/Random.h"

namespace {
// A whole number from the environment no larger than `max`, or false.
bool NumberFromEnvironment(const char* name, unsigned long long max, unsigned long long& value) {
  const char* text = std::getenv(name);
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0' && value <= max;
}
}  // namespace

int main(int, char** argv) {
  UseLargePages(argv);
  unsigned long long number = 0;
  // Kept: "Paint Video..." seeds its frames from it, as velmorant-batch --seed does.
  const uint32_t seed = NumberFromEnvironment("VELMORANT_SEED", UINT32_MAX, number)
                            ? static_cast<uint32_t>(number)
                            : static_cast<uint32_t>(std::time(nullptr));
  SeedRandom(seed);
  PaintDocument* document = new PaintDocument;
  if (NumberFromEnvironment("VELMORANT_FONT_SIZE", 48, number) && number >= 8) FL_NORMAL_SIZE = static_cast<int>(number);
  fl_open_display();  // the dialogs measure their labels in the user's font
  PainterUI* ui = new PainterUI(*document);
  ui->seed = seed;
  document->SetHost(ui);
  const int threads = NumberFromEnvironment("VELMORANT_THREADS", 256, number) ? static_cast<int>(number) : 0;
  SetParallelThreads(threads);
  ui->painter.SetThreads(threads);
  Fl::visual(FL_DOUBLE | FL_INDEX);
  ui->Show();
  return Fl::run();
}
