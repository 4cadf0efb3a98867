// base::RefCountedThreadSafe: the reference count for classes that are not CEF interfaces but are
// held in CefRefPtr / scoped_refptr. The count starts at 0; the first holder takes the first reference.
#pragma once

#include <atomic>

#include "include/internal/cef_ptr.h"

namespace base {

template <class T>
struct DefaultRefCountedThreadSafeTraits {
  static void Destruct(const T* x) { delete x; }
};

template <class T, class Traits = DefaultRefCountedThreadSafeTraits<T>>
class RefCountedThreadSafe {
 public:
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) Traits::Destruct(static_cast<const T*>(this));
  }
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) > 0; }

 protected:
  RefCountedThreadSafe() : count_(0) {}
  ~RefCountedThreadSafe() = default;

 private:
  friend struct DefaultRefCountedThreadSafeTraits<T>;
  RefCountedThreadSafe(const RefCountedThreadSafe&) = delete;
  RefCountedThreadSafe& operator=(const RefCountedThreadSafe&) = delete;
  mutable std::atomic<int> count_;
};

}  // namespace base

template <class T>
using scoped_refptr = CefRefPtr<T>;
