// What operator new hands out, counted by the binary that links allocation_count.cpp (it replaces
// the global operator new and delete, which reach the modules it loads too): the bytes allocated on
// one thread while something runs there, and the largest block allocated anywhere while watched.
#pragma once

#include <cstddef>
#include <functional>

namespace allocation_count {

// The bytes allocated on this thread while f runs.
size_t During(const std::function<void()>& f);
// From StartWatching on (which forgets what was seen), the largest block any thread allocated.
void StartWatching();
size_t StopWatching();

}  // namespace allocation_count
