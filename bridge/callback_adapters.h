// The host's one-method callbacks as CEF's: each adapter calls its host's one method with CEF's
// arguments in host types, on the thread on which CEF calls it; the host's result is not used. CEF
// may call one once or never.
#pragma once

#include <vector>

#include "bridge/adapter_family.h"
#include "core/interfaces/jsapi_callbacks.h"
#include "include/cef_browser.h"
#include "include/cef_callback.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "include/cef_resource_handler.h"
#include "include/cef_v8.h"

class XJSCefCompletionCallback : public XJSCefAdapter<CefCompletionCallback, IJSApiCefCompletionCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnComplete() override;
};

class XJSCefDeleteCookiesCallback : public XJSCefAdapter<CefDeleteCookiesCallback, IJSApiCefDeleteCookiesCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnComplete(int num_deleted) override;
};

class XJSCefSetCookieCallback : public XJSCefAdapter<CefSetCookieCallback, IJSApiCefSetCookieCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnComplete(bool success) override;
};

// The image reaches the host as a wrapper released after the call (null for none).
class XJSCefDownloadImageCallback : public XJSCefAdapter<CefDownloadImageCallback, IJSApiCefDownloadImageCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnDownloadImageFinished(const CefString& image_url, int http_status_code, CefRefPtr<CefImage> image) override;
};

class XJSCefPdfPrintCallback : public XJSCefAdapter<CefPdfPrintCallback, IJSApiCefPdfPrintCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnPdfPrintFinished(const CefString& path, bool ok) override;
};

class XJSCefResolveCallback : public XJSCefAdapter<CefResolveCallback, IJSApiCefResolveCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnResolveCompleted(cef_errorcode_t result, const std::vector<CefString>& resolved_ips) override;
};

// CEF reports no selected filter: the host's first argument is always 0.
class XJSCefRunFileDialogCallback : public XJSCefAdapter<CefRunFileDialogCallback, IJSApiCefRunFileDialogCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void OnFileDialogDismissed(const std::vector<CefString>& file_paths) override;
};

// Hands an array buffer's memory back to the host once the engine has let go of it.
class XJSCefV8ArrayBufferReleaseCallback
    : public XJSCefAdapter<CefV8ArrayBufferReleaseCallback, IJSApiCefV8ArrayBufferReleaseCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void ReleaseBuffer(void* buffer) override;
};

// The continuations a host passes to a CEF resource handler's Read and Skip, whether its own objects
// or wrappers of CEF's: never unwrapped, always adapted.
class XJSCefResourceReadCallback : public XJSCefAdapter<CefResourceReadCallback, IJSApiCefResourceReadCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void Continue(int bytes_read) override;
};

class XJSCefResourceSkipCallback : public XJSCefAdapter<CefResourceSkipCallback, IJSApiCefResourceSkipCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  void Continue(int64 bytes_skipped) override;
};
