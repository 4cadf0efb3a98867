// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_message_router.h.
#pragma once

#include "core/interfaces/jsapi_message_router.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefMessageRouterBrowserSide, CefMessageRouterBrowserSide,
                                 "3B22FE1E-2ABF-47DB-BB35-8E53FD0D3F5F");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefMessageRouterRendererSide, CefMessageRouterRendererSide,
                                 "3A994786-C3C7-4CDC-8E21-474C1B4481B1");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefProcessMessage, CefProcessMessage, "E0BF2C7B-0F6B-4659-8FC3-E9246680F57A");
