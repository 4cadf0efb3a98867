// The service's V8 factories and context queries. Outside a V8 context, or off the render main
// thread, CEF makes nothing: the factories then answer S_OK and write nothing.
#include "bridge/adapter_factories.h"
#include "bridge/cef_string_api.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "core/service_gate.h"
#include "include/cef_v8.h"

// 11
HRESULT XFrameport::CreateV8Undefined(IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateUndefined(), out);
}

// 12
HRESULT XFrameport::CreateV8Null(IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateNull(), out);
}

// 13
HRESULT XFrameport::CreateV8Bool(bool value, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateBool(value), out);
}

// 14
HRESULT XFrameport::CreateV8Int(int32_t value, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateInt(value), out);
}

// 15
HRESULT XFrameport::CreateV8UInt(uint32_t value, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateUInt(value), out);
}

// 16
HRESULT XFrameport::CreateV8Double(double value, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateDouble(value), out);
}

// 17
HRESULT XFrameport::CreateV8Date(const JSApiCefTime* date, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  if (!date) return E_POINTER;
  CefTime time;
  copyCefTime(*date, &time);
  return wrapCefV8Value(CefV8Value::CreateDate(time), out);
}

// 18: the string is the service's from here on; CEF copies it into the value, then it is cleared
// through its own destructor function.
HRESULT XFrameport::CreateV8CefString(JSApiCefStringUtf16 value, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  cef_string_utf16_t text = toCefString(value);
  CefRefPtr<CefV8Value> made = CefV8Value::CreateString(CefString(&text));
  cef_string_utf16_clear(&text);
  return wrapCefV8Value(made, out);
}

// 19
HRESULT XFrameport::CreateV8String(const QString& text, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateString(toCefString(text)), out);
}

// 20: the host's accessor and interceptor have no adapter; the object is a plain one.
HRESULT XFrameport::CreateV8Object(IUnknown* /*accessor*/, IUnknown* /*interceptor*/, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateObject(nullptr, nullptr), out);
}

// 21: a null interceptor gives no object.
HRESULT XFrameport::CreateV8ObjectEx(IJSApiCefV8InterceptorEx* interceptor, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(cef_v8value_create_object_ex(wrapHostV8InterceptorEx(interceptor)), out);
}

// 22
HRESULT XFrameport::CreateV8Array(int32_t length, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateArray(length), out);
}

// 23: the buffer stays the host's until its release callback gets it back.
HRESULT XFrameport::CreateV8ArrayBuffer(void* buffer, size_t length, IJSApiCefV8ArrayBufferReleaseCallback* release,
                                        IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateArrayBuffer(buffer, length, wrapHostV8ArrayBufferReleaseCallback(release)),
                        out);
}

// 24
HRESULT XFrameport::CreateV8Function(const QString& name, IJSApiCefV8Handler* handler, IJSApiCefV8Value** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Value(CefV8Value::CreateFunction(toCefString(name), wrapHostV8Handler(handler)), out);
}

// 26
HRESULT XFrameport::GetCurrentV8Context(IJSApiCefV8Context** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Context(CefV8Context::GetCurrentContext(), out);
}

// 27
HRESULT XFrameport::GetEnteredV8Context(IJSApiCefV8Context** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefV8Context(CefV8Context::GetEnteredContext(), out);
}

// 28
bool XFrameport::InV8Context() {
  XFRAMEPORT_REQUIRE_READY();
  return CefV8Context::InContext();
}
