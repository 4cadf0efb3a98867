// The task runner wrapper and the task adapter.
#pragma once

#include "bridge/task_api.h"
#include "bridge/adapter_family.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_task.h"

class XJSTaskRunner : public XJSCefWrapper<CefTaskRunner, IJSApiCefTaskRunner> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefTaskRunner)
};

// Runs the host's task on the thread CEF posted it to.
class XJSCefTask : public XJSCefAdapter<CefTask, IJSApiCefTask> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void Execute() override { host()->Execute(); }
};
