// Velmorant: a painterly rendering program. Starts the document and the user interface
// and runs the toolkit's event loop until every window is closed.
// VELMORANT_SEED=<number> seeds the random generator (to compare with velmorant-batch);
// otherwise it is seeded from the clock. Command-line arguments are ignored.
#include <FL/Fl.H>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "app/PainterUI.h"
#include "document/PaintDocument.h"
#include "paint/Random.h"

namespace {
bool SeedFromEnvironment() {
  const char* text = std::getenv("VELMORANT_SEED");
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long seed = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0' || seed > UINT32_MAX) return false;
  SeedRandom(static_cast<uint32_t>(seed));
  return true;
}
}  // namespace

int main(int, char**) {
  if (!SeedFromEnvironment()) SeedRandomFromClock();
  PaintDocument* document = new PaintDocument;
  PainterUI* ui = new PainterUI(*document);
  document->SetHost(ui);
  Fl::visual(FL_DOUBLE | FL_INDEX);
  ui->Show();
  return Fl::run();
}
