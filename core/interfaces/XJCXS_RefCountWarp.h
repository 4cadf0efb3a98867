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

 private:
  // The creator's reference.
  volatile LONG m_refCount = 1;
};
