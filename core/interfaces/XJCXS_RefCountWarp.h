// The reference-count template every reference-counted object handed to the host is created as.
#pragma once

#include <utility>

#include <windows.h>

template <class T>
class XJCXS_RefCountWarp : public T {
 public:
  template <class... Args>
  explicit XJCXS_RefCountWarp(Args&&... args) : T(std::forward<Args>(args)...) {}
  virtual ~XJCXS_RefCountWarp() {}

  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&m_refCount)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) delete this;
    return ULONG(count);
  }

  // Adds a reference only while the count is above 0: an object whose last reference is gone (its
  // destructor may be running on another thread) is never handed out again.
  bool TryAddRef() {
    LONG count = InterlockedCompareExchange(&m_refCount, 0, 0);
    while (count > 0) {
      const LONG seen = InterlockedCompareExchange(&m_refCount, count + 1, count);
      if (seen == count) return true;
      count = seen;
    }
    return false;
  }

 private:
  // The creator's reference.
  volatile LONG m_refCount = 1;
};
