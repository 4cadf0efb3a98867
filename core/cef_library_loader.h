// The CEF runtime "libcef.dll" is imported through the delay-load mechanism: it is not loaded with
// the library but at the first CEF call, and from the suite's CEF plug-in folder rather than the
// default search path. The library's delay-load notification hook (fixed at link time) does the load.
#pragma once

#include <delayimp.h>
#include <windows.h>

// The runtime's file name and the plug-in folder's marker file.
extern const wchar_t kCefRuntimeFileName[];
extern const wchar_t kCefPluginMarkerFileName[];

// The library's notification hook: on the notice before the mechanism loads a library itself
// (dliNotePreLoadLibrary), and only for the library named exactly "libcef.dll" (case-sensitive), the
// module loadCefLibrary gives; null for every other notice and library, which leaves the mechanism's
// own behaviour in force.
FARPROC WINAPI cefDelayLoadHook(unsigned notification, PDelayLoadInfo info);

// Loads "libcef.dll" from cefPluginDir (the bare name while it is empty) with the altered search path,
// so that the runtime's own dependencies are found in its folder first. Null when that fails; then,
// unless the error is ERROR_ACCESS_DENIED, ERROR_NO_SYSTEM_RESOURCES or ERROR_COMMITMENT_LIMIT, the
// folder's marker file "__attr.plg" is deleted (when the folder is known). The module is never freed.
HMODULE loadCefLibrary();

// Makes a call into the runtime that changes nothing, so that the runtime is bound (or the delay-load
// mechanism raises its structured exception because it cannot be loaded) at a point of the caller's
// choosing, outside CEF's own helpers: on this platform a fault raised inside them (string conversions,
// structure destructors) cannot be unwound to the caller's guard.
void bindCefRuntime();
