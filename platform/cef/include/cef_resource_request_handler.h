// Per-request resource events, called on TID_IO.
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
  // RV_CONTINUE goes on, RV_CANCEL fails the load, RV_CONTINUE_ASYNC waits for the callback.
  virtual ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/,
                                           CefRefPtr<CefRequestCallback> /*callback*/) {
    return RV_CONTINUE;
  }
  virtual CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/) {
    return nullptr;
  }
  virtual void OnResourceRedirect(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefResponse> /*response*/,
                                  CefString& /*new_url*/) {}
  // true restarts the request (the handler changed it).
  virtual bool OnResourceResponse(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefResponse> /*response*/) {
    return false;
  }
  virtual CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/,
                                                                 CefRefPtr<CefResponse> /*response*/) {
    return nullptr;
  }
  virtual void OnResourceLoadComplete(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, CefRefPtr<CefResponse> /*response*/,
                                      URLRequestStatus /*status*/, int64 /*received_content_length*/) {}
  virtual void OnProtocolExecution(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/, bool& /*allow_os_execution*/) {}
};
