// File mappings: sections backed by the page file (the system's memory, never a disk file), views of
// them, and their handles. Implemented over memfd and mmap.
//
// A section handle is a small number (a multiple of 4, below 0x10000), as handles are on Windows, so
// that its value can be passed to other code, or to page script, as a 32-bit number. The section lives
// while any handle to it, in any process, or any view of it is open: closing the last handle leaves
// mapped views working.
#pragma once

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Page protections of a section (only these two are implemented; any other fails with
// ERROR_INVALID_PARAMETER).
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04

// Access rights of a section handle and of a view.
#define SECTION_QUERY 0x0001
#define SECTION_MAP_WRITE 0x0002
#define SECTION_MAP_READ 0x0004
#define SECTION_MAP_EXECUTE 0x0008
#define SECTION_EXTEND_SIZE 0x0010
#define SECTION_ALL_ACCESS 0x000F001F
#define FILE_MAP_WRITE SECTION_MAP_WRITE
#define FILE_MAP_READ SECTION_MAP_READ
#define FILE_MAP_ALL_ACCESS SECTION_ALL_ACCESS

// Views start at multiples of this.
#define FP_ALLOCATION_GRANULARITY 0x10000

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

// file must be INVALID_HANDLE_VALUE (a section of the page file; ERROR_INVALID_HANDLE for any other
// value, since disk files cannot be opened here); attributes is ignored. The size (high and low
// halves) must not be 0 (ERROR_INVALID_PARAMETER). Named sections are not implemented: a name fails
// with ERROR_INVALID_PARAMETER. ERROR_NOT_ENOUGH_MEMORY when the system cannot provide the memory.
// The handle has SECTION_ALL_ACCESS.
HANDLE WINAPI CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCWSTR name);
// A view of bytes from the offset (a multiple of the allocation granularity, else
// ERROR_MAPPED_ALIGNMENT); bytes 0 maps up to the section's end. access is FILE_MAP_READ,
// FILE_MAP_WRITE (read and write) or FILE_MAP_ALL_ACCESS (any other value: ERROR_INVALID_PARAMETER).
// Failures: ERROR_INVALID_HANDLE for a value that is no open section handle of this process,
// ERROR_ACCESS_DENIED when the handle lacks the access, when a writable view is asked of a read-only
// section, or when the view would reach past the section's end. Null on failure.
LPVOID WINAPI MapViewOfFile(HANDLE fileMappingObject, DWORD desiredAccess, DWORD fileOffsetHigh,
                            DWORD fileOffsetLow, SIZE_T numberOfBytesToMap);
// Writes the view's pages from base (any address inside a view) for bytes (0: to the view's end) to the
// section. ERROR_INVALID_ADDRESS when base is in no view of this process or the range reaches past the
// view.
BOOL WINAPI FlushViewOfFile(LPCVOID baseAddress, SIZE_T numberOfBytesToFlush);
// base must be what MapViewOfFile returned; ERROR_INVALID_ADDRESS for any other address, and for a view
// unmapped already.
BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress);
