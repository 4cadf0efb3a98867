// Resource loading: the resource handler wrapper (CEF's handler for the host) and the adapters of the
// host's resource handler, resource request handler, scheme handler factory and response filter. CEF
// calls the adapters on its IO thread and the host is called there, except for the load-complete
// notice, which reaches the host on CEF's UI thread.
#pragma once

#include "bridge/adapter_family.h"
#include "bridge/resource_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_resource_handler.h"
#include "include/cef_resource_request_handler.h"
#include "include/cef_response_filter.h"
#include "include/cef_scheme.h"

// A CEF resource handler (the service's stream resource handlers). Requests, responses and callbacks
// are unwrapped, except the read and skip continuations, which always get an adapter; the host's
// count and flag variables are CEF's to write. A null out-pointer, or no response to fill, gives CEF
// nothing to call.
class XJSResourceHandler : public XJSCefWrapper<CefResourceHandler, IJSApiCefResourceHandler> {
 public:
  bool ProcessRequest(IJSApiCefRequest* request, IJSApiCefCallback* callback) override;
  // redirectUrl is always set to what CEF left, empty when it set none.
  HRESULT GetResponseHeaders(IJSApiCefResponse* response, int64_t* responseLength, QString* redirectUrl) override;
  bool ReadResponse(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefCallback* callback) override;
  // Placeholders of an older handler.
  bool CanGetCookie(const void* cookie) override;
  bool CanSetCookie(const void* cookie) override;
  HRESULT Cancel() override;
  bool Open(IJSApiCefRequest* request, bool* handleRequest, IJSApiCefCallback* callback) override;
  bool Skip(int64_t bytesToSkip, int64_t* bytesSkipped, IJSApiCefResourceSkipCallback* callback) override;
  bool Read(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefResourceReadCallback* callback) override;
};

// The host's resource handler. A read count beyond what CEF asked for is an error: CEF hears -2
// (ERR_FAILED) and false, for CEF consumes its buffer by the count.
class XJSCefResourceHandler : public XJSCefAdapter<CefResourceHandler, IJSApiCefResourceHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  bool Open(CefRefPtr<CefRequest> request, bool& handle_request, CefRefPtr<CefCallback> callback) override;
  bool ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) override;
  // The host's redirect URL starts as CEF's and is always written back.
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length, CefString& redirectUrl) override;
  bool Skip(int64 bytes_to_skip, int64& bytes_skipped, CefRefPtr<CefResourceSkipCallback> callback) override;
  bool Read(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefResourceReadCallback> callback) override;
  bool ReadResponse(void* data_out, int bytes_to_read, int& bytes_read, CefRefPtr<CefCallback> callback) override;
  void Cancel() override;
};

// The host's handler of one request. It logs the requests it is asked about, gives main-frame requests
// the header "X-Custom-Support-Local: on" (unless they carry it) before the host sees them, and always
// delivers the load-complete notice on CEF's UI thread, posting it there when CEF raises it elsewhere.
// A request without a browser (service workers, a context's URL requests) reaches the host with none.
class XJSCefResourceRequestHandler : public XJSCefAdapter<CefResourceRequestHandler, IJSApiCefResourceRequestHandler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  CefRefPtr<CefCookieAccessFilter> GetCookieAccessFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                         CefRefPtr<CefRequest> request) override;
  ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefRequest> request, CefRefPtr<CefRequestCallback> callback) override;
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;
  // The host gets a copy of the new URL, which is not read back.
  void OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                          CefRefPtr<CefResponse> response, CefString& new_url) override;
  bool OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                          CefRefPtr<CefResponse> response) override;
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                         CefRefPtr<CefRequest> request,
                                                         CefRefPtr<CefResponse> response) override;
  void OnResourceLoadComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                              CefRefPtr<CefResponse> response, URLRequestStatus status,
                              int64 received_content_length) override;
  void OnProtocolExecution(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                           bool& allow_os_execution) override;
};

// The host's factory of resource handlers for a registered scheme and domain.
class XJSSchemeHandlerFactory : public XJSCefAdapter<CefSchemeHandlerFactory, IJSApiCefSchemeHandlerFactory> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name, CefRefPtr<CefRequest> request) override;
};

// The host's response filter. CEF's sizes beyond 32 bits reach the host clamped; a count the host
// reports beyond its size, or a status that is not CEF's, makes the filter fail (CEF's counts then
// stay within its sizes).
class XJSCefResponseFilter : public XJSCefAdapter<CefResponseFilter, IJSApiCefResponseFilter> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  bool InitFilter() override;
  FilterStatus Filter(void* data_in, size_t data_in_size, size_t& data_in_read, void* data_out, size_t data_out_size,
                      size_t& data_out_written) override;
};
