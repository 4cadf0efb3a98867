// Frame life-cycle events.
#pragma once

#include "include/cef_base.h"

class CefBrowser;
class CefFrame;

class CefFrameHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnFrameCreated(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/) {}
  virtual void OnFrameAttached(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, bool /*reattached*/) {}
  virtual void OnFrameDetached(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/) {}
  virtual void OnMainFrameChanged(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*old_frame*/, CefRefPtr<CefFrame> /*new_frame*/) {}
};
