// Keyboard events before and after the renderer sees them.
#pragma once

#include "include/cef_base.h"

class CefBrowser;

class CefKeyboardHandler : public virtual CefBaseRefCounted {
 public:
  virtual bool OnPreKeyEvent(CefRefPtr<CefBrowser> /*browser*/, const CefKeyEvent& /*event*/, CefEventHandle /*os_event*/,
                             bool* /*is_keyboard_shortcut*/) {
    return false;
  }
  virtual bool OnKeyEvent(CefRefPtr<CefBrowser> /*browser*/, const CefKeyEvent& /*event*/, CefEventHandle /*os_event*/) { return false; }
};
