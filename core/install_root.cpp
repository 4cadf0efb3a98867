#include "core/install_root.h"

#include <algorithm>
#include <vector>

#include <QDir>
#include <QString>

#include <windows.h>

namespace {

// MAX_PATH, where most paths fit; longer ones are read again into larger buffers, up to the longest
// path Windows can hand out.
constexpr DWORD kFirstPathBuffer = 260;
constexpr DWORD kLongestPath = 32768;

const wchar_t kSeparator = wchar_t(QDir::separator().unicode());

// The full path of a module's file (null: the executable); empty when it cannot be read.
std::wstring modulePath(HMODULE module) {
  std::vector<wchar_t> buffer;
  for (DWORD size = kFirstPathBuffer;; size = std::min(size * 2, kLongestPath)) {
    buffer.assign(size, L'\0');
    const DWORD length = GetModuleFileNameW(module, buffer.data(), size);
    if (length == 0) return std::wstring();
    // A path that filled the buffer was cut: read it again into a larger one.
    if (length < size) return std::wstring(buffer.data(), length);
    if (size == kLongestPath) return std::wstring();
  }
}

// The folder of a module's file (null: the executable); empty when its path cannot be read.
std::wstring moduleFolder(HMODULE module) {
  const std::wstring full = modulePath(module);
  const size_t cut = full.rfind(kSeparator);
  return cut == std::wstring::npos ? full : full.substr(0, cut);
}

std::wstring installRootFromRegistry() {
  static const wchar_t kKey[] = L"Software\\Corvane\\Ordala\\6.0\\Common";
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS &&
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::wstring();
  // UTF-16 code units, as the registry stores them.
  char16_t value[512] = {};
  DWORD size = sizeof value;
  DWORD type = REG_NONE;
  const LSTATUS status = RegQueryValueExW(key, L"InstallRoot", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::wstring();
  // A value stored without its terminator ends where its data end, never past them.
  const size_t units = std::min<size_t>(size / sizeof(char16_t), sizeof value / sizeof(char16_t));
  size_t length = 0;
  while (length < units && value[length] != u'\0') ++length;
  if (length == 0) return std::wstring();
  return QString::fromUtf16(value, int(length)).toStdWString() + kSeparator + L"ordala6";
}

}  // namespace

bool isInstallRoot(const std::wstring& directory) {
  if (directory.empty()) return false;
  const std::wstring marker = directory + kSeparator + L"vra.dll";
  return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring installRootFromLoadedModules() {
  for (const wchar_t* name : {L"vralite.dll", L"xrpt.dll", L"xrt.dll"}) {
    HMODULE module = GetModuleHandleW(name);
    if (!module) continue;
    const std::wstring folder = moduleFolder(module);
    if (isInstallRoot(folder)) return folder;
  }
  return std::wstring();
}

std::wstring installRoot() {
  const std::wstring executableFolder = moduleFolder(nullptr);
  if (isInstallRoot(executableFolder)) return executableFolder;
  const std::wstring fromModules = installRootFromLoadedModules();
  if (!fromModules.empty()) return fromModules;
  const std::wstring fromRegistry = installRootFromRegistry();
  if (isInstallRoot(fromRegistry)) return fromRegistry;
  return std::wstring();
}
