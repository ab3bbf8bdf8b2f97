// The whole number a menu or choice item carries as its user data.
#pragma once

#include <cstdint>

inline void* ItemData(int value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }
template <class Enum>
void* ItemData(Enum value) {
  return ItemData(static_cast<int>(value));
}
