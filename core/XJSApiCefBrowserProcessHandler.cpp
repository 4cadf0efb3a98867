#include "core/XJSApiCefBrowserProcessHandler.h"

#include "bridge/dom_menu.h"
#include "bridge/wrapper_factories.h"

void XJSApiCefBrowserProcessHandler::OnContextInitialized() { host()->OnContextInitialized(); }

void XJSApiCefBrowserProcessHandler::OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> command_line) {
  forwardToHost(host(), &IJSApiCefBrowserProcessHandler::OnBeforeChildProcessLaunch, command_line);
}

void XJSApiCefBrowserProcessHandler::OnScheduleMessagePumpWork(int64 delay_ms) {
  host()->OnScheduleMessagePumpWork(delay_ms);
}

CefRefPtr<CefBrowserProcessHandler> wrapHostBrowserProcessHandler(IJSApiCefBrowserProcessHandler* handler) {
  return wrapHostWith<XJSApiCefBrowserProcessHandler>(handler);
}
