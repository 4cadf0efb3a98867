// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_cookie.h.
#pragma once

#include "core/interfaces/jsapi_cookie.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefCookieManager, CefCookieManager, "9B92CF8C-52F9-4C63-960E-6963A3D94852");
