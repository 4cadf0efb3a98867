// JavaScript in the render process as the host sees it: V8 values, contexts, exceptions and stacks,
// and the host-implemented function handlers and property interceptors. All of it belongs to the
// render process's main thread.
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <windows.h>

#include "jsapi_abi.h"
#include "jsapi_forward.h"
#include "jsapi_iid.h"
#include "jsapi_records.h"

// A V8 value, in an order of its own. Slots 20 to 25 reach methods that the suite's CEF build adds.
struct IJSApiCefV8Value : public IUnknown {
  virtual bool IsValid() = 0;
  virtual bool IsSame(IJSApiCefV8Value* other) = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsObject() = 0;
  // Slot 7 the index form, 8 the key form (declared reversed where overloads are laid out reversed,
  // see jsapi_abi.h).
#if JSAPI_OVERLOADS_REVERSED
  virtual HRESULT GetValue(const QString& key, IJSApiCefV8Value** out) = 0;
  virtual HRESULT GetValue(int32_t index, IJSApiCefV8Value** out) = 0;
#else
  virtual HRESULT GetValue(int32_t index, IJSApiCefV8Value** out) = 0;
  virtual HRESULT GetValue(const QString& key, IJSApiCefV8Value** out) = 0;
#endif
  // Only a bool is converted: the record is cleared, then holds VT_BOOL.
  virtual HRESULT GetVariantValue(JSApiVariant* value) = 0;
  virtual bool IsString() = 0;
  virtual QString GetStringValue() = 0;
  virtual bool IsBool() = 0;
  virtual bool GetBoolValue() = 0;
  virtual bool IsInt() = 0;
  virtual int32_t GetIntValue() = 0;
  virtual bool IsUInt() = 0;
  virtual uint32_t GetUIntValue() = 0;
  virtual bool IsDouble() = 0;
  virtual double GetDoubleValue() = 0;
  virtual bool V8ValueExtension1() = 0;     // the build's first added method
  virtual int32_t V8ValueExtension2() = 0;  // its third
  virtual bool V8ValueExtension3() = 0;     // its second
  virtual int32_t V8ValueExtension4() = 0;  // its fourth
  virtual int32_t V8ValueExtension5() = 0;  // its seventh
  virtual int32_t V8ValueExtension6() = 0;  // its eighth
  virtual bool IsNull() = 0;
  virtual bool HasException() = 0;
  // Appends; the vector is not cleared first.
  virtual bool GetKeys(std::vector<QString>* keys) = 0;
  virtual bool HasValue(const QString& key) = 0;
  // Slot 30 the index form, 31 the key form with CEF's property attribute bits (declared reversed
  // where overloads are laid out reversed, see jsapi_abi.h).
#if JSAPI_OVERLOADS_REVERSED
  virtual bool SetValue(const QString& key, IJSApiCefV8Value* value, int32_t attribute) = 0;
  virtual bool SetValue(int32_t index, IJSApiCefV8Value* value) = 0;
#else
  virtual bool SetValue(int32_t index, IJSApiCefV8Value* value) = 0;
  virtual bool SetValue(const QString& key, IJSApiCefV8Value* value, int32_t attribute) = 0;
#endif
  virtual bool IsArray() = 0;
  virtual int32_t GetArrayLength() = 0;
  virtual bool IsFunction() = 0;
  virtual QString GetFunctionName() = 0;
  // Without a context the function runs in the current one; S_OK whatever happened.
  virtual HRESULT ExecuteFunctionWithContext(IJSApiCefV8Context* context, IJSApiCefV8Value* object,
                                             const std::vector<IJSApiCefV8Value*>& arguments,
                                             IJSApiCefV8Value** result) = 0;
  virtual bool IsDate() = 0;
  virtual JSApiCefTime GetDateValue() = 0;
  // The host object is kept with one reference as the value's user data; null removes it.
  virtual bool SetUserData(IUnknown* data) = 0;
  virtual HRESULT GetUserData(IUnknown** data) = 0;
  virtual bool IsPromise() = 0;
  virtual HRESULT ResolvePromise(IJSApiCefV8Value* value) = 0;
  virtual HRESULT RejectPromise(const QString& error) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefV8Value, "134E5341-A5C6-40C5-A0BB-21B29F8B90B0");

// A V8 context, in CEF's order.
struct IJSApiCefV8Context : public IUnknown {
  virtual HRESULT GetTaskRunner(IJSApiCefTaskRunner** out) = 0;
  virtual bool IsValid() = 0;
  virtual HRESULT GetBrowser(IJSApiCefBrowser** out) = 0;
  virtual HRESULT GetFrame(IJSApiCefFrame** out) = 0;
  virtual HRESULT GetGlobal(IJSApiCefV8Value** out) = 0;
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  virtual bool IsSame(IJSApiCefV8Context* other) = 0;
  // false when the code threw (a new exception wrapper is written) or did not run.
  virtual bool Eval(const QString& code, const QString& scriptUrl, int32_t startLine, IJSApiCefV8Value** result,
                    IJSApiCefV8Exception** exception) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefV8Context, "8CB35FC8-240E-416C-B024-7901BE63E05F");

// A JavaScript exception, in CEF's order.
struct IJSApiCefV8Exception : public IUnknown {
  virtual QString GetMessage() = 0;
  virtual QString GetSourceLine() = 0;
  virtual QString GetScriptResourceName() = 0;
  virtual int32_t GetLineNumber() = 0;
  virtual int32_t GetStartPosition() = 0;
  virtual int32_t GetEndPosition() = 0;
  virtual int32_t GetStartColumn() = 0;
  virtual int32_t GetEndColumn() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefV8Exception, "EE70C96E-1C0E-4A02-A1B4-EC443326D81F");

// The stack of an uncaught exception, in CEF's order.
struct IJSApiCefV8StackTrace : public IUnknown {
  virtual bool IsValid() = 0;
  virtual int32_t GetFrameCount() = 0;
  virtual HRESULT GetFrame(int32_t index, IJSApiCefV8StackFrame** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefV8StackTrace, "6EF6ABC7-642B-4B1F-AC1A-0602612A929D");

// One frame of such a stack, in CEF's order.
struct IJSApiCefV8StackFrame : public IUnknown {
  virtual bool IsValid() = 0;
  virtual QString GetScriptName() = 0;
  virtual QString GetScriptNameOrSourceURL() = 0;
  virtual QString GetFunctionName() = 0;
  virtual int32_t GetLineNumber() = 0;
  virtual int32_t GetColumn() = 0;
  virtual bool IsEval() = 0;
  virtual bool IsConstructor() = 0;
};
JSAPI_DECLARE_IID(IJSApiCefV8StackFrame, "E6178D80-45DC-4D7D-892E-DD5483C554CA");

// Host-implemented: a JavaScript function. object is the receiver or null; the wrappers passed are
// released when the call returns. A non-empty exception text is thrown into the page.
struct IJSApiCefV8Handler : public IUnknown {
  virtual bool Execute(const QString& name, IJSApiCefV8Value* object, const std::vector<IJSApiCefV8Value*>& arguments,
                       IJSApiCefV8Value** result, QString* exception) = 0;
};

// Host-implemented: the named properties of an object made with the suite's CEF build's
// object-with-interceptor factory. true: the access was intercepted.
struct IJSApiCefV8InterceptorEx : public IUnknown {
  virtual bool Get(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value** result, QString* exception) = 0;
  virtual bool Set(const QString& name, IJSApiCefV8Value* object, IJSApiCefV8Value* value, QString* exception) = 0;
  // The names must be a list value made by the library (the service's CreateListValue).
  virtual bool Enumerate(IJSApiCefV8Value* object, IJSApiCefListValue** names, QString* exception) = 0;
  virtual bool Query(const QString& name, IJSApiCefV8Value* object, int32_t* attributes, QString* exception) = 0;
  virtual bool Delete(const QString& name, IJSApiCefV8Value* object, bool* result, QString* exception) = 0;
};
