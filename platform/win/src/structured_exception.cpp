// Structured exceptions raised as C++ exceptions (see excpt.h).
#include "excpt.h"

#include <algorithm>

namespace {
thread_local EXCEPTION_RECORD currentRecord = {};
thread_local EXCEPTION_POINTERS currentPointers = {&currentRecord, nullptr};
thread_local bool handled = false;
thread_local EXCEPTION_RECORD beforeAccepted = {};  // what was current before the accepting filter
}

StructuredException::StructuredException(DWORD code, DWORD flags, DWORD argc, const ULONG_PTR* argv)
    : code_(code), flags_(flags), argc_(argv ? std::min<DWORD>(argc, EXCEPTION_MAXIMUM_PARAMETERS) : 0),
      argv_{} {
  std::copy(argv, argv + argc_, argv_);
}

void WINAPI RaiseException(DWORD code, DWORD flags, DWORD argc, const ULONG_PTR* argv) {
  // Bit 28 is reserved by the system and cleared on raise, as Windows does.
  throw StructuredException(code & ~0x10000000UL, flags, argc, argv);
}

DWORD GetExceptionCode() { return currentRecord.ExceptionCode; }

PEXCEPTION_POINTERS GetExceptionInformation() { return &currentPointers; }

bool fpSehRunFilter(const StructuredException& e, const std::function<int()>& filter) {
  const EXCEPTION_RECORD outer = currentRecord;
  currentRecord = EXCEPTION_RECORD{};
  currentRecord.ExceptionCode = e.code();
  currentRecord.ExceptionFlags = e.flags();
  currentRecord.NumberParameters = e.argumentCount();
  for (DWORD i = 0; i < e.argumentCount(); ++i) currentRecord.ExceptionInformation[i] = e.argument(i);
  const bool accepted = filter() == EXCEPTION_EXECUTE_HANDLER;
  if (accepted) {
    beforeAccepted = outer;
  } else {
    currentRecord = outer;
  }
  handled = accepted;
  return accepted;
}

FpSehHandlerScope::FpSehHandlerScope() : handled_(handled), previous_(beforeAccepted) { handled = false; }

FpSehHandlerScope::~FpSehHandlerScope() {
  if (handled_) currentRecord = previous_;
}
