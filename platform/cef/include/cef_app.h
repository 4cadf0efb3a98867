// The application and CEF's life cycle.
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser_process_handler.h"
#include "include/cef_command_line.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_resource_bundle_handler.h"
#include "include/cef_scheme.h"

class CefApp : public virtual CefBaseRefCounted {
 public:
  virtual void OnBeforeCommandLineProcessing(const CefString& /*process_type*/,
                                             CefRefPtr<CefCommandLine> /*command_line*/) {}
  // Once in every process, on its main thread: a sub-process's CefExecuteProcess, the browser
  // process's CefInitialize. The registrar is not to be kept.
  virtual void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> /*registrar*/) {}
  virtual CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() { return nullptr; }
  virtual CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() { return nullptr; }
  virtual CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() { return nullptr; }
};

// In a sub-process (--type=...) runs it and answers its exit code; in the browser process answers -1.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void* windows_sandbox_info);
// Starts CEF in the browser process on the calling thread, which becomes TID_UI (with
// settings.multi_threaded_message_loop, TID_UI is a thread of the runtime's own instead). While a
// context exists a further call answers true and changes nothing.
bool CefInitialize(const CefMainArgs& args, const CefSettings& settings, CefRefPtr<CefApp> application,
                   void* windows_sandbox_info);
// Stops CEF, on the thread that called CefInitialize, after every browser has closed. Tasks posted
// to TID_UI, the FILE threads and TID_IO before it run; delayed tasks not yet due are released unrun.
void CefShutdown();
// Runs the UI tasks that are due and returns (not with a multi-threaded message loop).
void CefDoMessageLoopWork();
// Runs UI tasks until CefQuitMessageLoop (on the initialising thread, without a multi-threaded
// message loop).
void CefRunMessageLoop();
// Ends the CefRunMessageLoop that runs; ignored on any other thread or when none runs.
void CefQuitMessageLoop();
void CefSetOSModalLoop(bool osModalLoop);
void CefEnableHighDPISupport();

// Suite build: script injection bookkeeping and the user agent.
extern "C" {
CEF_EXPORT void cef_add_js_inject_info(const cef_string_t* a, const cef_string_t* b, const cef_string_t* c,
                                       const cef_string_t* d, const cef_string_t* e);
CEF_EXPORT void cef_remove_js_inject_info(const cef_string_t* key);
CEF_EXPORT void cef_sync_js_inject_info(void);
CEF_EXPORT void cef_clear_all_js_inject_info(void);
CEF_EXPORT cef_string_userfree_t cef_get_user_agent(void);
}
