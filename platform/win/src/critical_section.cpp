// Critical sections over a recursive mutex.
#include <mutex>

#include <windows.h>

namespace {

std::recursive_mutex& lockOf(LPCRITICAL_SECTION section) {
  return *static_cast<std::recursive_mutex*>(section->DebugInfo);
}

// The owner's bookkeeping, changed only by the thread that holds the lock.
void entered(LPCRITICAL_SECTION section) {
  if (++section->RecursionCount == 1) section->OwningThread = reinterpret_cast<HANDLE>(1);
}

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section) {
  InitializeCriticalSectionAndSpinCount(section, 0);
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  section->DebugInfo = new std::recursive_mutex;
  section->LockCount = -1;
  section->RecursionCount = 0;
  section->OwningThread = nullptr;
  section->LockSemaphore = nullptr;
  section->SpinCount = spinCount;
  return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section) {
  std::recursive_mutex& lock = lockOf(section);
  bool owned = false;
  for (ULONG_PTR spin = 0; spin < section->SpinCount && !owned; ++spin) owned = lock.try_lock();
  if (!owned) lock.lock();
  entered(section);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!lockOf(section).try_lock()) return FALSE;
  entered(section);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (--section->RecursionCount == 0) section->OwningThread = nullptr;
  lockOf(section).unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete &lockOf(section);
  section->DebugInfo = nullptr;
}
