// SafeFile: opening pictures for reading, and writing every file the program saves (pictures,
// presets, SVG strokes). OpenForReading opens a regular file only: a folder, a pipe or a
// device is refused at once instead of blocking or reading forever. WriteWholeOrNothing
// runs a writer into a temporary file beside the target, syncs it and renames it over the
// target only when every write succeeded, so an existing file is never left half-written;
// a replaced file keeps its permissions, a symbolic link keeps pointing at the replaced
// file, and a device or pipe target is written directly (a pipe nobody reads is refused at
// once). Failures give a reason naming the target ("cannot write PATH: ...").
#pragma once

#include <fstream>
#include <functional>
#include <iosfwd>
#include <string>

bool OpenForReading(const std::string& path, std::ifstream& in, std::string* reason);

// write returns false when it or the stream failed; the stream's own error, if any, is reported.
bool WriteWholeOrNothing(const std::string& path, const std::function<bool(std::ostream&)>& write,
                         std::string* reason);
