// Duplicating handles, within the calling process or into another one.
#pragma once

#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

// Only section handles (CreateFileMappingW) are duplicated here, and only from the calling process:
// sourceProcess is GetCurrentProcess() or a handle of this process from OpenProcess; targetProcess is
// GetCurrentProcess() or an OpenProcess handle with PROCESS_DUP_HANDLE. The new handle is valid in the
// target process and independent of the source's: closing either leaves the other working. access is
// the new handle's access unless options has DUPLICATE_SAME_ACCESS; DUPLICATE_CLOSE_SOURCE closes the
// source handle, also when the duplication fails. targetHandle must not be null.
// Failures: ERROR_INVALID_HANDLE for a source that is no open section handle or a process value that
// is no process handle, ERROR_ACCESS_DENIED for a target process handle without PROCESS_DUP_HANDLE,
// ERROR_NOT_SUPPORTED for a source process other than the caller, ERROR_INVALID_PARAMETER for a null
// targetHandle, ERROR_NO_SYSTEM_RESOURCES when the target process can take no more handles.
//
// A handle granted to another process is recorded in that process's grant table, a file in /dev/shm
// that names it by its identifier and start time, and is opened there on its first use (see
// file_mapping.cpp); the granting process must still be running at that moment.
BOOL WINAPI DuplicateHandle(HANDLE sourceProcess, HANDLE sourceHandle, HANDLE targetProcess,
                            HANDLE* targetHandle, DWORD desiredAccess, BOOL inheritHandle, DWORD options);
