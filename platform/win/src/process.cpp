// The calling process's pseudo handle and its termination.
#include <unistd.h>

#include "windows.h"

namespace {
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(intptr_t(-1));
}

HANDLE WINAPI GetCurrentProcess() { return kCurrentProcess; }

BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode) {
  if (process != kCurrentProcess) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  _exit(int(exitCode));
}
