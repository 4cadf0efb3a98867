// The library's entry point and the process-wide state it sets up.
#pragma once

#include <mutex>

#include <QString>

#include <windows.h>

#include "core/interfaces/jsapi_entry.h"
#include "core/interfaces/jsapi_export.h"
#include "core/interfaces/jsapi_service.h"

// The CEF plug-in directory (native separators); empty until CreateJSApiCefService, which sets it on
// every call. The CEF runtime loader reads it. A repeated creation may set it on one thread while
// another sets it too, or makes the first CEF call that reads it, so every access takes its lock.
class XCefPluginDir {
 public:
  QString get() const;
  void set(const QString& dir);

 private:
  mutable std::mutex mutex_;
  QString dir_;  // guarded by mutex_
};
extern XCefPluginDir cefPluginDir;

// Loads the module at modulePath (never unloaded) and calls its "CreateIpcBrowserServiceMgr"(service,
// out); E_FAIL, with a Warning line, when it cannot be loaded or lacks the export.
HRESULT loadIpcBrowserServiceMgr(const wchar_t* modulePath, IJSApiCefService* service,
                                 IJSApiIpcBrowserServiceMgr** out);
