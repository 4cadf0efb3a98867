// Kernel objects: events with waits, closed through CloseHandle.
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <windows.h>

#include "kernel_handles.h"

namespace {

struct KernelObject {
  virtual ~KernelObject() = default;
};

struct Event : KernelObject {
  Event(bool manual, bool signalled) : manualReset(manual), state(signalled) {}
  const bool manualReset;
  bool state;
  std::mutex mutex;
  std::condition_variable changed;
};

Event* asEvent(HANDLE handle) {
  if (fpwin::isTableHandleValue(handle)) return nullptr;  // a file mapping or process, never an event
  return dynamic_cast<Event*>(static_cast<KernelObject*>(handle));
}

}  // namespace

HANDLE WINAPI CreateEventW(void* /*attributes*/, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (name) {  // named events are not supported here
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return static_cast<KernelObject*>(new Event(manualReset != FALSE, initialState != FALSE));
}

BOOL WINAPI SetEvent(HANDLE handle) {
  Event* event = asEvent(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(event->mutex);
    event->state = true;
  }
  if (event->manualReset) event->changed.notify_all();
  else event->changed.notify_one();
  return TRUE;
}

BOOL WINAPI ResetEvent(HANDLE handle) {
  Event* event = asEvent(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(event->mutex);
  event->state = false;
  return TRUE;
}

DWORD WINAPI WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  Event* event = asEvent(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  std::unique_lock<std::mutex> lock(event->mutex);
  const auto signalled = [event] { return event->state; };
  if (milliseconds == INFINITE) {
    event->changed.wait(lock, signalled);
  } else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
    return WAIT_TIMEOUT;
  }
  if (!event->manualReset) event->state = false;
  return WAIT_OBJECT_0;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (fpwin::isTableHandleValue(handle)) return fpwin::closeTableHandle(handle);
  delete static_cast<KernelObject*>(handle);
  return TRUE;
}
