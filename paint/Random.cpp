#include "paint/Random.h"

#include <ctime>

namespace {
// PCG-style 64-bit LCG; the top bits are well mixed, unlike libc rand's low bits.
uint64_t state = 0x853c49e6748fea9bULL;
}  // namespace

void SeedRandom(uint32_t seed) { state = (static_cast<uint64_t>(seed) << 1) ^ 0x853c49e6748fea9bULL; }

void SeedRandomFromClock() { SeedRandom(static_cast<uint32_t>(std::time(nullptr))); }

int NextRandom() {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<int>((state >> 33) & 0x7fff);
}

float RandomUnit() { return NextRandom() * 3.0518509e-05f; }

int RandomInt(int n) { return NextRandom() % n; }
