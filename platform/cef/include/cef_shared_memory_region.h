// A read-only shared memory region carried by a process message.
#pragma once

#include "include/cef_base.h"

class CefSharedMemoryRegion : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual size_t Size() = 0;
  virtual const void* Memory() = 0;
};
