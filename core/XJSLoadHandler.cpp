#include "core/XJSLoadHandler.h"

#include <string>

#include "bridge/adapter_family.h"
#include "bridge/browser.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/log_writer.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "reports/perf_timing.h"
#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/browser_url.h"

namespace {

std::wstring urlOf(IJSApiCefFrame* frame) { return frame ? logSafeUrl(frame->GetURL()).toStdWString() : std::wstring(); }
bool isMain(const CefRefPtr<CefFrame>& frame) { return frame && frame->IsMain(); }

// The load handler on its own: the render process's, around the host's.
class XJSStandaloneLoadHandler final : public XJSCefRefCounted<XJSLoadHandler> {
 public:
  using CefType = CefLoadHandler;
  using Host = IJSApiCefLoadHandler;
  explicit XJSStandaloneLoadHandler(IJSApiCefLoadHandler* host) : XJSCefRefCounted(host) {}
};

}  // namespace

void XJSLoadHandler::OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                                          bool canGoForward) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  FRAMEPORT_LOG_INFO(L"XJSLoadHandler::OnLoadingStateChange", L"BrowserId: %d, isLoading: %d",
                     browserIdOf(hostBrowser), isLoading ? 1 : 0);
  call.invoke(loadHost(), &IJSApiCefLoadHandler::OnLoadingStateChange, hostBrowser, isLoading, canGoBack,
              canGoForward);
  if (isLoading) return UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING, {});
  QVariantMap params;
  CefRefPtr<CefFrame> main = browser ? browser->GetMainFrame() : nullptr;
  if (main && main->IsValid()) params.insert(QStringLiteral("url"), QString::fromStdString(main->GetURL().ToString()));
  UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, params);
}

void XJSLoadHandler::OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 TransitionType transition_type) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefFrame* hostFrame = call.wrap(frame);
  FRAMEPORT_LOG_INFO(L"XJSLoadHandler::OnLoadStart", L"BrowserId: %d, url: %ls",
                     browserIdOf(hostBrowser), urlOf(hostFrame).c_str());
  // The page the frame showed is gone: its kept decision with it.
  if (XJSCefUrlBlockManager* manager = UrlBlockManager(); manager && browser && frame)
    manager->FrameLoadStarted(browser->GetIdentifier(), frame->GetIdentifier());
  call.invoke(loadHost(), &IJSApiCefLoadHandler::OnLoadStart, hostBrowser, hostFrame, transition_type);
  if (isMain(frame)) UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_LOAD_START, {});
}

void XJSLoadHandler::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefFrame* hostFrame = call.wrap(frame);
  FRAMEPORT_LOG_INFO(L"XJSLoadHandler::OnLoadEnd", L"BrowserId: %d, httpStatusCode: %d, url: %ls",
                     browserIdOf(hostBrowser), httpStatusCode, urlOf(hostFrame).c_str());
  call.invoke(loadHost(), &IJSApiCefLoadHandler::OnLoadEnd, hostBrowser, hostFrame, httpStatusCode);
  if (isMain(frame))
    UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_LOAD_END, {{QStringLiteral("httpCode"), httpStatusCode}});
}

void XJSLoadHandler::OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                                 const CefString& errorText, const CefString& failedUrl) {
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefFrame* hostFrame = call.wrap(frame);
  const QString url = fromCefString(failedUrl);
  int reported = errorCode;
  if (XJSCefUrlBlockManager* manager = UrlBlockManager(); manager && browser && frame) {
    // A frame the policy blocked reports ERR_ACCESS_DENIED whatever CEF's reason (a cancel by the
    // client is ERR_ABORTED). The host is read as the browser reads it, the form the decisions hold;
    // a URL the browser cannot read asks with an empty host.
    const BrowserUrl read = readBrowserUrl(url);
    if (manager->IsFrameBlocked(browser->GetIdentifier(), frame->GetIdentifier(), read.valid ? read.host : QString()))
      reported = ERR_ACCESS_DENIED;
    // CEF's own code: only a real failure replaces the page whose decision was kept.
    manager->FrameLoadFailed(browser->GetIdentifier(), frame->GetIdentifier(), errorCode);
  }
  const QString text = fromCefString(errorText);
  FRAMEPORT_LOG_INFO(L"XJSLoadHandler::OnLoadError",
                     L"BrowserId: %d, errorCode: %d, errorText: %ls, failedUrl: %ls",
                     browserIdOf(hostBrowser), reported, text.toStdWString().c_str(),
                     logSafeUrl(url).toStdWString().c_str());
  call.invoke(loadHost(), &IJSApiCefLoadHandler::OnLoadError, hostBrowser, hostFrame, reported, text, url);
  if (isMain(frame))
    UpdateCefPerfTiming(hostBrowser, CEF_PERF_TIMING_LOAD_ERROR, {{QStringLiteral("errorCode"), reported}});
}

void XJSLoadHandler::UpdateCefPerfTiming(IJSApiCefBrowser*, int, const QVariantMap&) {}

void XJSLoadHandler::ResetCefPerfTiming() {}

XJSCefUrlBlockManager* XJSLoadHandler::UrlBlockManager() {
  // Only asked whether a service exists, never read through the bare pointer: a host thread may
  // release the service meanwhile, while the manager lives on.
  return serviceInstance() ? processUrlBlockManager() : nullptr;
}

CefRefPtr<CefLoadHandler> wrapHostLoadHandler(IJSApiCefLoadHandler* host) {
  return wrapHostWith<XJSStandaloneLoadHandler>(host);
}
