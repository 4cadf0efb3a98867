// Process-level events of the browser process.
#pragma once

#include "include/cef_base.h"
#include "include/cef_client.h"
#include "include/cef_command_line.h"

class CefPreferenceRegistrar;

class CefBrowserProcessHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnRegisterCustomPreferences(int /*type*/, CefPreferenceRegistrar* /*registrar*/) {}
  // On the UI thread once CefInitialize has set up the context: before CefInitialize returns, unless
  // the message loop is multi-threaded.
  virtual void OnContextInitialized() {}
  // Before a child process starts; command_line may be changed.
  virtual void OnBeforeChildProcessLaunch(CefRefPtr<CefCommandLine> /*command_line*/) {}
  // With an external message pump: call CefDoMessageLoopWork after delay_ms (0: as soon as possible).
  virtual void OnScheduleMessagePumpWork(int64 /*delay_ms*/) {}
  virtual CefRefPtr<CefClient> GetDefaultClient() { return nullptr; }
};
