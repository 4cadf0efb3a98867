// Receives a string asynchronously (a frame's source or text).
#pragma once

#include "include/cef_base.h"

class CefStringVisitor : public virtual CefBaseRefCounted {
 public:
  virtual void Visit(const CefString& string) = 0;
};
