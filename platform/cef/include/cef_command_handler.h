// Browser commands.
#pragma once

#include "include/cef_base.h"

class CefBrowser;

class CefCommandHandler : public virtual CefBaseRefCounted {
 public:
  virtual bool OnChromeCommand(CefRefPtr<CefBrowser> /*browser*/, int /*command_id*/, cef_window_open_disposition_t /*disposition*/) { return false; }
};
