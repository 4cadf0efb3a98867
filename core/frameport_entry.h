// The library's entry point and the process-wide state it sets up.
#pragma once

#include <QString>

#include <windows.h>

#include "core/interfaces/jsapi_entry.h"
#include "core/interfaces/jsapi_export.h"
#include "core/interfaces/jsapi_service.h"

// The CEF plug-in directory (native separators); empty until CreateJSApiCefService, which sets it on
// every call. The CEF runtime loader reads it.
extern QString cefPluginDir;

// Loads the module at modulePath (never unloaded) and calls its "CreateIpcBrowserServiceMgr"(service,
// out); E_FAIL, with a Warning line, when it cannot be loaded or lacks the export.
HRESULT loadIpcBrowserServiceMgr(const wchar_t* modulePath, IJSApiCefService* service,
                                 IJSApiIpcBrowserServiceMgr** out);
