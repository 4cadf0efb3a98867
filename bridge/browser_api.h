// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_browser.h.
#pragma once

#include "core/interfaces/jsapi_browser.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefBrowser, CefBrowser, "AA396A9C-BDAB-4C35-899D-D1093805CC52");

// The browser host wrapper's internal interface has no identifier: it is never answered, and a browser
// host is never unwrapped.
using IXJSCefBrowserHost = IXJSCef<CefBrowserHost>;
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefFrame, CefFrame, "95E6E3A7-B5B5-42FD-9525-70AAB54FDE0E");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefNavigationEntry, CefNavigationEntry, "0558DFD3-4823-4E89-B9DE-9B83EECD283C");

// No part of the system asks for this one; its identifier only has to be distinct.
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefDownloadItem, CefDownloadItem, "CFAC6AA5-B351-43E7-8C6F-CE54BDFEA4AB");
