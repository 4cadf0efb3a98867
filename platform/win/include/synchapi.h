// Critical sections: recursive locks owned by a thread, which spins up to the spin count before it
// blocks. The fields keep Windows' names; SpinCount holds the count given at initialisation.
#pragma once

typedef struct _RTL_CRITICAL_SECTION {
  void* DebugInfo;  // the stand-in's lock
  LONG LockCount;
  LONG RecursionCount;  // nesting of the owning thread
  HANDLE OwningThread;
  HANDLE LockSemaphore;
  ULONG_PTR SpinCount;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
// Waits without a time-out; the owning thread may enter again and must leave as often.
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);
