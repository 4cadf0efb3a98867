// The wrappers of CEF's generic values.
#pragma once

#include "bridge/values_api.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_values.h"

class XJSBinaryValue : public XJSCefWrapper<CefBinaryValue, IJSApiCefBinaryValue> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefBinaryValue)
};

class XJSDictionary : public XJSCefWrapper<CefDictionaryValue, IJSApiCefDictionaryValue> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefDictionaryValue)
};

class XJSListValue : public XJSCefWrapper<CefListValue, IJSApiCefListValue> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefListValue)
};

class XJSValue : public XJSCefWrapper<CefValue, IJSApiCefValue> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefValue)
};
