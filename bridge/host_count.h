// Sizes and counts between CEF's size_t and the host's 32-bit unsigned ones (size_t of the home build):
// a CEF size beyond 32 bits is clamped for the host, never cut to its low bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

inline uint32_t toHostCount(size_t count) {
  constexpr size_t kMax = std::numeric_limits<uint32_t>::max();
  return count > kMax ? static_cast<uint32_t>(kMax) : static_cast<uint32_t>(count);
}
