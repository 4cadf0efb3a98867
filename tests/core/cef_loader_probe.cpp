// Loads the CEF runtime with the plug-in folder unknown and prints the loaded module's path ("null"
// when nothing was loaded), for a test that runs it from a folder of its choice.
#include <cstdio>

#include <QString>

#include <windows.h>

#include "core/cef_library_loader.h"

int main() {
  HMODULE module = loadCefLibrary();
  if (!module) {
    std::printf("null\n");
    return 0;
  }
  wchar_t path[4096] = {};
  const DWORD length = GetModuleFileNameW(module, path, 4096);
  std::printf("%s\n", QString::fromWCharArray(path, int(length)).toUtf8().constData());
  return 0;
}
