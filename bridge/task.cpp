// The task runner wrapper's methods.
#include "bridge/task.h"

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"

bool XJSTaskRunner::IsSame(IJSApiCefTaskRunner* other) {
  // A null or foreign runner gives CEF nothing to compare.
  CefRefPtr<CefTaskRunner> that = unwrapCefTaskRunner(other);
  return that && cef()->IsSame(that);
}

bool XJSTaskRunner::BelongsToCurrentThread() { return cef()->BelongsToCurrentThread(); }

bool XJSTaskRunner::BelongsToThread(int32_t threadId) {
  return cef()->BelongsToThread(static_cast<CefThreadId>(threadId));
}

// A null host task gives CEF no task, which CEF refuses.
bool XJSTaskRunner::PostTask(IJSApiCefTask* task) { return cef()->PostTask(wrapHostTask(task)); }

bool XJSTaskRunner::PostDelayedTask(IJSApiCefTask* task, int64_t delayMs) {
  return cef()->PostDelayedTask(wrapHostTask(task), delayMs);
}
