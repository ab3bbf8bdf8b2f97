// Four pixels' r g b bytes (twelve) in the low bytes of an SSE2 register and back, loaded
// and stored as two pieces each: never a read past the twelve, nor a wide read of narrow
// stores just made (which the processor cannot forward).
#pragma once

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

inline __m128i LoadTwelve(const uint8_t* p) {
  uint32_t tail;
  std::memcpy(&tail, p + 8, sizeof tail);
  return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_cvtsi32_si128(static_cast<int>(tail)));
}
inline void StoreTwelve(uint8_t* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  const uint32_t tail = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  std::memcpy(p + 8, &tail, sizeof tail);
}
