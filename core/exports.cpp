// The library's two exports.
#include <windows.h>

struct IJSApiCefService;

extern "C" __attribute__((visibility("default"))) void CreateJSApiCefService(uint32_t, const wchar_t*, bool, bool,
                                                                             IJSApiCefService**) {}
extern "C" __attribute__((visibility("default"))) void SetIntranet(bool) {}
