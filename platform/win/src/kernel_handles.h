// The process's table of numbered kernel handles (file mappings and processes), kept once per process
// in the system part of the stand-in. Events are objects of their own module (sync_objects.cpp) whose
// handle is the object's address; a table handle is below 0x10000, where no object can lie, so
// CloseHandle tells the two apart by value.
#pragma once

#include <cstdint>

#include <windows.h>

namespace fpwin {

// GetCurrentProcess's pseudo handle.
inline HANDLE currentProcessPseudoHandle() { return reinterpret_cast<HANDLE>(intptr_t(-1)); }

inline bool isTableHandleValue(HANDLE handle) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  return value != 0 && value < 0x10000;
}

// CloseHandle for a table handle value: FALSE with ERROR_INVALID_HANDLE when it is not open.
BOOL closeTableHandle(HANDLE handle);

}  // namespace fpwin
