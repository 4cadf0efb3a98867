// The wrappers and adapters of JavaScript values, contexts, exceptions and stacks.
#pragma once

#include "bridge/v8_api.h"
#include "bridge/adapter_family.h"
#include "bridge/wrapper_family.h"
#include "core/interfaces/jsapi_variant.h"
#include "include/cef_v8.h"

class XJSApiCefV8Value : public XJSCefWrapper<CefV8Value, IJSApiCefV8Value> {
 public:
  bool IsValid() override;
  bool IsSame(IJSApiCefV8Value* other) override;
  bool IsUndefined() override;
  bool IsObject() override;
  HRESULT GetValue(int32_t index, IJSApiCefV8Value** out) override;
  HRESULT GetValue(const QString& key, IJSApiCefV8Value** out) override;
  HRESULT GetVariantValue(JSApiVariant* value) override;
  bool IsString() override;
  QString GetStringValue() override;
  bool IsBool() override;
  bool GetBoolValue() override;
  bool IsInt() override;
  int32_t GetIntValue() override;
  bool IsUInt() override;
  uint32_t GetUIntValue() override;
  bool IsDouble() override;
  double GetDoubleValue() override;
  bool V8ValueExtension1() override;
  int32_t V8ValueExtension2() override;
  bool V8ValueExtension3() override;
  int32_t V8ValueExtension4() override;
  int32_t V8ValueExtension5() override;
  int32_t V8ValueExtension6() override;
  bool IsNull() override;
  bool HasException() override;
  bool GetKeys(std::vector<QString>* keys) override;
  bool HasValue(const QString& key) override;
  bool SetValue(int32_t index, IJSApiCefV8Value* value) override;
  bool SetValue(const QString& key, IJSApiCefV8Value* value, int32_t attribute) override;
  bool IsArray() override;
  int32_t GetArrayLength() override;
  bool IsFunction() override;
  QString GetFunctionName() override;
  HRESULT ExecuteFunctionWithContext(IJSApiCefV8Context* context, IJSApiCefV8Value* object,
                                     const std::vector<IJSApiCefV8Value*>& arguments,
                                     IJSApiCefV8Value** result) override;
  bool IsDate() override;
  JSApiCefTime GetDateValue() override;
  bool SetUserData(IUnknown* data) override;
  HRESULT GetUserData(IUnknown** data) override;
  bool IsPromise() override;
  HRESULT ResolvePromise(IJSApiCefV8Value* value) override;
  HRESULT RejectPromise(const QString& error) override;
};

class XJSApiCefV8Context : public XJSCefWrapper<CefV8Context, IJSApiCefV8Context> {
 public:
  HRESULT GetTaskRunner(IJSApiCefTaskRunner** out) override;
  bool IsValid() override;
  HRESULT GetBrowser(IJSApiCefBrowser** out) override;
  HRESULT GetFrame(IJSApiCefFrame** out) override;
  HRESULT GetGlobal(IJSApiCefV8Value** out) override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(IJSApiCefV8Context* other) override;
  bool Eval(const QString& code, const QString& scriptUrl, int32_t startLine, IJSApiCefV8Value** result,
            IJSApiCefV8Exception** exception) override;
};

class XJSApiCefV8Exception : public XJSCefWrapper<CefV8Exception, IJSApiCefV8Exception> {
 public:
  QString GetMessage() override;
  QString GetSourceLine() override;
  QString GetScriptResourceName() override;
  int32_t GetLineNumber() override;
  int32_t GetStartPosition() override;
  int32_t GetEndPosition() override;
  int32_t GetStartColumn() override;
  int32_t GetEndColumn() override;
};

class XJSApiV8StackTrace : public XJSCefWrapper<CefV8StackTrace, IJSApiCefV8StackTrace> {
 public:
  bool IsValid() override;
  int32_t GetFrameCount() override;
  HRESULT GetFrame(int32_t index, IJSApiCefV8StackFrame** out) override;
};

class XJSApiV8StackFrame : public XJSCefWrapper<CefV8StackFrame, IJSApiCefV8StackFrame> {
 public:
  bool IsValid() override;
  QString GetScriptName() override;
  QString GetScriptNameOrSourceURL() override;
  QString GetFunctionName() override;
  int32_t GetLineNumber() override;
  int32_t GetColumn() override;
  bool IsEval() override;
  bool IsConstructor() override;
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
