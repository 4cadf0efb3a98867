// Printing.
#pragma once

#include "include/cef_base.h"

class CefBrowser;

class CefPrintHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnPrintStart(CefRefPtr<CefBrowser> /*browser*/) {}
};
