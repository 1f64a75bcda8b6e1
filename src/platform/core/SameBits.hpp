#pragma once
// Bit-for-bit equality of plain values (floats, vectors, quaternions): exact, so -0 and 0 differ and a
// NaN equals itself. For caches that must give what working the value out again would give.
#include <cstring>
#include <type_traits>

namespace platform {

template <class T>
bool sameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace platform
