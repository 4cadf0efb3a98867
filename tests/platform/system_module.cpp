// A module that reaches the Windows stand-in on its own, to show what one module does there is seen by
// the others of the process.
#include <windows.h>

#define FP_EXPORT extern "C" __attribute__((visibility("default")))

FP_EXPORT HWND fpModuleCreateWindow() {
  return CreateWindowExW(0, L"STATIC", L"module", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}
FP_EXPORT BOOL fpModuleDestroyWindow(HWND window) { return DestroyWindow(window); }
FP_EXPORT void fpModuleSetLastError(DWORD error) { SetLastError(error); }
