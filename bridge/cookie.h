// The cookie manager wrapper and the adapters of the host's cookie visitor and cookie access filter.
// Cookies cross as JSApiCefCookie records (core/record_converters.h), made for one call.
#pragma once

#include "bridge/adapter_family.h"
#include "bridge/cookie_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_cookie.h"
#include "include/cef_resource_request_handler.h"

// CEF's methods on the caller's thread; the build's added method on CEF's UI thread only.
class XJSCefCookieManager : public XJSCefWrapper<CefCookieManager, IJSApiCefCookieManager> {
 public:
  bool VisitAllCookies(IJSApiCefCookieVisitor* visitor) override;
  bool VisitUrlCookies(const QString& url, bool includeHttpOnly, IJSApiCefCookieVisitor* visitor) override;
  bool SetCookie(const QString& url, const JSApiCefCookie& cookie, IJSApiCefSetCookieCallback* callback) override;
  bool DeleteCookies(const QString& url, const QString& cookieName, IJSApiCefDeleteCookiesCallback* callback) override;
  bool FlushStore(IJSApiCefCompletionCallback* callback) override;
  // On the UI thread CEF's answer; elsewhere posted there, answering true at once, or false when the
  // post is refused (nothing will ever run it).
  bool CookieManagerExtension1(bool flag) override;
};

// Called by CEF on its UI thread; the host writes CEF's own delete flag.
class XJSCefCookieVisitor : public XJSCefAdapter<CefCookieVisitor, IJSApiCefCookieVisitor> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) override;
};

// Called by CEF on its IO thread; a request without a browser comes with none and no frame.
class XJSCefCookieAccessFilter : public XJSCefAdapter<CefCookieAccessFilter, IJSApiCefCookieAccessFilter> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  bool CanSendCookie(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                     const CefCookie& cookie) override;
  bool CanSaveCookie(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                     CefRefPtr<CefResponse> response, const CefCookie& cookie) override;
};
