// Dropped files: URI lists as file managers send them, turned into paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/FileUri.h"

namespace {
// One dropped text and the paths expected from it, in list order; an empty list means that each
// line was skipped.
struct UriCase {
  const char* what;
  std::string text;
  std::vector<std::string> paths;
};

TEST(PathsFromUriList, DecodesFileUrisAndSkipsTheRest) {
  // A line with a cut, non-hex or NUL escape yields no path at all, not a shortened one. The last
  // case passes the length 14 explicitly, 13 characters and the NUL, because building the string
  // from the bare literal would stop at the NUL and leave nothing to test.
  const UriCase cases[] = {
      {"one file, CR LF", "file:///tmp/a.png\r\n", {"/tmp/a.png"}},
      {"no line end", "file:///tmp/a.png", {"/tmp/a.png"}},
      {"percent escapes", "file:///tmp/my%20photo%2B1%25.jpg\n", {"/tmp/my photo+1%.jpg"}},
      {"lower-case hex and UTF-8", "file:///tmp/caf%c3%a9.png\n", {"/tmp/caf\xc3\xa9.png"}},
      {"localhost", "file://localhost/tmp/a.bmp\r\n", {"/tmp/a.bmp"}},
      {"other host", "file://elsewhere/tmp/a.bmp\r\n", {}},
      {"one slash", "file:/tmp/a.bmp", {"/tmp/a.bmp"}},
      {"a plain path", "/tmp/plain name.png\n", {"/tmp/plain name.png"}},
      {"several, comments skipped", "# from a file manager\r\nfile:///a.png\r\nfile:///b.jpg\r\n", {"/a.png", "/b.jpg"}},
      {"other schemes", "http://example.com/a.png\nsmb://host/a.png\n", {}},
      {"cut escape", "file:///tmp/a%2\n", {}},
      {"bad hex", "file:///tmp/a%zz.png\n", {}},
      {"NUL escape", "file:///tmp/a%00.png\n", {}},
      {"relative", "a.png\n", {}},
      {"nothing", "", {}},
      {"trailing NUL from the toolkit", std::string("file:///x.png\0", 14), {"/x.png"}},
  };
  for (const UriCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PathsFromUriList(c.text), c.paths);
  }
}

}  // namespace
