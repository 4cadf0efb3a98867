// What crosses between the host's variables and CEF's: sizes and counts between CEF's size_t and the
// host's 32-bit unsigned ones (size_t of the home build), where a CEF size beyond 32 bits is clamped for
// the host, never cut to its low bits; and the places CEF writes its out-values to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

inline uint32_t toHostCount(size_t count) {
  constexpr size_t kMax = std::numeric_limits<uint32_t>::max();
  return count > kMax ? static_cast<uint32_t>(kMax) : static_cast<uint32_t>(count);
}

// The variable CEF writes an out-value to: the host's, or without one a variable of the caller's, so
// that CEF never writes through a null pointer of the host.
template <class T>
T& hostPlaceOr(T* hostVariable, T& local) {
  return hostVariable ? *hostVariable : local;
}
