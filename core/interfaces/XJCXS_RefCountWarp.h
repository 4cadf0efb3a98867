// The reference-count template every reference-counted object handed to the host is created as.
#pragma once

#include <type_traits>
#include <utility>

#include <windows.h>

// A T that declares `void OnLastReference()` has it called by the last Release, before the object is
// destroyed (while it is still whole), e.g. to withdraw it from where others could still find it.
template <class T, class = void>
struct XJCXSHasLastReferenceHook : std::false_type {};
template <class T>
struct XJCXSHasLastReferenceHook<T, std::void_t<decltype(std::declval<T&>().OnLastReference())>>
    : std::true_type {};

template <class T>
class XJCXS_RefCountWarp : public T {
 public:
  template <class... Args>
  explicit XJCXS_RefCountWarp(Args&&... args) : T(std::forward<Args>(args)...) {}
  virtual ~XJCXS_RefCountWarp() {}

  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(InterlockedIncrement(&refCount_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG count = InterlockedDecrement(&refCount_);
    if (count == 0) {
      if constexpr (XJCXSHasLastReferenceHook<T>::value) this->OnLastReference();
      delete this;
    }
    return ULONG(count);
  }

  // Adds a reference only while the count is above 0: an object whose last reference is gone is never
  // handed out again.
  bool TryAddRef() {
    LONG count = InterlockedCompareExchange(&refCount_, 0, 0);
    while (count > 0) {
      const LONG seen = InterlockedCompareExchange(&refCount_, count + 1, count);
      if (seen == count) return true;
      count = seen;
    }
    return false;
  }

 private:
  // The creator's reference.
  volatile LONG refCount_ = 1;
};
