// The test module's delay-load hook: loads the runtime from the build's module folder.
#include <delayimp.h>
#include <dlfcn.h>

#include <cstring>

namespace {
FARPROC WINAPI loadRuntimeFromBuild(unsigned code, PDelayLoadInfo info) {
  if (code != dliNotePreLoadLibrary || std::strcmp(info->szDll, "libcef.dll") != 0) return nullptr;
  return reinterpret_cast<FARPROC>(dlopen(FRAMEPORT_MODULE_DIR "/libcef.dll", RTLD_NOW | RTLD_LOCAL));
}
}  // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = loadRuntimeFromBuild;
}
