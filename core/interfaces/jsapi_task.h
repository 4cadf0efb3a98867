// Threads as the host sees them: CEF task runners, the host's tasks and the lock object.
#pragma once

#include <cstdint>

#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"

// A CEF task runner, in CEF's order. BelongsToThread takes CEF's thread number unmapped
// (0 UI, 1-3 file, 4 process launcher, 5 IO, 6 renderer).
struct IJSApiCefTaskRunner : public IUnknown {
  virtual bool IsSame(IJSApiCefTaskRunner* other) = 0;
  virtual bool BelongsToCurrentThread() = 0;
  virtual bool BelongsToThread(int32_t threadId) = 0;
  virtual bool PostTask(IJSApiCefTask* task) = 0;
  virtual bool PostDelayedTask(IJSApiCefTask* task, int64_t delayMs) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefTaskRunner, "2B206AE9-630B-4E99-BAD3-065E3D8B6269");

// Host-implemented: runs on the thread it was posted to; its result is not used.
struct IJSApiCefTask : public IUnknown {
  virtual HRESULT Execute() = 0;
};

// A lock the host shares between the threads on which CEF calls it: a recursive critical section.
struct IJSApiLock : public IUnknown {
  virtual HRESULT Lock() = 0;
  virtual HRESULT AssertAcquired() = 0;  // does nothing
  virtual HRESULT Unlock() = 0;

 protected:
  // Run by the last Release, never by the host.
  virtual ~IJSApiLock() {}
};
JSAPI_DECLARE_IID(IJSApiLock, "7EE8B1DE-41EF-40AF-BA91-F59085F5C8EC");
