// The wrappers of V8 values, contexts, exceptions and stack traces. Each method calls CEF on the
// caller's thread: CEF itself refuses calls off the render main thread or outside a context.
#include "bridge/v8.h"

#include <utility>

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/record_converters.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_task.h"

namespace {

// The CEF list of a host argument vector, or false when an element is null or not one of this
// library's values: CEF dereferences every entry of an argument list.
bool toCefV8ValueList(const std::vector<IJSApiCefV8Value*>& arguments, CefV8ValueList* list) {
  list->reserve(arguments.size());
  for (IJSApiCefV8Value* argument : arguments) {
    CefRefPtr<CefV8Value> value = unwrapCefV8Value(argument);
    if (!value) return false;
    list->push_back(std::move(value));
  }
  return true;
}

}  // namespace

// XJSApiCefV8Value

bool XJSApiCefV8Value::IsValid() { return cef()->IsValid(); }

bool XJSApiCefV8Value::IsSame(IJSApiCefV8Value* other) { return cef()->IsSame(unwrapCefV8Value(other)); }

bool XJSApiCefV8Value::IsUndefined() { return cef()->IsUndefined(); }

bool XJSApiCefV8Value::IsObject() { return cef()->IsObject(); }

HRESULT XJSApiCefV8Value::GetValue(int32_t index, IJSApiCefV8Value** out) {
  if (!out) return E_POINTER;
  return wrapCefV8Value(cef()->GetValue(index), out);
}

HRESULT XJSApiCefV8Value::GetValue(const QString& key, IJSApiCefV8Value** out) {
  if (!out) return E_POINTER;
  return wrapCefV8Value(cef()->GetValue(toCefString(key)), out);
}

HRESULT XJSApiCefV8Value::GetVariantValue(JSApiVariant* value) {
  if (!value) return E_POINTER;
  if (!cef()->IsBool()) return S_OK;
  const bool b = cef()->GetBoolValue();
  // Whatever the record held goes first, by its own type's rule.
  value->Clear();
  value->variant.vt = VT_BOOL;
  value->variant.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

bool XJSApiCefV8Value::IsString() { return cef()->IsString(); }

QString XJSApiCefV8Value::GetStringValue() { return fromCefString(cef()->GetStringValue()); }

bool XJSApiCefV8Value::IsBool() { return cef()->IsBool(); }

bool XJSApiCefV8Value::GetBoolValue() { return cef()->GetBoolValue(); }

bool XJSApiCefV8Value::IsInt() { return cef()->IsInt(); }

int32_t XJSApiCefV8Value::GetIntValue() { return cef()->GetIntValue(); }

bool XJSApiCefV8Value::IsUInt() { return cef()->IsUInt(); }

uint32_t XJSApiCefV8Value::GetUIntValue() { return cef()->GetUIntValue(); }

bool XJSApiCefV8Value::IsDouble() { return cef()->IsDouble(); }

double XJSApiCefV8Value::GetDoubleValue() { return cef()->GetDoubleValue(); }

// The host's order of the build's additions is not the build's: 1, 3, 2, 4, 7, 8.
bool XJSApiCefV8Value::V8ValueExtension1() { return cef()->V8ValueExtension1(); }

int32_t XJSApiCefV8Value::V8ValueExtension2() { return cef()->V8ValueExtension3(); }

bool XJSApiCefV8Value::V8ValueExtension3() { return cef()->V8ValueExtension2(); }

int32_t XJSApiCefV8Value::V8ValueExtension4() { return cef()->V8ValueExtension4(); }

int32_t XJSApiCefV8Value::V8ValueExtension5() { return cef()->V8ValueExtension7(); }

int32_t XJSApiCefV8Value::V8ValueExtension6() { return cef()->V8ValueExtension8(); }

bool XJSApiCefV8Value::IsNull() { return cef()->IsNull(); }

bool XJSApiCefV8Value::HasException() { return cef()->HasException(); }

bool XJSApiCefV8Value::GetKeys(std::vector<QString>* keys) {
  if (!keys) return false;
  std::vector<CefString> names;
  const bool ok = cef()->GetKeys(names);
  fromCefStringList(names, keys);
  return ok;
}

bool XJSApiCefV8Value::HasValue(const QString& key) { return cef()->HasValue(toCefString(key)); }

bool XJSApiCefV8Value::SetValue(int32_t index, IJSApiCefV8Value* value) {
  return cef()->SetValue(index, unwrapCefV8Value(value));
}

bool XJSApiCefV8Value::SetValue(const QString& key, IJSApiCefV8Value* value, int32_t attribute) {
  return cef()->SetValue(toCefString(key), unwrapCefV8Value(value), static_cast<CefV8Value::PropertyAttribute>(attribute));
}

bool XJSApiCefV8Value::IsArray() { return cef()->IsArray(); }

int32_t XJSApiCefV8Value::GetArrayLength() { return cef()->GetArrayLength(); }

bool XJSApiCefV8Value::IsFunction() { return cef()->IsFunction(); }

QString XJSApiCefV8Value::GetFunctionName() { return fromCefString(cef()->GetFunctionName()); }

HRESULT XJSApiCefV8Value::ExecuteFunctionWithContext(IJSApiCefV8Context* context, IJSApiCefV8Value* object,
                                                     const std::vector<IJSApiCefV8Value*>& arguments,
                                                     IJSApiCefV8Value** result) {
  if (!result) return E_POINTER;
  CefV8ValueList list;
  // A call CEF could not make safely is not made: *result stays as it was, as for a call that threw.
  if (!toCefV8ValueList(arguments, &list)) return S_OK;
  CefRefPtr<CefV8Context> cefContext = unwrapCefV8Context(context);
  CefRefPtr<CefV8Value> receiver = unwrapCefV8Value(object);
  CefRefPtr<CefV8Value> returned = cefContext ? cef()->ExecuteFunctionWithContext(cefContext, receiver, list)
                                              : cef()->ExecuteFunction(receiver, list);
  return wrapCefV8Value(returned, result);
}

bool XJSApiCefV8Value::IsDate() { return cef()->IsDate(); }

JSApiCefTime XJSApiCefV8Value::GetDateValue() {
  JSApiCefTime date;
  copyCefTime(cef()->GetDateValue(), &date);
  return date;
}

bool XJSApiCefV8Value::SetUserData(IUnknown* data) {
  // CEF keeps its own reference to the holder; a null holder removes the user data.
  return cef()->SetUserData(wrapHostBase(data));
}

HRESULT XJSApiCefV8Value::GetUserData(IUnknown** data) {
  if (!data) return E_POINTER;
  CefRefPtr<CefBaseRefCounted> held = cef()->GetUserData();
  // Only a holder of this library carries a host object; user data set by other code is not one.
  auto* holder = dynamic_cast<XJSCefBase*>(held.get());
  if (!holder) return S_OK;
  return holder->GetHostObject(data);
}

bool XJSApiCefV8Value::IsPromise() { return cef()->IsPromise(); }

HRESULT XJSApiCefV8Value::ResolvePromise(IJSApiCefV8Value* value) {
  cef()->ResolvePromise(unwrapCefV8Value(value));
  return S_OK;
}

HRESULT XJSApiCefV8Value::RejectPromise(const QString& error) {
  cef()->RejectPromise(toCefString(error));
  return S_OK;
}

// XJSApiCefV8Context

HRESULT XJSApiCefV8Context::GetTaskRunner(IJSApiCefTaskRunner** out) {
  if (!out) return E_POINTER;
  return wrapCefTaskRunner(cef()->GetTaskRunner(), out);
}

bool XJSApiCefV8Context::IsValid() { return cef()->IsValid(); }

HRESULT XJSApiCefV8Context::GetBrowser(IJSApiCefBrowser** out) {
  if (!out) return E_POINTER;
  return wrapCefBrowser(cef()->GetBrowser(), out);
}

HRESULT XJSApiCefV8Context::GetFrame(IJSApiCefFrame** out) {
  if (!out) return E_POINTER;
  return wrapCefFrame(cef()->GetFrame(), out);
}

HRESULT XJSApiCefV8Context::GetGlobal(IJSApiCefV8Value** out) {
  if (!out) return E_POINTER;
  return wrapCefV8Value(cef()->GetGlobal(), out);
}

bool XJSApiCefV8Context::Enter() { return cef()->Enter(); }

bool XJSApiCefV8Context::Exit() { return cef()->Exit(); }

bool XJSApiCefV8Context::IsSame(IJSApiCefV8Context* other) { return cef()->IsSame(unwrapCefV8Context(other)); }

bool XJSApiCefV8Context::Eval(const QString& code, const QString& scriptUrl, int32_t startLine,
                              IJSApiCefV8Value** result, IJSApiCefV8Exception** exception) {
  CefRefPtr<CefV8Value> returned;
  CefRefPtr<CefV8Exception> thrown;
  const bool ok = cef()->Eval(toCefString(code), toCefString(scriptUrl), startLine, returned, thrown);
  if (result) wrapCefV8Value(returned, result);
  if (exception) wrapCefV8Exception(thrown, exception);
  return ok;
}

// XJSApiCefV8Exception

QString XJSApiCefV8Exception::GetMessage() { return fromCefString(cef()->GetMessage()); }

QString XJSApiCefV8Exception::GetSourceLine() { return fromCefString(cef()->GetSourceLine()); }

QString XJSApiCefV8Exception::GetScriptResourceName() { return fromCefString(cef()->GetScriptResourceName()); }

int32_t XJSApiCefV8Exception::GetLineNumber() { return cef()->GetLineNumber(); }

int32_t XJSApiCefV8Exception::GetStartPosition() { return cef()->GetStartPosition(); }

int32_t XJSApiCefV8Exception::GetEndPosition() { return cef()->GetEndPosition(); }

int32_t XJSApiCefV8Exception::GetStartColumn() { return cef()->GetStartColumn(); }

int32_t XJSApiCefV8Exception::GetEndColumn() { return cef()->GetEndColumn(); }

// XJSApiV8StackTrace

bool XJSApiV8StackTrace::IsValid() { return cef()->IsValid(); }

int32_t XJSApiV8StackTrace::GetFrameCount() { return cef()->GetFrameCount(); }

HRESULT XJSApiV8StackTrace::GetFrame(int32_t index, IJSApiCefV8StackFrame** out) {
  if (!out) return E_POINTER;
  // Built in place: stack frames have no factory of their own.
  return wrapCefWith<XJSApiV8StackFrame>(cef()->GetFrame(index), out);
}

// XJSApiV8StackFrame

bool XJSApiV8StackFrame::IsValid() { return cef()->IsValid(); }

QString XJSApiV8StackFrame::GetScriptName() { return fromCefString(cef()->GetScriptName()); }

QString XJSApiV8StackFrame::GetScriptNameOrSourceURL() { return fromCefString(cef()->GetScriptNameOrSourceURL()); }

QString XJSApiV8StackFrame::GetFunctionName() { return fromCefString(cef()->GetFunctionName()); }

int32_t XJSApiV8StackFrame::GetLineNumber() { return cef()->GetLineNumber(); }

int32_t XJSApiV8StackFrame::GetColumn() { return cef()->GetColumn(); }

bool XJSApiV8StackFrame::IsEval() { return cef()->IsEval(); }

bool XJSApiV8StackFrame::IsConstructor() { return cef()->IsConstructor(); }
