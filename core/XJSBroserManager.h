// The browser registry: the CEF browsers of the process by browser identifier (one per service).
#pragma once

#include "include/cef_base.h"

class XJSBroserManager : public CefBaseRefCounted {
 public:
  XJSBroserManager() = default;

 private:
  ~XJSBroserManager() override = default;

  IMPLEMENT_REFCOUNTING(XJSBroserManager);
  DISALLOW_COPY_AND_ASSIGN(XJSBroserManager);
};
