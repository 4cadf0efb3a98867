// The host's JavaScript functions and intercepted objects as CEF's V8 handler and interceptor. CEF
// calls them on the render main thread inside the context of the script that triggered them; the host
// is called there without a change of thread.
#include <cstdint>
#include <type_traits>

#include "bridge/v8.h"
#include "bridge/values_api.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"

namespace {

// CEF's exception from the host's text: the page throws only when it is non-empty.
void setException(CefString& exception, const QString& text) {
  if (text.isEmpty())
    exception.clear();
  else
    exception = toCefString(text);
}

}  // namespace

bool XJSCefV8Handler::Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                              CefRefPtr<CefV8Value>& retval, CefString& exception) {
  XJSHostCall call;
  IJSApiCefV8Value* receiver = call.arg(wrapCefV8Value, object);
  const std::vector<IJSApiCefV8Value*> hostArguments = call.list(wrapCefV8ValueList, arguments);
  IJSApiCefV8Value** result = call.out<IJSApiCefV8Value>();
  QString text;
  const bool handled = host()->Execute(fromCefString(name), receiver, hostArguments, result, &text);
  retval = XJSHostCall::unwrap(unwrapCefV8Value, result);
  setException(exception, text);
  return handled;
}

bool XJSCefV8InterceptorEx::Get(const CefString& name, const CefRefPtr<CefV8Value> object,
                                CefRefPtr<CefV8Value>& retval, CefString& exception) {
  XJSHostCall call;
  IJSApiCefV8Value** result = call.out<IJSApiCefV8Value>();
  QString text;
  const bool handled = host()->Get(fromCefString(name), call.arg(wrapCefV8Value, object), result, &text);
  retval = XJSHostCall::unwrap(unwrapCefV8Value, result);
  setException(exception, text);
  return handled;
}

bool XJSCefV8InterceptorEx::Set(const CefString& name, const CefRefPtr<CefV8Value> object,
                                const CefRefPtr<CefV8Value> value, CefString& exception) {
  XJSHostCall call;
  QString text;
  const bool handled =
      host()->Set(fromCefString(name), call.arg(wrapCefV8Value, object), call.arg(wrapCefV8Value, value), &text);
  setException(exception, text);
  return handled;
}

bool XJSCefV8InterceptorEx::Enumerate(const CefRefPtr<CefV8Value> object, CefRefPtr<CefListValue>& names,
                                      CefString& exception) {
  XJSHostCall call;
  IJSApiCefListValue** list = call.out<IJSApiCefListValue>();
  QString text;
  const bool handled = host()->Enumerate(call.arg(wrapCefV8Value, object), list, &text);
  names = XJSHostCall::unwrap(unwrapCefListValue, list);
  setException(exception, text);
  return handled;
}

bool XJSCefV8InterceptorEx::Query(const CefString& name, const CefRefPtr<CefV8Value> object, int& attributes,
                                  CefString& exception) {
  static_assert(std::is_same<int, int32_t>::value, "the host writes CEF's attribute integer in place");
  XJSHostCall call;
  QString text;
  const bool handled = host()->Query(fromCefString(name), call.arg(wrapCefV8Value, object), &attributes, &text);
  setException(exception, text);
  return handled;
}

bool XJSCefV8InterceptorEx::Delete(const CefString& name, const CefRefPtr<CefV8Value> object, bool& result,
                                   CefString& exception) {
  XJSHostCall call;
  QString text;
  const bool handled = host()->Delete(fromCefString(name), call.arg(wrapCefV8Value, object), &result, &text);
  setException(exception, text);
  return handled;
}
