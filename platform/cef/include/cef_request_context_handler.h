// Events of a request context.
#pragma once

#include "include/cef_base.h"
#include "include/cef_resource_request_handler.h"

class CefBrowser;
class CefFrame;
class CefRequestContext;

class CefRequestContextHandler : public virtual CefBaseRefCounted {
 public:
  // On TID_UI, once the context is ready.
  virtual void OnRequestContextInitialized(CefRefPtr<CefRequestContext> /*request_context*/) {}
  // On TID_IO for requests of browsers using the context, when the client's request handler gave
  // none for the request; the request is read-only.
  virtual CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(
      CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, CefRefPtr<CefRequest> /*request*/,
      bool /*is_navigation*/, bool /*is_download*/, const CefString& /*request_initiator*/,
      bool& /*disable_default_handling*/) {
    return nullptr;
  }
};
