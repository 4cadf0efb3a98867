// Cookies. The cookie store of this runtime lives in memory.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_callback.h"

typedef enum {
  CEF_COOKIE_SAME_SITE_UNSPECIFIED,
  CEF_COOKIE_SAME_SITE_NO_RESTRICTION,
  CEF_COOKIE_SAME_SITE_LAX_MODE,
  CEF_COOKIE_SAME_SITE_STRICT_MODE,
} cef_cookie_same_site_t;

typedef enum { CEF_COOKIE_PRIORITY_LOW = -1, CEF_COOKIE_PRIORITY_MEDIUM = 0, CEF_COOKIE_PRIORITY_HIGH = 1 } cef_cookie_priority_t;

typedef struct _cef_cookie_t {
  cef_string_t name;
  cef_string_t value;
  cef_string_t domain;
  cef_string_t path;
  int secure;
  int httponly;
  cef_time_t creation;
  cef_time_t last_access;
  int has_expires;
  cef_time_t expires;
  cef_cookie_same_site_t same_site;
  cef_cookie_priority_t priority;
} cef_cookie_t;

FP_CEF_STRUCT_TRAITS(CefCookieTraits, cef_cookie_t, (void)0, name, value, domain, path);
typedef CefStructBase<CefCookieTraits> CefCookie;

class CefCookieVisitor;
class CefSetCookieCallback;
class CefDeleteCookiesCallback;

class CefCookieManager : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);

  virtual bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) = 0;
  virtual bool SetCookie(const CefString& url, const CefCookie& cookie, CefRefPtr<CefSetCookieCallback> callback) = 0;
  virtual bool DeleteCookies(const CefString& url, const CefString& cookie_name,
                             CefRefPtr<CefDeleteCookiesCallback> callback) = 0;
  virtual bool FlushStore(CefRefPtr<CefCompletionCallback> callback) = 0;
  // Suite build: one addition after FlushStore; call on TID_UI.
  virtual bool CookieManagerExtension1(bool flag) = 0;
};

class CefCookieVisitor : public virtual CefBaseRefCounted {
 public:
  virtual bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) = 0;
};

class CefSetCookieCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete(bool success) = 0;
};

class CefDeleteCookiesCallback : public virtual CefBaseRefCounted {
 public:
  virtual void OnComplete(int num_deleted) = 0;
};
