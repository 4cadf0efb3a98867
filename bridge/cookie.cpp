// The cookie manager wrapper's methods and the cookie visitor and access filter adapters.
#include "bridge/cookie.h"

#include <utility>

#include "bridge/adapter_factories.h"
#include "bridge/browser_api.h"
#include "bridge/host_call.h"
#include "bridge/request_api.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_task.h"

namespace {

// The build's cookie manager method posted to CEF's UI thread: it holds its own reference to the
// manager, which goes with the task whether it runs or not, and drops the method's answer.
class XJSCookieManagerUiTask : public CefTask {
 public:
  XJSCookieManagerUiTask(CefRefPtr<CefCookieManager> manager, bool flag) : manager_(std::move(manager)), flag_(flag) {}
  void Execute() override {
    CefRefPtr<CefCookieManager> manager;
    manager.swap(manager_);
    manager->CookieManagerExtension1(flag_);
  }

 private:
  CefRefPtr<CefCookieManager> manager_;
  const bool flag_;
  IMPLEMENT_REFCOUNTING(XJSCookieManagerUiTask);
};

}  // namespace

// A null visitor reaches CEF as none, and CEF visits nothing.
bool XJSCefCookieManager::VisitAllCookies(IJSApiCefCookieVisitor* visitor) {
  return cef()->VisitAllCookies(wrapHostCookieVisitor(visitor));
}

bool XJSCefCookieManager::VisitUrlCookies(const QString& url, bool includeHttpOnly, IJSApiCefCookieVisitor* visitor) {
  return cef()->VisitUrlCookies(toCefString(url), includeHttpOnly, wrapHostCookieVisitor(visitor));
}

bool XJSCefCookieManager::SetCookie(const QString& url, const JSApiCefCookie& cookie,
                                    IJSApiCefSetCookieCallback* callback) {
  CefCookie cefCookie;
  toCefCookie(cookie, &cefCookie);
  return cef()->SetCookie(toCefString(url), cefCookie, wrapHostSetCookieCallback(callback));
}

bool XJSCefCookieManager::DeleteCookies(const QString& url, const QString& cookieName,
                                        IJSApiCefDeleteCookiesCallback* callback) {
  return cef()->DeleteCookies(toCefString(url), toCefString(cookieName), wrapHostDeleteCookiesCallback(callback));
}

bool XJSCefCookieManager::FlushStore(IJSApiCefCompletionCallback* callback) {
  return cef()->FlushStore(wrapHostCompletionCallback(callback));
}

bool XJSCefCookieManager::CookieManagerExtension1(bool flag) {
  if (CefCurrentlyOn(TID_UI)) return cef()->CookieManagerExtension1(flag);
  return CefPostTask(TID_UI, new XJSCookieManagerUiTask(cef(), flag));
}

bool XJSCefCookieVisitor::Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) {
  return callHost(host(), &IJSApiCefCookieVisitor::Visit, cookie, count, total, returned(deleteCookie));
}

bool XJSCefCookieAccessFilter::CanSendCookie(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefRequest> request, const CefCookie& cookie) {
  return callHost(host(), &IJSApiCefCookieAccessFilter::CanSendCookie, browser, frame, request, cookie);
}

bool XJSCefCookieAccessFilter::CanSaveCookie(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                             CefRefPtr<CefRequest> request, CefRefPtr<CefResponse> response,
                                             const CefCookie& cookie) {
  return callHost(host(), &IJSApiCefCookieAccessFilter::CanSaveCookie, browser, frame, request, response, cookie);
}
