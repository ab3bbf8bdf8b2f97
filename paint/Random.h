// The process-wide pseudo-random generator shared by the brushes and Paintly.
// Integers 0..32767 from a small generator of our own, so a seed gives the same
// sequence on every machine. Seeded from the clock unless a caller sets a seed.
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
void SeedRandomFromClock();
int NextRandom();        // 0..32767
float RandomUnit();      // NextRandom() * 3.0518509e-05f, so 0..1
int RandomInt(int n);    // NextRandom() % n, n > 0
