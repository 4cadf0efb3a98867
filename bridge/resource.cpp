// The resource handler wrapper's methods and the resource handler, scheme handler factory and response
// filter adapters.
#include "bridge/resource.h"

#include <algorithm>

#include "bridge/adapter_factories.h"
#include "bridge/browser_api.h"
#include "bridge/callback_api.h"
#include "bridge/host_call.h"
#include "bridge/host_count.h"
#include "bridge/request_api.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"

bool XJSResourceHandler::ProcessRequest(IJSApiCefRequest* request, IJSApiCefCallback* callback) {
  return cef()->ProcessRequest(unwrapCefRequest(request), unwrapCefCallback(callback));
}

HRESULT XJSResourceHandler::GetResponseHeaders(IJSApiCefResponse* response, int64_t* responseLength,
                                               QString* redirectUrl) {
  if (!responseLength || !redirectUrl) return E_POINTER;
  // CEF's handlers fill the response they are given: without one there is nothing to call.
  CefRefPtr<CefResponse> cefResponse = unwrapCefResponse(response);
  if (!cefResponse) return E_INVALIDARG;
  CefString redirect;
  cef()->GetResponseHeaders(cefResponse, *responseLength, redirect);
  *redirectUrl = fromCefString(redirect);
  return S_OK;
}

bool XJSResourceHandler::ReadResponse(void* dataOut, int32_t bytesToRead, int32_t* bytesRead,
                                      IJSApiCefCallback* callback) {
  if (!bytesRead) return false;
  return cef()->ReadResponse(dataOut, bytesToRead, *bytesRead, unwrapCefCallback(callback));
}

bool XJSResourceHandler::CanGetCookie(const void* /*cookie*/) { return false; }

bool XJSResourceHandler::CanSetCookie(const void* /*cookie*/) { return false; }

HRESULT XJSResourceHandler::Cancel() {
  cef()->Cancel();
  return S_OK;
}

bool XJSResourceHandler::Open(IJSApiCefRequest* request, bool* handleRequest, IJSApiCefCallback* callback) {
  if (!handleRequest) return false;
  return cef()->Open(unwrapCefRequest(request), *handleRequest, unwrapCefCallback(callback));
}

bool XJSResourceHandler::Skip(int64_t bytesToSkip, int64_t* bytesSkipped, IJSApiCefResourceSkipCallback* callback) {
  if (!bytesSkipped) return false;
  return cef()->Skip(bytesToSkip, *bytesSkipped, wrapHostResourceSkipCallback(callback));
}

bool XJSResourceHandler::Read(void* dataOut, int32_t bytesToRead, int32_t* bytesRead,
                              IJSApiCefResourceReadCallback* callback) {
  if (!bytesRead) return false;
  return cef()->Read(dataOut, bytesToRead, *bytesRead, wrapHostResourceReadCallback(callback));
}

namespace {

// What CEF hears of a read: the host's count and answer, or ERR_FAILED and false for a count beyond
// what CEF asked for.
template <class Count>
bool boundedRead(bool answered, Count count, Count bytesToRead, Count& bytesRead) {
  if (count > bytesToRead) {
    bytesRead = ERR_FAILED;
    return false;
  }
  bytesRead = count;
  return answered;
}

// CEF's continuation of a read or skip as the host is given it: a count beyond what CEF asked for
// continues as ERR_FAILED, since CEF takes the count as the bytes its buffer now holds or the stream
// went past. Null for no continuation.
template <class CefCallbackType, class Count>
class XJSBoundedContinuation : public CefCallbackType {
 public:
  static CefRefPtr<CefCallbackType> around(CefRefPtr<CefCallbackType> cef, Count limit) {
    if (!cef) return nullptr;
    return new XJSBoundedContinuation(std::move(cef), limit);
  }
  void Continue(Count count) override { cef_->Continue(count > limit_ ? Count(ERR_FAILED) : count); }

 private:
  XJSBoundedContinuation(CefRefPtr<CefCallbackType> cef, Count limit) : cef_(std::move(cef)), limit_(limit) {}
  const CefRefPtr<CefCallbackType> cef_;
  const Count limit_;
  IMPLEMENT_REFCOUNTING(XJSBoundedContinuation);
};

}  // namespace

bool XJSCefResourceHandler::Open(CefRefPtr<CefRequest> request, bool& handle_request, CefRefPtr<CefCallback> callback) {
  return callHost(host(), &IJSApiCefResourceHandler::Open, request, returned(handle_request), callback);
}

bool XJSCefResourceHandler::ProcessRequest(CefRefPtr<CefRequest> request, CefRefPtr<CefCallback> callback) {
  return callHost(host(), &IJSApiCefResourceHandler::ProcessRequest, request, callback);
}

void XJSCefResourceHandler::GetResponseHeaders(CefRefPtr<CefResponse> response, int64& response_length,
                                               CefString& redirectUrl) {
  forwardToHost(host(), &IJSApiCefResourceHandler::GetResponseHeaders, response, returned(response_length),
                returned(redirectUrl));
}

bool XJSCefResourceHandler::Skip(int64 bytes_to_skip, int64& bytes_skipped, CefRefPtr<CefResourceSkipCallback> callback) {
  int64 count = bytes_skipped;
  const bool answered =
      callHost(host(), &IJSApiCefResourceHandler::Skip, bytes_to_skip, &count,
               XJSBoundedContinuation<CefResourceSkipCallback, int64>::around(std::move(callback), bytes_to_skip));
  return boundedRead(answered, count, bytes_to_skip, bytes_skipped);
}

bool XJSCefResourceHandler::Read(void* data_out, int bytes_to_read, int& bytes_read,
                                 CefRefPtr<CefResourceReadCallback> callback) {
  int count = bytes_read;
  const bool answered =
      callHost(host(), &IJSApiCefResourceHandler::Read, data_out, bytes_to_read, &count,
               XJSBoundedContinuation<CefResourceReadCallback, int>::around(std::move(callback), bytes_to_read));
  return boundedRead(answered, count, bytes_to_read, bytes_read);
}

bool XJSCefResourceHandler::ReadResponse(void* data_out, int bytes_to_read, int& bytes_read,
                                         CefRefPtr<CefCallback> callback) {
  int count = bytes_read;
  const bool answered =
      callHost(host(), &IJSApiCefResourceHandler::ReadResponse, data_out, bytes_to_read, &count, callback);
  return boundedRead(answered, count, bytes_to_read, bytes_read);
}

void XJSCefResourceHandler::Cancel() { forwardToHost(host(), &IJSApiCefResourceHandler::Cancel); }

CefRefPtr<CefResourceHandler> XJSSchemeHandlerFactory::Create(CefRefPtr<CefBrowser> browser,
                                                              CefRefPtr<CefFrame> frame, const CefString& scheme_name,
                                                              CefRefPtr<CefRequest> request) {
  CefRefPtr<CefResourceHandler> handler;
  forwardToHost(host(), &IJSApiCefSchemeHandlerFactory::Create, browser, frame, scheme_name, request,
                returned(handler));
  return handler;
}

bool XJSCefResponseFilter::InitFilter() { return callHost(host(), &IJSApiCefResponseFilter::InitFilter); }

CefResponseFilter::FilterStatus XJSCefResponseFilter::Filter(void* data_in, size_t data_in_size, size_t& data_in_read,
                                                             void* data_out, size_t data_out_size,
                                                             size_t& data_out_written) {
  const uint32_t inSize = toHostCount(data_in_size);
  const uint32_t outSize = toHostCount(data_out_size);
  uint32_t inRead = std::min(toHostCount(data_in_read), inSize);
  uint32_t outWritten = std::min(toHostCount(data_out_written), outSize);
  const int32_t status = callHost(host(), &IJSApiCefResponseFilter::Filter, data_in, inSize, &inRead, data_out,
                                  outSize, &outWritten);
  // CEF consumes and hands on its buffers by these counts: never beyond the sizes it gave.
  data_in_read = std::min(inRead, inSize);
  data_out_written = std::min(outWritten, outSize);
  const bool known = status == RESPONSE_FILTER_NEED_MORE_DATA || status == RESPONSE_FILTER_DONE ||
                     status == RESPONSE_FILTER_ERROR;
  if (!known || inRead > inSize || outWritten > outSize) return RESPONSE_FILTER_ERROR;
  return static_cast<FilterStatus>(status);
}
