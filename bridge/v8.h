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

// A host JavaScript function: the receiver and the arguments reach the host as wrappers made for the
// call; the host's result and exception text go back to the page.
class XJSCefV8Handler : public XJSCefAdapter<CefV8Handler, IJSApiCefV8Handler> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override;
};

// The named properties of a host object: each access reaches the host with wrappers made for it; CEF's
// exception is always set from the host's text, so a host that writes none clears it.
class XJSCefV8InterceptorEx : public XJSCefAdapter<CefV8InterceptorEx, IJSApiCefV8InterceptorEx> {
 public:
  using XJSCefAdapter::XJSCefAdapter;
  bool Get(const CefString& name, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
           CefString& exception) override;
  bool Set(const CefString& name, const CefRefPtr<CefV8Value> object, const CefRefPtr<CefV8Value> value,
           CefString& exception) override;
  bool Enumerate(const CefRefPtr<CefV8Value> object, CefRefPtr<CefListValue>& names, CefString& exception) override;
  // The host writes CEF's attribute bits and result in place; what it leaves alone keeps CEF's value.
  bool Query(const CefString& name, const CefRefPtr<CefV8Value> object, int& attributes, CefString& exception) override;
  bool Delete(const CefString& name, const CefRefPtr<CefV8Value> object, bool& result, CefString& exception) override;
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
