// CEF's four load events, logged and forwarded to a host load handler. Standalone (render process,
// wrapHostLoadHandler) that is all; as a part of a browser client (XCefClient) the same events also
// feed the browser's page-performance record through the two virtual operations below, which do
// nothing here. The part has no reference count of its own: the object it is part of counts for
// it (XJSCefRefCounted), so inside a client it holds a second reference to the client's host.
#pragma once

#include <QVariantMap>

#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_client.h"
#include "include/cef_load_handler.h"

class XJSCefUrlBlockManager;

class XJSLoadHandler : public CefLoadHandler {
 public:
  void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                            bool canGoForward) override;
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, TransitionType transition_type) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;

  // One CefPerfTimingType event of the browser (borrowed, may be null) with its parameters.
  virtual void UpdateCefPerfTiming(IJSApiCefBrowser* browser, int event, const QVariantMap& params);
  virtual void ResetCefPerfTiming();

 protected:
  // Takes a reference to host (never null), given back by the destructor.
  explicit XJSLoadHandler(IJSApiCefLoadHandler* host) : loadHost_(XJSComPtr<IJSApiCefLoadHandler>::retain(host)) {}
  ~XJSLoadHandler() override = default;

  // The host handler the events go to: borrowed, never null.
  IJSApiCefLoadHandler* loadHost() const { return loadHost_.get(); }
  // The URL block policy that judges this handler's frames: the process service's manager, none
  // before a service exists. Borrowed (the manager lives as long as the process).
  virtual XJSCefUrlBlockManager* UrlBlockManager();

 private:
  const XJSComPtr<IJSApiCefLoadHandler> loadHost_;
};

// Null for a null host handler; otherwise a new standalone handler holding one reference to it.
CefRefPtr<CefLoadHandler> wrapHostLoadHandler(IJSApiCefLoadHandler* host);
