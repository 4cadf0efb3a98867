// Stand-in for the subset of the Win32 API that frameport uses, implemented on POSIX.
// Types keep their Windows widths (LONG and ULONG are 32-bit even on LP64).
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef size_t SIZE_T;
// HRESULT is long as on Windows, a type apart from int, so that a conversion to an int result ranks
// as it does there; on LP64 it is 64-bit, and every constant is its 32-bit value sign-extended.
typedef long HRESULT;
typedef wchar_t WCHAR;
typedef char CHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef void* HANDLE;

#define FP_DECLARE_HANDLE(name) \
  struct name##__ { int unused; }; \
  typedef struct name##__* name
FP_DECLARE_HANDLE(HINSTANCE);
FP_DECLARE_HANDLE(HWND);
FP_DECLARE_HANDLE(HKEY);
FP_DECLARE_HANDLE(HMENU);
FP_DECLARE_HANDLE(HCURSOR);
typedef HINSTANCE HMODULE;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOTIMPL ((HRESULT)(int32_t)0x80004001UL)
#define E_NOINTERFACE ((HRESULT)(int32_t)0x80004002UL)
#define E_POINTER ((HRESULT)(int32_t)0x80004003UL)
#define E_FAIL ((HRESULT)(int32_t)0x80004005UL)
#define E_OUTOFMEMORY ((HRESULT)(int32_t)0x8007000EUL)
#define E_INVALIDARG ((HRESULT)(int32_t)0x80070057UL)
#define E_UNEXPECTED ((HRESULT)(int32_t)0x8000FFFFUL)
#define SUCCEEDED(hr) (((HRESULT)(int32_t)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(int32_t)(hr)) < 0)

#include "unknwn.h"
#include "winerror.h"
#include "winbase.h"
#include "synchapi.h"
#include "memoryapi.h"
#include "processthreadsapi.h"
#include "handleapi.h"
#include "winreg.h"
#include "winuser.h"
#include "oleauto.h"
