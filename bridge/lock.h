// The lock object the host shares between the threads on which CEF calls it: CEF's lock as it is on
// the home platform, a critical section with a spin count of 2000, recursive for its owner.
//   IJSApiLock* lock = nullptr;
//   createApiLock(&lock);   // unlocked, count 1 (the caller's)
#pragma once

#include <windows.h>

#include "bridge/task_api.h"

class XJSApiLock : public IJSApiLock {
 public:
  static constexpr DWORD kSpinCount = 2000;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  // Waits without a time-out; the owning thread may enter again.
  HRESULT Lock() override;
  HRESULT AssertAcquired() override;  // does nothing
  HRESULT Unlock() override;

 protected:
  XJSApiLock();
  ~XJSApiLock() override;
  XJSApiLock(const XJSApiLock&) = delete;
  XJSApiLock& operator=(const XJSApiLock&) = delete;

 private:
  CRITICAL_SECTION section_;
};

// A new lock object, unlocked, whose one reference is the receiver's. S_OK.
HRESULT createApiLock(IJSApiLock** out);
