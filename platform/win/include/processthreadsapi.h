// Process identifiers and process handles (besides GetCurrentProcess and TerminateProcess in winbase.h).
#pragma once

#define PROCESS_TERMINATE 0x0001
#define PROCESS_DUP_HANDLE 0x0040
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x001FFFFF

DWORD WINAPI GetCurrentProcessId();
// A handle to a running process, closed with CloseHandle; it names the process it was opened for even
// once that process ends. ERROR_INVALID_PARAMETER for 0 or for an identifier no running process has.
// inheritHandle is ignored (there is no process creation here).
HANDLE WINAPI OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
