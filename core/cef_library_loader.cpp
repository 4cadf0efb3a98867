#include "core/cef_library_loader.h"

#include <cstring>
#include <string>

#include <QDir>
#include <QString>

#include "core/frameport_entry.h"
#include "include/internal/cef_string_types.h"

const wchar_t kCefRuntimeFileName[] = L"libcef.dll";
const wchar_t kCefPluginMarkerFileName[] = L"__attr.plg";

namespace {

constexpr char kCefRuntimeName[] = "libcef.dll";

std::wstring inFolder(const QString& folder, const wchar_t* fileName) {
  return QDir::toNativeSeparators(folder + QDir::separator() + QString::fromWCharArray(fileName)).toStdWString();
}

// Failures that say nothing about the installed files: the marker stays.
bool isTransientLoadError(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_NO_SYSTEM_RESOURCES || error == ERROR_COMMITMENT_LIMIT;
}

}  // namespace

HMODULE loadCefLibrary() {
  const QString folder = cefPluginDir.get();
  const std::wstring path = folder.isEmpty() ? std::wstring(kCefRuntimeFileName) : inFolder(folder, kCefRuntimeFileName);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module) return module;
  const DWORD error = GetLastError();
  if (!folder.isEmpty() && !isTransientLoadError(error)) {
    DeleteFileW(inFolder(folder, kCefPluginMarkerFileName).c_str());  // a missing marker is no error
  }
  return nullptr;
}

void bindCefRuntime() {
  cef_string_utf16_t empty = {};
  cef_string_utf16_clear(&empty);  // clearing an empty string is a no-op
}

FARPROC WINAPI cefDelayLoadHook(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
  if (std::strcmp(info->szDll, kCefRuntimeName) != 0) return nullptr;
  return reinterpret_cast<FARPROC>(loadCefLibrary());
}

// The process's notification hook, fixed at link time (the build keeps this object in every link that
// takes the library).
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = cefDelayLoadHook;
}
