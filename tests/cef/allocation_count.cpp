/*
 * Backs the global operator new and delete with malloc and free and does the bookkeeping on
 * allocation. The replaced forms of new share one function, which adds the requested size to a
 * per-thread sum while During runs and raises a shared maximum while watching is on. Frees are not
 * subtracted.
 */
#include "allocation_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool counting = false;
thread_local size_t counted = 0;
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void* take(size_t n) {
  if (counting) counted += n;
  if (watching.load(std::memory_order_relaxed)) {
    size_t seen = largest.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so a block of 64 gives up once another thread has stored
    // 100.
    while (n > seen && !largest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
  }
  // malloc(0) may return null, which operator new would take for a failure.
  return std::malloc(n ? n : 1);
}

}  // namespace

namespace allocation_count {

size_t During(const std::function<void()>& f) {
  counted = 0;
  counting = true;
  f();
  counting = false;
  return counted;
}

void StartWatching() {
  largest = 0;
  watching = true;
}

size_t StopWatching() {
  watching = false;
  return largest.load();
}

}  // namespace allocation_count

void* operator new(size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return take(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
