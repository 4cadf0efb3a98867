// Kernel services of the stand-in: interlocked operations, last-error codes, module loading, module
// paths and file attributes. Grown as the library needs more.
#pragma once

inline LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// The calling thread's last error: per thread, and the same for every module of the process, as on
// Windows.
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD error);

// Module loading over the platform's dynamic loader. A module handle is the loader's handle; it stays
// valid while the module is loaded. A name without a folder is looked for beside the executable first,
// then on the loader's search path; a base name without any "." gets ".dll" appended, as on Windows.
// Failures set the last error: ERROR_MOD_NOT_FOUND (126) for a missing file or dependency,
// ERROR_ACCESS_DENIED (5), ERROR_BAD_EXE_FORMAT (193) for a file that is not a loadable module,
// ERROR_NO_SYSTEM_RESOURCES (1450) and ERROR_COMMITMENT_LIMIT (1455) when mapping it fails.
#ifndef FP_FARPROC_DEFINED
#define FP_FARPROC_DEFINED
typedef INT_PTR(WINAPI* FARPROC)();
#endif
// Casts an entry point to its real type (through void(*)(), which the compiler accepts for any
// function type).
template <class Function>
inline Function procAs(FARPROC entry) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(entry));
}
#define LOAD_WITH_ALTERED_SEARCH_PATH 0x00000008

HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
// file must be null. Of the flags only LOAD_WITH_ALTERED_SEARCH_PATH is implemented; any other is
// refused with ERROR_INVALID_PARAMETER (as Windows refuses invalid flags), so a caller that needs one
// shows. With that flag and a name that has a folder, the module's dependencies are looked for in its
// own folder first: those that lie there and are not loaded yet are loaded from there, and so are
// theirs (a loaded module is matched to a needed name by its soname, as the platform's loader does).
// Not emulated: the dependencies of a dependency found outside the folder, those without a soname, and
// Windows' standard order without the flag or for a bare name; these are found the platform loader's
// way (the needing module's run path, then the system's folders).
HMODULE WINAPI LoadLibraryExW(LPCWSTR fileName, HANDLE file, DWORD flags);
// Only the module's own exports, never what its dependencies export; ERROR_PROC_NOT_FOUND otherwise.
FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
BOOL WINAPI FreeLibrary(HMODULE module);
// An already loaded module, found by its file name (case-insensitive) or full path; never loads one and
// adds no reference. Null gives the executable.
HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
// The full path of a loaded module (null: the executable). size counts UTF-16 units, as on Windows: a
// path fits when it and its terminator take at most size units. Returns the wide characters written
// (one per character here) without the terminator. When the path does not fit, the longest run of
// whole characters within size - 1 units is written and terminated, size is returned and the last
// error is ERROR_INSUFFICIENT_BUFFER. 0 on failure.
DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// File attributes.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

DWORD WINAPI GetFileAttributesW(LPCWSTR fileName);
BOOL WINAPI DeleteFileW(LPCWSTR fileName);
// There are no short names here: the long form of an existing path is the path itself. Returns the
// length written (without terminator), the needed size in UTF-16 units including the terminator when
// the buffer is too small, 0 on failure.
DWORD WINAPI GetLongPathNameW(LPCWSTR shortPath, LPWSTR longPath, DWORD size);

// Events and waits. A handle from CreateEventW is closed with CloseHandle.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

// attributes is ignored; a named event is refused (ERROR_INVALID_PARAMETER).
HANDLE WINAPI CreateEventW(void* attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL WINAPI SetEvent(HANDLE event);
BOOL WINAPI ResetEvent(HANDLE event);
DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL WINAPI CloseHandle(HANDLE handle);

// Processes. GetCurrentProcess is the pseudo handle of the calling process (CloseHandle of it does
// nothing); TerminateProcess ends it at once with the exit code (no exit handlers or static destructors
// run). Only the calling process can be ended here (ERROR_INVALID_HANDLE for any other handle). A POSIX
// parent sees the code's low 8 bits, so an exit code of -1 reads as 255.
HANDLE WINAPI GetCurrentProcess();
BOOL WINAPI TerminateProcess(HANDLE process, UINT exitCode);
