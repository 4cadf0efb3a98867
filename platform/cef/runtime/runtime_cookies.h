// The in-memory cookie store of a request context (contexts that share storage share it).
#pragma once

#include <memory>

#include "include/cef_cookie.h"

namespace fpcef {

struct CookieStore;
std::shared_ptr<CookieStore> CreateCookieStore();
CefRefPtr<CefCookieManager> CookieManagerFor(const std::shared_ptr<CookieStore>& store);

}  // namespace fpcef
