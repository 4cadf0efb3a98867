// Per-request resource events, called on TID_IO. Browser and frame may be null for requests that come
// from no browser. Requests and responses are read-only except where a method says otherwise.
#pragma once

#include "include/cef_base.h"
#include "include/cef_callback.h"
#include "include/cef_cookie.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"
#include "include/cef_response_filter.h"

class CefBrowser;
class CefFrame;

// Asked per cookie: CanSendCookie for each stored cookie that matches the request before it is sent,
// CanSaveCookie for each cookie of the response's Set-Cookie headers; false keeps it back.
class CefCookieAccessFilter : public virtual CefBaseRefCounted {
 public:
  virtual bool CanSendCookie(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, const CefCookie& /*cookie*/) { return true; }
  virtual bool CanSaveCookie(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefResponse> /*response*/,
                             const CefCookie& /*cookie*/) {
    return true;
  }
};

class CefResourceRequestHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_return_value_t ReturnValue;
  typedef cef_urlrequest_status_t URLRequestStatus;

  virtual CefRefPtr<CefCookieAccessFilter> GetCookieAccessFilter(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/) {
    return nullptr;
  }
  // The request is writable here (a changed URL is a redirect). RV_CONTINUE goes on, RV_CANCEL fails
  // the load, RV_CONTINUE_ASYNC waits for the callback (from any thread).
  virtual ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/,
                                           CefRefPtr<CefRequestCallback> /*callback*/) {
    return RV_CONTINUE;
  }
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/) {
    return nullptr;
  }
  // new_url may be changed.
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefResponse> /*response*/,
                                  CefString& /*new_url*/) {}
  // The request is writable: true restarts it as changed (a changed URL is a redirect).
  virtual bool OnResourceResponse(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefResponse> /*response*/) {
    return false;
  }
  virtual CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/,
                                                                 CefRefPtr<CefResponse> /*response*/) {
    return nullptr;
  }
  // Once for every request, also one that was cancelled or whose browser has gone meanwhile.
  virtual void OnResourceLoadComplete(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefResponse> /*response*/,
                                      URLRequestStatus /*status*/, int64 /*received_content_length*/) {}
  // A navigation to a URL of an unknown scheme; it fails with ERR_UNKNOWN_URL_SCHEME afterwards.
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, bool& /*allow_os_execution*/) {}
};
