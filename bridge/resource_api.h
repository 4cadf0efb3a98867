// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_resource.h.
#pragma once

#include "core/interfaces/jsapi_resource.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefResourceHandler, CefResourceHandler, "F5EEF079-D6C9-4074-8752-D296307B245F");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefStreamReader, CefStreamReader, "9EFC0A4F-584C-4020-8686-A8D28555DFD6");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefStreamWriter, CefStreamWriter, "A3C4DF90-3DFB-4D13-887A-BA83DF1462F8");
