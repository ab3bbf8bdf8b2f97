#include "canvas/LargePages.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

void UseLargePages(char** argv) {
  // A user's own tunables are left alone, and so is a second start.
  if (std::getenv("GLIBC_TUNABLES") || std::getenv("VELMORANT_NO_LARGE_PAGES")) return;
  if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1) != 0) return;
  execv("/proc/self/exe", argv);
  unsetenv("GLIBC_TUNABLES");  // exec failed: go on as we are
}

void ReuseFreedMemory() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
