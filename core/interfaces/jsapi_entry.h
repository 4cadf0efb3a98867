// The library's two exported functions, as a host declares them: it loads the library and resolves
// "CreateJSApiCefService" and "SetIntranet" by name, as the function types below.
#pragma once

#include <cstdint>
#include <type_traits>

#include "jsapi_forward.h"

// C linkage, the platform's default C convention.
#if defined(_WIN32)
#define JSAPI_ENTRY_CALL __cdecl
#define JSAPI_ENTRY_VISIBILITY
#else
#define JSAPI_ENTRY_CALL
#define JSAPI_ENTRY_VISIBILITY __attribute__((visibility("default")))
#endif

extern "C" {

// Creates or returns the process-wide service and connects the sibling IPC module named by
// ipcModulePath. reserved is never read. out receives the service with one reference for the caller,
// or stays unwritten when no service can be handed out; a null out creates nothing.
JSAPI_ENTRY_VISIBILITY void JSAPI_ENTRY_CALL CreateJSApiCefService(uint32_t reserved, const wchar_t* ipcModulePath,
                                                                   bool startupFlag, bool preloadAccount,
                                                                   IJSApiCefService** out);

// The process-wide switch under which every URL check allows at once.
JSAPI_ENTRY_VISIBILITY void JSAPI_ENTRY_CALL SetIntranet(bool intranet);

}  // extern "C"

typedef void(JSAPI_ENTRY_CALL* CreateJSApiCefServiceFunction)(uint32_t reserved, const wchar_t* ipcModulePath,
                                                               bool startupFlag, bool preloadAccount,
                                                               IJSApiCefService** out);
typedef void(JSAPI_ENTRY_CALL* SetIntranetFunction)(bool intranet);

static_assert(std::is_same<decltype(&CreateJSApiCefService), CreateJSApiCefServiceFunction>::value,
              "the function type is the export's");
static_assert(std::is_same<decltype(&SetIntranet), SetIntranetFunction>::value, "the function type is the export's");
