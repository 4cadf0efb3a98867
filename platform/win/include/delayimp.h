// The delay-load mechanism on POSIX: a module's imports from a late-bound library are resolved at
// their first call by __delayLoadHelper2, which asks the process's notification hook first (as the
// Windows helper does), then loads the library by its bare name, and raises a structured exception
// (excpt.h) when the library or the entry cannot be found.
//
// A delay-import descriptor names the library, the slot that keeps its module handle, and the
// import address table (IAT) with its parallel import name table (INT). A thunk passes the
// descriptor and its IAT slot; the helper fills the slot with the entry's address.
#pragma once

#include "windows.h"

#ifndef FP_FARPROC_DEFINED
#define FP_FARPROC_DEFINED
typedef INT_PTR(WINAPI* FARPROC)();
#endif

enum {
  dliStartProcessing = 0,     // before anything is done
  dliNotePreLoadLibrary = 1,  // before the helper loads the library itself
  dliNotePreGetProcAddress = 2,
  dliFailLoadLib = 3,         // the library could not be loaded
  dliFailGetProc = 4,         // the entry could not be found
  dliNoteEndProcessing = 5,
};

struct ImgDelayDescr {
  DWORD grAttrs;
  LPCSTR szName;                // the library's file name, e.g. "libcef.dll"
  HMODULE* phmod;               // where the module handle is kept once loaded
  FARPROC* pIAT;                // import address table, zero until bound
  const LPCSTR* pINT;           // import name table, parallel to pIAT
  DWORD cImports;
};
typedef const ImgDelayDescr* PCImgDelayDescr;

struct DelayLoadProc {
  BOOL fImportByName;
  union {
    LPCSTR szProcName;
    DWORD dwOrdinal;
  };
};

struct DelayLoadInfo {
  DWORD cb;              // size of this structure
  PCImgDelayDescr pidd;  // the descriptor being resolved
  FARPROC* ppfn;         // the IAT slot being bound
  LPCSTR szDll;          // the library's name
  DelayLoadProc dlp;     // the entry's name
  HMODULE hmodCur;       // the module once loaded
  FARPROC pfnCur;        // the entry once found
  DWORD dwLastError;     // the error of a failed load or lookup
};
typedef DelayLoadInfo* PDelayLoadInfo;

typedef FARPROC(WINAPI* PfnDliHook)(unsigned dliNotify, PDelayLoadInfo pdli);

// The process-wide hooks. A module that wants them defines them; the defaults are null.
extern "C" PfnDliHook __pfnDliNotifyHook2;
extern "C" PfnDliHook __pfnDliFailureHook2;

// Binds one import; returns the entry's address or raises FP_DELAYLOAD_MOD_NOT_FOUND /
// FP_DELAYLOAD_PROC_NOT_FOUND (with a pointer to the DelayLoadInfo as the one argument).
extern "C" FARPROC WINAPI __delayLoadHelper2(PCImgDelayDescr pidd, FARPROC* ppfnIATEntry);
