// AtomicWrite: saves a block of bytes as a file so that a reader never sees half of it.
// The bytes go to a temporary file beside the target, are synced, and the temporary file
// is renamed over the target only when every write succeeded; the target keeps its mode
// (a new one gets 0666 less the umask) and a symbolic link keeps pointing at it. An
// existing pipe or device is written directly, as it cannot be replaced. False, with a
// short reason naming the path, when anything fails; the target is then untouched.
#pragma once

#include <string>

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* reason);
