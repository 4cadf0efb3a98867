// A host load handler as CEF's. Standalone (render process, wrapHostLoadHandler) it only logs and
// forwards CEF's four load events; as the base part of a browser client (XCefClient) the same events
// also feed the browser's page-performance record through the two virtual operations below, which
// do nothing here.
#pragma once

#include <QVariantMap>

#include "bridge/adapter_family.h"
#include "core/interfaces/jsapi_client.h"
#include "include/cef_load_handler.h"

class XJSCefUrlBlockManager;

class XJSLoadHandler : public XJSCefAdapter<CefLoadHandler, IJSApiCefLoadHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;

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
  // The URL block policy that judges this handler's frames: the process service's manager, none
  // before a service exists. Borrowed.
  virtual XJSCefUrlBlockManager* UrlBlockManager();

  ~XJSLoadHandler() override = default;
};

// Null for a null host handler; otherwise a new standalone handler holding one reference to it.
CefRefPtr<CefLoadHandler> wrapHostLoadHandler(IJSApiCefLoadHandler* host);
