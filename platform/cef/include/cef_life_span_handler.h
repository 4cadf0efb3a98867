// Browser life span: popups, creation, closing.
#pragma once

#include "include/cef_base.h"
#include "include/cef_values.h"

class CefBrowser;
class CefClient;
class CefFrame;

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  // On TID_UI before a popup is created; true cancels it. client, windowInfo, settings and
  // extra_info may be changed; client starts as the opener's client.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, const CefString& /*target_url*/,
                             const CefString& /*target_frame_name*/, WindowOpenDisposition /*target_disposition*/,
                             bool /*user_gesture*/, const CefPopupFeatures& /*popupFeatures*/,
                             CefWindowInfo& /*windowInfo*/, CefRefPtr<CefClient>& /*client*/,
                             CefBrowserSettings& /*settings*/, CefRefPtr<CefDictionaryValue>& /*extra_info*/,
                             bool* /*no_javascript_access*/) {
    return false;
  }
  virtual void OnAfterCreated(CefRefPtr<CefBrowser> /*browser*/) {}
  // false lets the runtime close the browser's window itself.
  virtual bool DoClose(CefRefPtr<CefBrowser> /*browser*/) { return false; }
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> /*browser*/) {}
};
