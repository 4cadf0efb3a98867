// The resource request handler adapter: the host's handler of one request, with the library's log
// lines, its main-frame header and the load-complete notice on CEF's UI thread.
#include <string>
#include <utility>

#include "bridge/adapter_factories.h"
#include "bridge/browser.h"
#include "bridge/callback_api.h"
#include "bridge/cookie_api.h"
#include "bridge/host_call.h"
#include "bridge/request_api.h"
#include "bridge/resource.h"
#include "core/cef_string_convert.h"
#include "core/log_writer.h"
#include "include/cef_task.h"

namespace {

// What the log lines show of a request: its resource type (-1 for none) and its URL without
// credentials.
int32_t resourceTypeOf(IJSApiCefRequest* request) { return request ? request->GetResourceType() : -1; }
std::wstring urlOf(IJSApiCefRequest* request) {
  return request ? logSafeUrl(request->GetURL()).toStdWString() : std::wstring();
}

// The load-complete notice on its way to CEF's UI thread: one reference to the adapter and to each of
// CEF's objects, released with the task whether it runs or not.
class XJSLoadCompleteTask : public CefTask {
 public:
  XJSLoadCompleteTask(CefRefPtr<XJSCefResourceRequestHandler> handler, CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                      cef_urlrequest_status_t status, int64 length)
      : handler_(std::move(handler)), browser_(std::move(browser)), frame_(std::move(frame)),
        request_(std::move(request)), response_(std::move(response)), status_(status), length_(length) {}
  void Execute() override {
    handler_->OnResourceLoadComplete(browser_, frame_, request_, response_, status_, length_);
  }

 private:
  const CefRefPtr<XJSCefResourceRequestHandler> handler_;
  const CefRefPtr<CefBrowser> browser_;
  const CefRefPtr<CefFrame> frame_;
  const CefRefPtr<CefRequest> request_;
  const CefRefPtr<CefResponse> response_;
  const cef_urlrequest_status_t status_;
  const int64 length_;
  IMPLEMENT_REFCOUNTING(XJSLoadCompleteTask);
};

}  // namespace

CefRefPtr<CefCookieAccessFilter> XJSCefResourceRequestHandler::GetCookieAccessFilter(CefRefPtr<CefBrowser> browser,
                                                                                     CefRefPtr<CefFrame> frame,
                                                                                     CefRefPtr<CefRequest> request) {
  CefRefPtr<CefCookieAccessFilter> filter;
  forwardToHost(host(), &IJSApiCefResourceRequestHandler::GetCookieAccessFilter, browser, frame, request,
                returned(filter));
  return filter;
}

CefResourceRequestHandler::ReturnValue XJSCefResourceRequestHandler::OnBeforeResourceLoad(
    CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
    CefRefPtr<CefRequestCallback> callback) {
  static const QString kHeader = QStringLiteral("X-Custom-Support-Local");
  static const QString kHeaderValue = QStringLiteral("on");
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefRequest* hostRequest = call.wrap(request);
  const int32_t resourceType = resourceTypeOf(hostRequest);
  FRAMEPORT_LOG_INFO(L"XJSCefResourceRequestHandler::OnBeforeResourceLoad", L"browser: %d,  ResourceType: %d, url: %ls",
                     browserIdOf(hostBrowser), resourceType, urlOf(hostRequest).c_str());
  // A header the request already carries keeps its value.
  if (resourceType == RT_MAIN_FRAME) hostRequest->SetHeaderByName(kHeader, kHeaderValue, false);
  int32_t result = RV_CONTINUE;
  call.invoke(host(), &IJSApiCefResourceRequestHandler::OnBeforeResourceLoad, hostBrowser, frame, hostRequest, callback,
              &result);
  return static_cast<ReturnValue>(result);
}

CefRefPtr<CefResourceHandler> XJSCefResourceRequestHandler::GetResourceHandler(CefRefPtr<CefBrowser> browser,
                                                                               CefRefPtr<CefFrame> frame,
                                                                               CefRefPtr<CefRequest> request) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefRequest* hostRequest = call.wrap(request);
  FRAMEPORT_LOG_INFO(L"XJSCefResourceRequestHandler::GetResourceHandler", L"browser: %d; ResourceType: %d, url: %ls",
                     browserIdOf(hostBrowser), resourceTypeOf(hostRequest), urlOf(hostRequest).c_str());
  CefRefPtr<CefResourceHandler> handler;
  call.invoke(host(), &IJSApiCefResourceRequestHandler::GetResourceHandler, hostBrowser, frame, hostRequest,
              returned(handler));
  return handler;
}

void XJSCefResourceRequestHandler::OnResourceRedirect(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                      CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                                                      CefString& new_url) {
  QString newUrl = fromCefString(new_url);
  forwardToHost(host(), &IJSApiCefResourceRequestHandler::OnResourceRedirect, browser, frame, request, response,
                &newUrl);
}

bool XJSCefResourceRequestHandler::OnResourceResponse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                      CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response) {
  return askHost(host(), &IJSApiCefResourceRequestHandler::OnResourceResponse, browser, frame, request, response);
}

CefRefPtr<CefResponseFilter> XJSCefResourceRequestHandler::GetResourceResponseFilter(CefRefPtr<CefBrowser> browser,
                                                                                     CefRefPtr<CefFrame> frame,
                                                                                     CefRefPtr<CefRequest> request,
                                                                                     CefRefPtr<CefResponse> response) {
  CefRefPtr<CefResponseFilter> filter;
  forwardToHost(host(), &IJSApiCefResourceRequestHandler::GetResourceResponseFilter, browser, frame, request, response,
                returned(filter));
  return filter;
}

void XJSCefResourceRequestHandler::OnResourceLoadComplete(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                          CefRefPtr<CefRequest> request,
                                                          CefRefPtr<CefResponse> response, URLRequestStatus status,
                                                          int64 received_content_length) {
  if (CefCurrentlyOn(TID_UI)) {
    forwardToHost(host(), &IJSApiCefResourceRequestHandler::OnResourceLoadComplete, browser, frame, request, response,
                  status, received_content_length);
    return;
  }
  FRAMEPORT_LOG_INFO(L"XJSCefResourceRequestHandler::OnResourceLoadComplete",
                     L"browser: %d, ResourceType: %d, url: %ls, status: %d", browser ? browser->GetIdentifier() : 0,
                     request ? static_cast<int>(request->GetResourceType()) : -1,
                     request ? logSafeUrl(fromCefString(request->GetURL())).toStdWString().c_str() : L"",
                     static_cast<int>(status));
  // A refused post (no UI thread any more) leaves the host without the notice.
  CefPostTask(TID_UI, new XJSLoadCompleteTask(this, browser, frame, request, response, status, received_content_length));
}

void XJSCefResourceRequestHandler::OnProtocolExecution(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                       CefRefPtr<CefRequest> request, bool& allow_os_execution) {
  forwardToHost(host(), &IJSApiCefResourceRequestHandler::OnProtocolExecution, browser, frame, request,
                returned(allow_os_execution));
}
