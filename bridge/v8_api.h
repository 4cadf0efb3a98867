// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_v8.h.
#pragma once

#include "core/interfaces/jsapi_v8.h"
#include "bridge/cef_string_api.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefV8Value, CefV8Value, "B3D98E7E-EAB4-434B-95F3-0C3A3FD249A1");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefV8Context, CefV8Context, "87131904-7C11-468A-B934-BACBEDB935BE");

// No part of the system asks for this one; its identifier only has to be distinct.
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefV8Exception, CefV8Exception, "6CB66B42-0801-4400-AB97-80CAB33089D8");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefV8StackTrace, CefV8StackTrace, "28470211-DE5A-4007-A995-FC91A6452816");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefV8StackFrame, CefV8StackFrame, "A5CB03C9-94DF-4E85-B4C7-0E220D46E6CD");
