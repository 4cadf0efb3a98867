// The task runner wrapper and the task adapter.
#pragma once

#include "bridge/task_api.h"
#include "bridge/adapter_family.h"
#include "bridge/wrapper_family.h"
#include "include/cef_task.h"

// CEF's runner of one thread. BelongsToThread hands the host's number to CEF unmapped: CEF's own
// numbering, unlike the service's thread methods, which send unknown numbers to the UI thread.
class XJSTaskRunner : public XJSCefWrapper<CefTaskRunner, IJSApiCefTaskRunner> {
 public:
  bool IsSame(IJSApiCefTaskRunner* other) override;
  bool BelongsToCurrentThread() override;
  bool BelongsToThread(int32_t threadId) override;
  bool PostTask(IJSApiCefTask* task) override;
  bool PostDelayedTask(IJSApiCefTask* task, int64_t delayMs) override;
};

// Runs the host's task on the thread CEF posted it to.
class XJSCefTask : public XJSCefAdapter<CefTask, IJSApiCefTask> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void Execute() override { host()->Execute(); }
};
