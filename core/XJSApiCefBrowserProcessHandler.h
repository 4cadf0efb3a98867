// The host's browser-process handler as CEF's: forwards CEF's three process-level events unchanged,
// on whatever thread CEF calls them.
//   CefRefPtr<CefBrowserProcessHandler> handler = wrapHostBrowserProcessHandler(hostHandler);
// null for a null host handler; otherwise a new adapter holding one reference to it.
#pragma once

#include "bridge/adapter_family.h"
#include "core/interfaces/jsapi_app.h"
#include "include/cef_browser_process_handler.h"

class XJSApiCefBrowserProcessHandler
    : public XJSCefAdapter<CefBrowserProcessHandler, IJSApiCefBrowserProcessHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;

  void OnContextInitialized() override;
  // The host changes the child's command line through the wrapper it receives.
  void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) override;
  void OnScheduleMessagePumpWork(int64 delay_ms) override;
};

CefRefPtr<CefBrowserProcessHandler> wrapHostBrowserProcessHandler(IJSApiCefBrowserProcessHandler* handler);
