// Builds a process message that carries a block of memory instead of an argument list: the
// sender fills Memory(), Build() makes the message (the builder is invalid from then on), and
// the receiver reads the bytes through the message's GetSharedMemoryRegion().
#pragma once

#include "include/cef_process_message.h"

class CefSharedProcessMessageBuilder : public virtual CefBaseRefCounted {
 public:
  // A builder whose region has byte_size bytes (zeroed); an invalid one when the region cannot be
  // made (byte_size 0, or too large).
  static CefRefPtr<CefSharedProcessMessageBuilder> Create(const CefString& name, size_t byte_size);

  virtual bool IsValid() = 0;
  virtual size_t Size() = 0;    // 0 when invalid
  virtual void* Memory() = 0;   // writable until Build; null when invalid
  // The message, whose argument list is null; null when invalid. Invalidates the builder.
  virtual CefRefPtr<CefProcessMessage> Build() = 0;
};
