// Test objects of CEF's V8 classes held by the test alone: every method answers an empty value. The
// family's checks need objects whose only references are the test's and the wrappers'.
#pragma once

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_task.h"
#include "include/cef_v8.h"

// Gives tests inert, directly constructible implementations of five CEF V8 interfaces: value,
// context, exception, stack trace and stack frame. Each `return {}` value-initializes the declared
// return type, so callers get false, zero, a null pointer or an empty string. No override reads or
// stores an argument or calls another object, so the five classes share no state and need no call
// order. The only thing that changes in an object is its reference count, and a CefRefPtr passed
// in is not held after the call.
class TestV8Value : public CefV8Value {
 public:
  bool IsValid() override { return {}; }
  bool IsUndefined() override { return {}; }
  bool IsNull() override { return {}; }
  bool IsBool() override { return {}; }
  bool IsInt() override { return {}; }
  bool IsUInt() override { return {}; }
  bool IsDouble() override { return {}; }
  bool IsDate() override { return {}; }
  bool IsString() override { return {}; }
  bool IsObject() override { return {}; }
  bool IsArray() override { return {}; }
  bool IsArrayBuffer() override { return {}; }
  bool IsFunction() override { return {}; }
  bool IsPromise() override { return {}; }
  // Identity is not compared: the answer is false even when the argument is this same object. A
  // check for sameness has to compare the raw pointers.
  bool IsSame(CefRefPtr<CefV8Value> /*that*/) override { return {}; }
  bool GetBoolValue() override { return {}; }
  int32 GetIntValue() override { return {}; }
  uint32 GetUIntValue() override { return {}; }
  double GetDoubleValue() override { return {}; }
  // CefTime is a struct, so the braces build a default one instead of a null.
  CefTime GetDateValue() override { return {}; }
  CefString GetStringValue() override { return {}; }
  bool IsUserCreated() override { return {}; }
  bool HasException() override { return {}; }
  CefRefPtr<CefV8Exception> GetException() override { return {}; }
  bool ClearException() override { return {}; }
  bool WillRethrowExceptions() override { return {}; }
  bool SetRethrowExceptions(bool /*rethrow*/) override { return {}; }
  bool HasValue(const CefString& /*key*/) override { return {}; }
  bool HasValue(int /*index*/) override { return {}; }
  bool DeleteValue(const CefString& /*key*/) override { return {}; }
  bool DeleteValue(int /*index*/) override { return {}; }
  CefRefPtr<CefV8Value> GetValue(const CefString& /*key*/) override { return {}; }
  CefRefPtr<CefV8Value> GetValue(int /*index*/) override { return {}; }
  // The value is dropped when the call returns, so its reference count is unchanged afterwards and
  // a later GetValue still gives null.
  bool SetValue(const CefString& /*key*/, CefRefPtr<CefV8Value> /*value*/, PropertyAttribute /*attribute*/) override { return {}; }
  bool SetValue(int /*index*/, CefRefPtr<CefV8Value> /*value*/) override { return {}; }
  bool SetValue(const CefString& /*key*/, AccessControl /*settings*/, PropertyAttribute /*attribute*/) override { return {}; }
  // Returns false and leaves the caller's vector as it was; entries already in it are not cleared.
  bool GetKeys(std::vector<CefString>& /*keys*/) override { return {}; }
  // The object passed in is not kept, so GetUserData stays null and this value never prolongs the
  // object's life.
  bool SetUserData(CefRefPtr<CefBaseRefCounted> /*user_data*/) override { return {}; }
  CefRefPtr<CefBaseRefCounted> GetUserData() override { return {}; }
  int GetExternallyAllocatedMemory() override { return {}; }
  int AdjustExternallyAllocatedMemory(int /*change_in_bytes*/) override { return {}; }
  int GetArrayLength() override { return {}; }
  CefRefPtr<CefV8ArrayBufferReleaseCallback> GetArrayBufferReleaseCallback() override { return {}; }
  bool NeuterArrayBuffer() override { return {}; }
  size_t GetArrayBufferByteLength() override { return {}; }
  void* GetArrayBufferData() override { return {}; }
  CefString GetFunctionName() override { return {}; }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override { return {}; }
  // A null result comes without an exception: HasException stays false and GetException null, so a
  // caller cannot get a reason from this object.
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> /*object*/, const CefV8ValueList& /*arguments*/) override { return {}; }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> /*context*/, CefRefPtr<CefV8Value> /*object*/, const CefV8ValueList& /*arguments*/) override { return {}; }
  bool ResolvePromise(CefRefPtr<CefV8Value> /*arg*/) override { return {}; }
  bool RejectPromise(const CefString& /*error_msg*/) override { return {}; }
  bool V8ValueExtension1() override { return {}; }
  bool V8ValueExtension2() override { return {}; }
  int32 V8ValueExtension3() override { return {}; }
  int32 V8ValueExtension4() override { return {}; }
  int32 V8ValueExtension5() override { return {}; }
  int32 V8ValueExtension6() override { return {}; }
  int32 V8ValueExtension7() override { return {}; }
  int32 V8ValueExtension8() override { return {}; }
  // Supplies AddRef and Release over a count that starts at zero. The first CefRefPtr raises it to
  // 1, and the Release that brings it back to 0 deletes the object, so instances must be created
  // with new and held by a CefRefPtr, not placed on the stack.
  IMPLEMENT_REFCOUNTING(TestV8Value);
};

// A context tied to no browser, frame or global object: those getters return null, so code under
// test must check them before use.
class TestV8Context : public CefV8Context {
 public:
  CefRefPtr<CefTaskRunner> GetTaskRunner() override { return {}; }
  bool IsValid() override { return {}; }
  CefRefPtr<CefBrowser> GetBrowser() override { return {}; }
  CefRefPtr<CefFrame> GetFrame() override { return {}; }
  CefRefPtr<CefV8Value> GetGlobal() override { return {}; }
  // Enter and Exit both report false and track no nesting, so unbalanced calls go unnoticed here.
  bool Enter() override { return {}; }
  bool Exit() override { return {}; }
  bool IsSame(CefRefPtr<CefV8Context> /*that*/) override { return {}; }
  // Runs no script. Both out-parameters keep whatever the caller put in them, so they must be
  // initialized beforehand if they are read after the false result.
  bool Eval(const CefString& /*code*/, const CefString& /*script_url*/, int /*start_line*/, CefRefPtr<CefV8Value>& /*retval*/, CefRefPtr<CefV8Exception>& /*exception*/) override { return {}; }
  IMPLEMENT_REFCOUNTING(TestV8Context);
};

// An exception with empty texts and zero for every position. The object itself is non-null, so
// passing it on still differs from passing no exception.
class TestV8Exception : public CefV8Exception {
 public:
  CefString GetMessage() override { return {}; }
  CefString GetSourceLine() override { return {}; }
  CefString GetScriptResourceName() override { return {}; }
  int GetLineNumber() override { return {}; }
  int GetStartPosition() override { return {}; }
  int GetEndPosition() override { return {}; }
  int GetStartColumn() override { return {}; }
  int GetEndColumn() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestV8Exception);
};

class TestV8StackTrace : public CefV8StackTrace {
 public:
  bool IsValid() override { return {}; }
  int GetFrameCount() override { return {}; }
  // Null for every index, 0 included, which agrees with the frame count of 0: a loop bounded by
  // GetFrameCount never gets here.
  CefRefPtr<class CefV8StackFrame> GetFrame(int /*index*/) override { return {}; }
  IMPLEMENT_REFCOUNTING(TestV8StackTrace);
};

// Created on its own by a test, since TestV8StackTrace never hands one out.
class TestV8StackFrame : public CefV8StackFrame {
 public:
  bool IsValid() override { return {}; }
  CefString GetScriptName() override { return {}; }
  CefString GetScriptNameOrSourceURL() override { return {}; }
  CefString GetFunctionName() override { return {}; }
  int GetLineNumber() override { return {}; }
  int GetColumn() override { return {}; }
  bool IsEval() override { return {}; }
  bool IsConstructor() override { return {}; }
  IMPLEMENT_REFCOUNTING(TestV8StackFrame);
};
