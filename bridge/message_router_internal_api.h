// The internal interface of the browser-side query callback wrapper. Its CEF type is a class nested
// in CEF's router, which cannot be forward-declared, so it needs CEF's router header.
#pragma once

#include "bridge/message_router_api.h"
#include "bridge/wrapper_api.h"
#include "include/wrapper/cef_message_router.h"

using CefMessageRouterBrowserSideCallback = CefMessageRouterBrowserSide::Callback;
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefMessageRouterBrowserSideCallback, CefMessageRouterBrowserSideCallback,
                                 "A2794A38-64FF-4190-A919-B2F537662F20");
