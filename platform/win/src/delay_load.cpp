// The delay-load helper (see delayimp.h) over the stand-in's own LoadLibraryExW/GetProcAddress,
// so that a bare name is searched for as Windows does and failures carry Windows error codes.
#include "delayimp.h"

#include <mutex>
#include <string>

#include "excpt.h"

// Weak defaults: a module that defines the hooks replaces them at link time.
extern "C" {
__attribute__((weak)) PfnDliHook __pfnDliNotifyHook2 = nullptr;
__attribute__((weak)) PfnDliHook __pfnDliFailureHook2 = nullptr;
}

namespace {

// Binding is serialised; recursive, since a hook may itself call a delay-loaded entry of another
// library of the module.
std::recursive_mutex& bindMutex() {
  static std::recursive_mutex m;
  return m;
}

HMODULE loadByName(LPCSTR name) {
  const std::string narrow(name);
  const std::wstring wide(narrow.begin(), narrow.end());  // library names are ASCII
  return LoadLibraryExW(wide.c_str(), nullptr, 0);
}

FARPROC callHook(PfnDliHook hook, unsigned notice, DelayLoadInfo* info) {
  return hook ? hook(notice, info) : nullptr;
}

// The information of the last failure on this thread: the raised exception points to it, since the
// helper's own frame is gone by the time a guard's handler runs.
thread_local DelayLoadInfo lastFailure;

[[noreturn]] void raise(DWORD code, const DelayLoadInfo* info) {
  lastFailure = *info;
  ULONG_PTR arg = reinterpret_cast<ULONG_PTR>(&lastFailure);
  RaiseException(code, 0, 1, &arg);
}

}  // namespace

extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr pidd, FARPROC* ppfnIATEntry) {
  std::lock_guard<std::recursive_mutex> lock(bindMutex());
  if (FARPROC bound = __atomic_load_n(ppfnIATEntry, __ATOMIC_ACQUIRE)) return bound;

  DelayLoadInfo info{};
  info.cb = sizeof(info);
  info.pidd = pidd;
  info.ppfn = ppfnIATEntry;
  info.szDll = pidd->szName;
  info.dlp.fImportByName = TRUE;
  info.dlp.szProcName = pidd->pINT[ppfnIATEntry - pidd->pIAT];
  info.hmodCur = *pidd->phmod;

  if (FARPROC direct = callHook(__pfnDliNotifyHook2, dliStartProcessing, &info)) {
    __atomic_store_n(ppfnIATEntry, direct, __ATOMIC_RELEASE);
    return direct;
  }

  if (!info.hmodCur) {
    HMODULE module = reinterpret_cast<HMODULE>(callHook(__pfnDliNotifyHook2, dliNotePreLoadLibrary, &info));
    if (!module) {
      module = loadByName(info.szDll);
      if (!module) info.dwLastError = GetLastError();
    }
    if (!module) {
      module = reinterpret_cast<HMODULE>(callHook(__pfnDliFailureHook2, dliFailLoadLib, &info));
      if (!module) raise(FP_DELAYLOAD_MOD_NOT_FOUND, &info);
    }
    info.hmodCur = module;
    *pidd->phmod = module;
  }

  FARPROC entry = callHook(__pfnDliNotifyHook2, dliNotePreGetProcAddress, &info);
  if (!entry) entry = GetProcAddress(info.hmodCur, info.dlp.szProcName);
  if (!entry) {
    info.dwLastError = GetLastError();
    entry = callHook(__pfnDliFailureHook2, dliFailGetProc, &info);
    if (!entry) raise(FP_DELAYLOAD_PROC_NOT_FOUND, &info);
  }
  info.pfnCur = entry;
  __atomic_store_n(ppfnIATEntry, entry, __ATOMIC_RELEASE);
  callHook(__pfnDliNotifyHook2, dliNoteEndProcessing, &info);
  return entry;
}
