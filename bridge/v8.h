// The wrappers and adapters of JavaScript values, contexts, exceptions and stacks.
#pragma once

#include "bridge/v8_api.h"
#include "bridge/adapter_family.h"
#include "bridge/adapter_not_built.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_v8.h"

class XJSApiCefV8Value : public XJSCefWrapper<CefV8Value, IJSApiCefV8Value> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefV8Value)
};

class XJSApiCefV8Context : public XJSCefWrapper<CefV8Context, IJSApiCefV8Context> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefV8Context)
};

class XJSApiCefV8Exception : public XJSCefWrapper<CefV8Exception, IJSApiCefV8Exception> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefV8Exception)
};

class XJSApiV8StackTrace : public XJSCefWrapper<CefV8StackTrace, IJSApiCefV8StackTrace> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefV8StackTrace)
};

class XJSApiV8StackFrame : public XJSCefWrapper<CefV8StackFrame, IJSApiCefV8StackFrame> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefV8StackFrame)
};

class XJSCefV8Handler : public XJSCefAdapter<CefV8Handler, IJSApiCefV8Handler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefV8Handler)
};

class XJSCefV8InterceptorEx : public XJSCefAdapter<CefV8InterceptorEx, IJSApiCefV8InterceptorEx> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefV8InterceptorEx)
};

class XJSCefV8ArrayBufferReleaseCallback : public XJSCefAdapter<CefV8ArrayBufferReleaseCallback, IJSApiCefV8ArrayBufferReleaseCallback> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  XJS_ADAPTER_NOT_BUILT_METHODS(CefV8ArrayBufferReleaseCallback)
};
// A host object kept as a V8 value's user data: CefBaseRefCounted around an IUnknown.
class XJSCefBase : public XJSCefAdapter<CefBaseRefCounted, IUnknown> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  // The host object, with one more reference for the receiver.
  HRESULT GetHostObject(IUnknown** out) {
    if (!out) return E_POINTER;
    *out = host();
    host()->AddRef();
    return S_OK;
  }
};
