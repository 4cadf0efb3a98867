// The internal interfaces of the wrappers declared for the host in core/interfaces/jsapi_values.h.
#pragma once

#include "core/interfaces/jsapi_values.h"
#include "bridge/wrapper_api.h"

JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefBinaryValue, CefBinaryValue, "A5838CFC-1EAD-483A-B02C-71149B2F5E9D");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefDictionaryValue, CefDictionaryValue, "C6B1AA3D-BC4F-47C0-9584-FBC3535AABD3");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefListValue, CefListValue, "9752F362-2D3E-43FF-B09D-ACD6213FFE89");
JSAPI_DECLARE_INTERNAL_INTERFACE(IXJSCefValue, CefValue, "35AFD6DC-E3D4-491F-BD6F-01894CD24256");
