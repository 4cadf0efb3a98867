// V8 of the render process: contexts, values, native functions, accessors, interceptors,
// exceptions and stack traces. Every method works only on the thread that owns the engine (the
// render main thread); creating values and reaching into objects also needs an entered context.
// Called wrongly, a method answers null, false, 0 or empty, as CEF does. Where IsValid answers false,
// no other method may be called (CEF's rule): the runtime answers empty and counts the call.
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_task.h"
#include "include/cef_values.h"
#include "include/internal/cef_types_wrappers.h"

class CefBrowser;
class CefFrame;
class CefV8Exception;
class CefV8StackTrace;
class CefV8Value;

typedef std::vector<CefRefPtr<CefV8Value>> CefV8ValueList;

// How an accessor property may be reached (the engine keeps no access checks: recorded only).
typedef enum {
  V8_ACCESS_CONTROL_DEFAULT = 0,
  V8_ACCESS_CONTROL_ALL_CAN_READ = 1,
  V8_ACCESS_CONTROL_ALL_CAN_WRITE = 1 << 1,
  V8_ACCESS_CONTROL_PROHIBITS_OVERWRITING = 1 << 2,
} cef_v8_accesscontrol_t;
typedef cef_v8_accesscontrol_t CefV8AccessControl;

// Attributes of a property, enforced by the engine.
typedef enum {
  V8_PROPERTY_ATTRIBUTE_NONE = 0,
  V8_PROPERTY_ATTRIBUTE_READONLY = 1 << 0,
  V8_PROPERTY_ATTRIBUTE_DONTENUM = 1 << 1,
  V8_PROPERTY_ATTRIBUTE_DONTDELETE = 1 << 2,
} cef_v8_propertyattribute_t;
typedef cef_v8_propertyattribute_t CefV8PropertyAttribute;

// A global in a realm of its own.
class CefV8Context : public virtual CefBaseRefCounted {
 public:
  // The context of the code running now (or the one most recently entered); null outside one.
  static CefRefPtr<CefV8Context> GetCurrentContext();
  // The context most recently entered (by Enter, Eval or a script run); null outside one.
  static CefRefPtr<CefV8Context> GetEnteredContext();
  // True while a context is entered on this thread.
  static bool InContext();

  virtual CefRefPtr<CefTaskRunner> GetTaskRunner() = 0;
  // False once the context is released, and on any thread but the engine's; then call nothing else.
  virtual bool IsValid() = 0;
  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual CefRefPtr<CefFrame> GetFrame() = 0;
  // Only while the context is entered (null otherwise).
  virtual CefRefPtr<CefV8Value> GetGlobal() = 0;
  // Each Enter is matched by one Exit; Exit without an Enter answers false.
  virtual bool Enter() = 0;
  virtual bool Exit() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Context> that) = 0;
  // Runs code in this context: true with its completion value in retval, or false with what it
  // threw in exception.
  virtual bool Eval(const CefString& code, const CefString& script_url, int start_line,
                    CefRefPtr<CefV8Value>& retval, CefRefPtr<CefV8Exception>& exception) = 0;
};

// A native function's body. Execute answers true when it handled the call: then a non-empty
// exception is thrown into the script, otherwise retval (null: undefined) is the call's result.
class CefV8Handler : public virtual CefBaseRefCounted {
 public:
  virtual bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                       CefRefPtr<CefV8Value>& retval, CefString& exception) = 0;
};

// Accessor properties of an object (CefV8Value::SetValue with an access control).
class CefV8Accessor : public virtual CefBaseRefCounted {
 public:
  virtual bool Get(const CefString& name, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Set(const CefString& name, const CefRefPtr<CefV8Value> object, const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
};

// Every property of an object, by name and by index: a method that answers false leaves the access
// to the object's own properties.
class CefV8Interceptor : public virtual CefBaseRefCounted {
 public:
  virtual bool Get(const CefString& name, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Get(int index, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Set(const CefString& name, const CefRefPtr<CefV8Value> object, const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
  virtual bool Set(int index, const CefRefPtr<CefV8Value> object, const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
};

// Suite build: every named property of an object made with cef_v8value_create_object_ex. Each
// answers true when it handled the access; a non-empty exception is thrown into the script.
// Query writes the property's attributes (cef_v8_propertyattribute_t bits); Enumerate lists names.
class CefV8InterceptorEx : public virtual CefBaseRefCounted {
 public:
  virtual bool Get(const CefString& name, const CefRefPtr<CefV8Value> object, CefRefPtr<CefV8Value>& retval,
                   CefString& exception) = 0;
  virtual bool Set(const CefString& name, const CefRefPtr<CefV8Value> object, const CefRefPtr<CefV8Value> value,
                   CefString& exception) = 0;
  virtual bool Enumerate(const CefRefPtr<CefV8Value> object, CefRefPtr<CefListValue>& names,
                         CefString& exception) = 0;
  virtual bool Query(const CefString& name, const CefRefPtr<CefV8Value> object, int& attributes,
                     CefString& exception) = 0;
  virtual bool Delete(const CefString& name, const CefRefPtr<CefV8Value> object, bool& result,
                      CefString& exception) = 0;
};

// What a script threw. Lines count from 1; positions and columns from 0.
class CefV8Exception : public virtual CefBaseRefCounted {
 public:
  virtual CefString GetMessage() = 0;
  virtual CefString GetSourceLine() = 0;
  virtual CefString GetScriptResourceName() = 0;
  virtual int GetLineNumber() = 0;
  virtual int GetStartPosition() = 0;
  virtual int GetEndPosition() = 0;
  virtual int GetStartColumn() = 0;
  virtual int GetEndColumn() = 0;
};

// Called with an array buffer's memory once the engine has freed the buffer.
class CefV8ArrayBufferReleaseCallback : public virtual CefBaseRefCounted {
 public:
  virtual void ReleaseBuffer(void* buffer) = 0;
};

class CefV8Value : public virtual CefBaseRefCounted {
 public:
  typedef cef_v8_accesscontrol_t AccessControl;
  typedef cef_v8_propertyattribute_t PropertyAttribute;

  // Factories: each needs an entered context (null otherwise).
  static CefRefPtr<CefV8Value> CreateUndefined();
  static CefRefPtr<CefV8Value> CreateNull();
  static CefRefPtr<CefV8Value> CreateBool(bool value);
  static CefRefPtr<CefV8Value> CreateInt(int32 value);
  static CefRefPtr<CefV8Value> CreateUInt(uint32 value);
  static CefRefPtr<CefV8Value> CreateDouble(double value);
  static CefRefPtr<CefV8Value> CreateDate(const CefTime& date);
  static CefRefPtr<CefV8Value> CreateString(const CefString& value);
  // accessor serves SetValue(key, settings, attribute) properties; interceptor every property.
  static CefRefPtr<CefV8Value> CreateObject(CefRefPtr<CefV8Accessor> accessor,
                                            CefRefPtr<CefV8Interceptor> interceptor);
  static CefRefPtr<CefV8Value> CreateArray(int length);
  // buffer stays the caller's until release_callback gets it back; null for a null buffer or
  // release_callback (neither is optional).
  static CefRefPtr<CefV8Value> CreateArrayBuffer(void* buffer, size_t length,
                                                 CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback);
  static CefRefPtr<CefV8Value> CreateFunction(const CefString& name, CefRefPtr<CefV8Handler> handler);
  static CefRefPtr<CefV8Value> CreatePromise();

  // False once the value's context is released, and on any thread but the engine's; then call
  // nothing else.
  virtual bool IsValid() = 0;
  virtual bool IsUndefined() = 0;
  virtual bool IsNull() = 0;
  virtual bool IsBool() = 0;
  virtual bool IsInt() = 0;
  virtual bool IsUInt() = 0;
  virtual bool IsDouble() = 0;
  virtual bool IsDate() = 0;
  virtual bool IsString() = 0;
  virtual bool IsObject() = 0;
  virtual bool IsArray() = 0;
  virtual bool IsArrayBuffer() = 0;
  virtual bool IsFunction() = 0;
  virtual bool IsPromise() = 0;
  virtual bool IsSame(CefRefPtr<CefV8Value> that) = 0;

  virtual bool GetBoolValue() = 0;
  virtual int32 GetIntValue() = 0;
  virtual uint32 GetUIntValue() = 0;
  virtual double GetDoubleValue() = 0;
  virtual CefTime GetDateValue() = 0;
  virtual CefString GetStringValue() = 0;

  // Objects.
  virtual bool IsUserCreated() = 0;
  // What the last ExecuteFunction threw (without rethrowing).
  virtual bool HasException() = 0;
  virtual CefRefPtr<CefV8Exception> GetException() = 0;
  virtual bool ClearException() = 0;
  virtual bool WillRethrowExceptions() = 0;
  virtual bool SetRethrowExceptions(bool rethrow) = 0;
  virtual bool HasValue(const CefString& key) = 0;
  virtual bool HasValue(int index) = 0;
  // True also where a read-only or don't-delete property stays, as CEF answers.
  virtual bool DeleteValue(const CefString& key) = 0;
  virtual bool DeleteValue(int index) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(const CefString& key) = 0;
  virtual CefRefPtr<CefV8Value> GetValue(int index) = 0;
  // True also where a read-only property keeps its value, as CEF answers.
  virtual bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) = 0;
  virtual bool SetValue(int index, CefRefPtr<CefV8Value> value) = 0;
  // An accessor property served by the object's CefV8Accessor; false when it has none.
  virtual bool SetValue(const CefString& key, AccessControl settings, PropertyAttribute attribute) = 0;
  virtual bool GetKeys(std::vector<CefString>& keys) = 0;
  // User data of objects made here (CreateObject, CreateFunction, cef_v8value_create_object_ex).
  virtual bool SetUserData(CefRefPtr<CefBaseRefCounted> user_data) = 0;
  virtual CefRefPtr<CefBaseRefCounted> GetUserData() = 0;
  virtual int GetExternallyAllocatedMemory() = 0;
  virtual int AdjustExternallyAllocatedMemory(int change_in_bytes) = 0;

  // Arrays and array buffers.
  virtual int GetArrayLength() = 0;
  virtual CefRefPtr<CefV8ArrayBufferReleaseCallback> GetArrayBufferReleaseCallback() = 0;
  // Detaches the buffer from its memory (script sees it empty).
  virtual bool NeuterArrayBuffer() = 0;
  virtual size_t GetArrayBufferByteLength() = 0;
  virtual void* GetArrayBufferData() = 0;

  // Functions.
  virtual CefString GetFunctionName() = 0;
  virtual CefRefPtr<CefV8Handler> GetFunctionHandler() = 0;
  // Calls the function with object as this (null: the global); null when it threw.
  virtual CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) = 0;
  virtual CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context,
                                                           CefRefPtr<CefV8Value> object,
                                                           const CefV8ValueList& arguments) = 0;

  // Promises made by CreatePromise: settled once.
  virtual bool ResolvePromise(CefRefPtr<CefV8Value> arg) = 0;
  virtual bool RejectPromise(const CefString& error_msg) = 0;

  // Suite build: eight additions after the standard methods, without arguments; the first two
  // answer bool, the other six a 32-bit integer.
  virtual bool V8ValueExtension1() = 0;
  virtual bool V8ValueExtension2() = 0;
  virtual int32 V8ValueExtension3() = 0;
  virtual int32 V8ValueExtension4() = 0;
  virtual int32 V8ValueExtension5() = 0;
  virtual int32 V8ValueExtension6() = 0;
  virtual int32 V8ValueExtension7() = 0;
  virtual int32 V8ValueExtension8() = 0;
};

// A stack of the script running now, innermost frame first.
class CefV8StackTrace : public virtual CefBaseRefCounted {
 public:
  // At most frame_limit frames of the current stack; null outside a context.
  static CefRefPtr<CefV8StackTrace> GetCurrent(int frame_limit);
  virtual bool IsValid() = 0;
  virtual int GetFrameCount() = 0;
  virtual CefRefPtr<class CefV8StackFrame> GetFrame(int index) = 0;
};

class CefV8StackFrame : public virtual CefBaseRefCounted {
 public:
  virtual bool IsValid() = 0;
  virtual CefString GetScriptName() = 0;
  virtual CefString GetScriptNameOrSourceURL() = 0;
  virtual CefString GetFunctionName() = 0;
  virtual int GetLineNumber() = 0;  // from 1
  virtual int GetColumn() = 0;      // from 1
  virtual bool IsEval() = 0;
  virtual bool IsConstructor() = 0;
};

// Suite build: an object whose named properties its interceptor serves; null outside a context or
// for a null interceptor.
CefRefPtr<CefV8Value> cef_v8value_create_object_ex(CefRefPtr<CefV8InterceptorEx> interceptor);
