// The host's JavaScript functions and intercepted objects as CEF's V8 handler and interceptor. CEF
// calls them on the render main thread inside the context of the script that triggered them; the host
// is called there without a change of thread. Its exception text makes the page throw when it is not
// empty.
#include "bridge/host_call.h"
#include "bridge/v8.h"
#include "bridge/values_api.h"

bool XJSCefV8Handler::Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                              CefRefPtr<CefV8Value>& retval, CefString& exception) {
  return callHost(host(), &IJSApiCefV8Handler::Execute, name, object, arguments, returned(retval),
                  returned(exception));
}

bool XJSCefV8InterceptorEx::Get(const CefString& name, const CefRefPtr<CefV8Value> object,
                                CefRefPtr<CefV8Value>& retval, CefString& exception) {
  return callHost(host(), &IJSApiCefV8InterceptorEx::Get, name, object, returned(retval), returned(exception));
}

bool XJSCefV8InterceptorEx::Set(const CefString& name, const CefRefPtr<CefV8Value> object,
                                const CefRefPtr<CefV8Value> value, CefString& exception) {
  return callHost(host(), &IJSApiCefV8InterceptorEx::Set, name, object, value, returned(exception));
}

bool XJSCefV8InterceptorEx::Enumerate(const CefRefPtr<CefV8Value> object, CefRefPtr<CefListValue>& names,
                                      CefString& exception) {
  return callHost(host(), &IJSApiCefV8InterceptorEx::Enumerate, object, returned(names), returned(exception));
}

bool XJSCefV8InterceptorEx::Query(const CefString& name, const CefRefPtr<CefV8Value> object, int& attributes,
                                  CefString& exception) {
  return callHost(host(), &IJSApiCefV8InterceptorEx::Query, name, object, returned(attributes),
                  returned(exception));
}

bool XJSCefV8InterceptorEx::Delete(const CefString& name, const CefRefPtr<CefV8Value> object, bool& result,
                                   CefString& exception) {
  return callHost(host(), &IJSApiCefV8InterceptorEx::Delete, name, object, returned(result), returned(exception));
}
