// Structured exceptions on POSIX: a raised exception is a C++ exception of type
// StructuredException, and __try/__except map onto try/catch so that guarded product code reads
// as on Windows:
//
//   __try { ok = CefInitialize(...); } __except (EXCEPTION_EXECUTE_HANDLER) { ok = false; }
//
// The filter expression is evaluated with GetExceptionCode() and GetExceptionInformation() naming
// the raised exception; a filter that answers EXCEPTION_CONTINUE_SEARCH passes it on to an outer
// guard. Resuming at the faulting instruction (EXCEPTION_CONTINUE_EXECUTION) does not exist here
// and also continues the search. Unlike Windows, the filter runs after the guarded block's locals
// are destroyed. Only StructuredException is caught: ordinary C++ exceptions pass through a guard.
// __try is `try` (as the C++ library defines it too); __except must directly follow its block.
#pragma once

#include <functional>

#include "windows.h"

#define EXCEPTION_EXECUTE_HANDLER 1
#define EXCEPTION_CONTINUE_SEARCH 0
#define EXCEPTION_CONTINUE_EXECUTION (-1)

#define EXCEPTION_NONCONTINUABLE 0x1
#define EXCEPTION_MAXIMUM_PARAMETERS 15

// The delay-load helper's codes: VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND / _PROC_NOT_FOUND).
#define FP_DELAYLOAD_MOD_NOT_FOUND ((DWORD)0xC06D007EUL)
#define FP_DELAYLOAD_PROC_NOT_FOUND ((DWORD)0xC06D007FUL)

class __attribute__((visibility("default"))) StructuredException {
 public:
  StructuredException(DWORD code, DWORD flags, DWORD argc, const ULONG_PTR* argv);
  DWORD code() const { return code_; }
  DWORD flags() const { return flags_; }
  DWORD argumentCount() const { return argc_; }
  ULONG_PTR argument(DWORD i) const { return i < argc_ ? argv_[i] : 0; }

 private:
  DWORD code_;
  DWORD flags_;
  DWORD argc_;
  ULONG_PTR argv_[EXCEPTION_MAXIMUM_PARAMETERS];
};

typedef struct _EXCEPTION_RECORD {
  DWORD ExceptionCode;
  DWORD ExceptionFlags;
  struct _EXCEPTION_RECORD* ExceptionRecord;
  void* ExceptionAddress;
  DWORD NumberParameters;
  ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS];
} EXCEPTION_RECORD, *PEXCEPTION_RECORD;

typedef struct _EXCEPTION_POINTERS {
  PEXCEPTION_RECORD ExceptionRecord;
  void* ContextRecord;
} EXCEPTION_POINTERS, *PEXCEPTION_POINTERS;

// Raises a structured exception on the calling thread; never returns.
[[noreturn]] void WINAPI RaiseException(DWORD code, DWORD flags, DWORD argc, const ULONG_PTR* argv);

// In a filter (and in the handler it accepted): the code and the record of the exception.
DWORD GetExceptionCode();
PEXCEPTION_POINTERS GetExceptionInformation();

// The machinery of __except: runs the filter for e and notes whether it accepted; the handler
// block runs inside an FpSehHandlerScope that says so, right after the catch. When the handler
// ends, the exception that was current before the filter ran is current again, so a guard nested
// in a handler (or run by a filter) leaves the outer handler its own exception, as on Windows.
bool fpSehRunFilter(const StructuredException& e, const std::function<int()>& filter);

class FpSehHandlerScope {
 public:
  FpSehHandlerScope();
  ~FpSehHandlerScope();
  FpSehHandlerScope(const FpSehHandlerScope&) = delete;
  FpSehHandlerScope& operator=(const FpSehHandlerScope&) = delete;
  explicit operator bool() const { return handled_; }

 private:
  bool handled_;
  EXCEPTION_RECORD previous_;
};

#ifndef __try
#define __try try
#endif
#define __except(filter)                                                                      \
  catch (const ::StructuredException& fpSehRaised_) {                                         \
    if (!::fpSehRunFilter(fpSehRaised_, [&]() -> int { return static_cast<int>(filter); }))   \
      throw;                                                                                  \
  }                                                                                           \
  if (::FpSehHandlerScope fpSehScope_; fpSehScope_)
