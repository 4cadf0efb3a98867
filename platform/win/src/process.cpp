// The calling process's pseudo handle and its termination.
#include <unistd.h>

#include "windows.h"

#include "kernel_handles.h"

HANDLE WINAPI GetCurrentProcess() { return fpwin::currentProcessPseudoHandle(); }

BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode) {
  if (process != fpwin::currentProcessPseudoHandle()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  _exit(int(exitCode));
}
