// The wrappers and adapters of the cookie manager.
#pragma once

#include "bridge/cookie_api.h"
#include "bridge/adapter_family.h"
#include "bridge/adapter_not_built.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_callback.h"
#include "include/cef_cookie.h"
#include "include/cef_resource_request_handler.h"

class XJSCefCookieManager : public XJSCefWrapper<CefCookieManager, IJSApiCefCookieManager> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefCookieManager)
};

class XJSCefCompletionCallback : public XJSCefAdapter<CefCompletionCallback, IJSApiCefCompletionCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefCompletionCallback)
};

class XJSCefDeleteCookiesCallback : public XJSCefAdapter<CefDeleteCookiesCallback, IJSApiCefDeleteCookiesCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefDeleteCookiesCallback)
};

class XJSCefSetCookieCallback : public XJSCefAdapter<CefSetCookieCallback, IJSApiCefSetCookieCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefSetCookieCallback)
};

class XJSCefCookieVisitor : public XJSCefAdapter<CefCookieVisitor, IJSApiCefCookieVisitor> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefCookieVisitor)
};

class XJSCefCookieAccessFilter : public XJSCefAdapter<CefCookieAccessFilter, IJSApiCefCookieAccessFilter> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefCookieAccessFilter)
};
