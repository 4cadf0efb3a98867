// The in-memory cookie store of a request context (contexts that share storage share it), its
// cookie manager, and what the resource path does with it: the cookies a request sends and the
// Set-Cookie headers a response stores.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "include/cef_cookie.h"

namespace fpcef {

struct CookieStore;
std::shared_ptr<CookieStore> CreateCookieStore();
CefRefPtr<CefCookieManager> CookieManagerFor(const std::shared_ptr<CookieStore>& store);

// The stored cookies a request to url sends (http-only ones too), in the order of its Cookie
// header: the longest path first, then the earliest created.
std::vector<CefCookie> CookiesForRequest(const std::shared_ptr<CookieStore>& store, const std::string& url);
// The Cookie header of those cookies ("a=1; b=2"); empty for none.
std::string CookieHeader(const std::vector<CefCookie>& cookies);
// A Set-Cookie value of a response from url as the cookie it stores (domain with a leading dot for
// a domain cookie, the default path filled in, times set); false when it is none: malformed, for a
// domain that does not cover url's host, secure from an insecure URL, or url cannot have cookies.
bool ParseSetCookie(const std::string& url, const std::string& line, CefCookie* cookie);
// Stores what ParseSetCookie gave: it replaces the cookie of the same name, domain and path (and
// keeps that one's creation time); an expired one only deletes.
void StoreCookie(const std::shared_ptr<CookieStore>& store, const CefCookie& cookie);

// The calls of the build's addition to the cookie manager, for the test driver.
std::vector<std::pair<bool, bool>> CookieExtensionCalls();  // (flag, on TID_UI)
void ClearCookieExtensionCalls();

}  // namespace fpcef
