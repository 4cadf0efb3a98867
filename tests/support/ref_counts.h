// What a test reads of an interface without changing it.
#pragma once

#include <cstdint>

#include <windows.h>

// The reference count of an interface, read by adding and dropping one.
template <class I>
ULONG countOf(I* object) {
  object->AddRef();
  return object->Release();
}

// An out-pointer's value before a call that must leave it alone.
template <class I>
I* untouched() {
  return reinterpret_cast<I*>(static_cast<uintptr_t>(0x5a5a));
}
