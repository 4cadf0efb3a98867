// Cookies as the host sees them: the cookie record, CEF's cookie manager, and the host's cookie
// visitor and cookie access filter. The cookie callbacks are in bridge/callback_api.h.
#pragma once

#include <cstdint>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"
#include "jsapi_records.h"

// A cookie, in the order of CEF's cookie structure. It crosses by reference; its layout is fixed.
struct JSApiCefCookie {
  QString name;
  QString value;
  QString domain;  // empty for a host-only cookie
  QString path;
  int32_t secure = 0;
  int32_t httponly = 0;
  JSApiCefTime creation;
  JSApiCefTime last_access;
  int32_t has_expires = 0;
  JSApiCefTime expires;
  int32_t same_site = 0;  // CEF's numbering
  int32_t priority = 0;   // CEF's numbering
};

// CEF's cookie manager: CEF's methods in CEF's order, then the build's added method, which runs on
// CEF's UI thread (called elsewhere it posts itself there and answers true at once).
struct IJSApiCefCookieManager : public IUnknown {
  virtual bool VisitAllCookies(IJSApiCefCookieVisitor* visitor) = 0;
  virtual bool VisitUrlCookies(const QString& url, bool includeHttpOnly, IJSApiCefCookieVisitor* visitor) = 0;
  virtual bool SetCookie(const QString& url, const JSApiCefCookie& cookie, IJSApiCefSetCookieCallback* callback) = 0;
  virtual bool DeleteCookies(const QString& url, const QString& cookieName,
                             IJSApiCefDeleteCookiesCallback* callback) = 0;
  virtual bool FlushStore(IJSApiCefCompletionCallback* callback) = 0;
  virtual bool CookieManagerExtension1(bool flag) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefCookieManager, "F2FEF602-DCB7-44B6-8CB1-A3D8384F1DDB");

// Host-implemented: called once per cookie; false stops the visit. deleteCookie is CEF's own flag.
struct IJSApiCefCookieVisitor : public IUnknown {
  virtual bool Visit(const JSApiCefCookie& cookie, int32_t count, int32_t total, bool* deleteCookie) = 0;
};

// Host-implemented: decides, on CEF's IO thread, whether a request may send or save a cookie.
struct IJSApiCefCookieAccessFilter : public IUnknown {
  virtual bool CanSendCookie(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                             const JSApiCefCookie& cookie) = 0;
  virtual bool CanSaveCookie(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                             IJSApiCefResponse* response, const JSApiCefCookie& cookie) = 0;
};
