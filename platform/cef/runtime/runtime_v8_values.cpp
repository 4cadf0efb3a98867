// CefV8Value over the engine's values: each holds a root of its context, valid on the engine's
// thread while the context lives.
#include <js/Array.h>
#include <js/ArrayBuffer.h>
#include <js/CallAndConstruct.h>
#include <js/Date.h>
#include <js/friend/ErrorMessages.h>
#include <js/Object.h>
#include <js/Promise.h>
#include <js/PropertyAndElement.h>
#include <js/Proxy.h>
#include <js/String.h>

#include <cmath>
#include <limits>

#include "include/internal/cef_time.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_v8_engine.h"

namespace fpcef {
namespace v8 {
namespace {

bool IsInt32Number(double d) {
  return std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max();
}
bool IsUInt32Number(double d) { return std::trunc(d) == d && d >= 0 && d <= std::numeric_limits<uint32_t>::max(); }

unsigned AttributesToFlags(cef_v8_propertyattribute_t attribute) {
  unsigned flags = 0;
  if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags |= JSPROP_ENUMERATE;
  if (attribute & V8_PROPERTY_ATTRIBUTE_READONLY) flags |= JSPROP_READONLY;
  if (attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE) flags |= JSPROP_PERMANENT;
  return flags;
}

bool KeyToId(JSContext* cx, const CefString& key, JS::MutableHandleId id) {
  std::u16string name = key.ToString16();
  return JS_CharsToId(cx, JS::TwoByteChars(name.data(), name.size()), id);
}

// The own property that a refused define or delete met: of an object made with an interceptor, the
// one its target holds (its traps are not asked again); none behind any other proxy.
bool OwnProperty(JSContext* cx, JS::HandleObject o, JS::HandleId id,
                 JS::MutableHandle<mozilla::Maybe<JS::PropertyDescriptor>> desc) {
  JS::RootedObject holder(cx, o);
  if (js::IsProxy(o)) {
    if (!DataOf(o)) return false;
    holder = js::GetProxyTargetObject(o);
  }
  if (JS_GetOwnPropertyDescriptorById(cx, holder, id, desc)) return desc.isSome();
  JS_ClearPendingException(cx);
  return false;
}

// CEF answers true for read-only values although the assignment failed: a data property that is not
// writable, or an accessor without a setter.
bool IsReadOnly(const JS::PropertyDescriptor& desc) {
  return desc.isAccessorDescriptor() ? !desc.hasSetter() || !desc.setter() : !desc.writable();
}

class ValueImpl : public CefV8Value {
 public:
  ValueImpl(std::shared_ptr<ContextState> context, JS::HandleValue value) : root_(std::move(context), value) {}

  bool IsValid() override { return root_.get() != nullptr; }
  bool IsUndefined() override { return Is([](JSContext*, JS::HandleValue v) { return v.isUndefined(); }); }
  bool IsNull() override { return Is([](JSContext*, JS::HandleValue v) { return v.isNull(); }); }
  bool IsBool() override { return Is([](JSContext*, JS::HandleValue v) { return v.isBoolean(); }); }
  // As CEF: a whole number in the range of either 32-bit type answers true to both.
  bool IsInt() override {
    return Is([](JSContext*, JS::HandleValue v) {
      return v.isNumber() && (IsInt32Number(v.toNumber()) || IsUInt32Number(v.toNumber()));
    });
  }
  bool IsUInt() override { return IsInt(); }
  bool IsDouble() override { return Is([](JSContext*, JS::HandleValue v) { return v.isNumber(); }); }
  bool IsDate() override {
    return Is([](JSContext* cx, JS::HandleValue v) {
      bool date = false;
      JS::RootedObject o(cx, v.isObject() ? &v.toObject() : nullptr);
      return o && JS::ObjectIsDate(cx, o, &date) && date;
    });
  }
  bool IsString() override { return Is([](JSContext*, JS::HandleValue v) { return v.isString(); }); }
  bool IsObject() override { return Is([](JSContext*, JS::HandleValue v) { return v.isObject(); }); }
  bool IsArray() override {
    return Is([](JSContext* cx, JS::HandleValue v) {
      bool array = false;
      return v.isObject() && JS::IsArrayObject(cx, v, &array) && array;
    });
  }
  bool IsArrayBuffer() override {
    return Is([](JSContext*, JS::HandleValue v) { return v.isObject() && JS::IsArrayBufferObject(&v.toObject()); });
  }
  bool IsFunction() override {
    return Is([](JSContext*, JS::HandleValue v) { return v.isObject() && JS::IsCallable(&v.toObject()); });
  }
  bool IsPromise() override {
    return Is([](JSContext* cx, JS::HandleValue v) { return v.isObject() && JS::IsPromiseObject(JS::RootedObject(cx, &v.toObject())); });
  }
  bool IsSame(CefRefPtr<CefV8Value> that) override {
    JSContext* cx = EngineOnThisThread();
    JS::PersistentRootedValue* root = root_.get();
    if (!cx || !root) return false;
    JS::RootedValue other(cx);
    if (!UnwrapValue(cx, that, &other)) return false;
    const JS::Value& self = *root;
    if (self.isObject() || other.isObject()) return self.isObject() && other.isObject() && &self.toObject() == &other.toObject();
    if (self.isNumber() && other.isNumber()) return self.toNumber() == other.toNumber();
    if (self.isString() && other.isString()) return FromJSString(cx, self.toString()) == FromJSString(cx, other.toString());
    return self == other.get();
  }

  bool GetBoolValue() override {
    if (Refused(IsValid())) return false;
    JS::PersistentRootedValue* root = root_.get();
    return root->get().isBoolean() && root->get().toBoolean();
  }
  int32 GetIntValue() override {
    if (Refused(IsValid())) return 0;
    JS::PersistentRootedValue* root = root_.get();
    if (!root->get().isNumber()) return 0;
    double d = root->get().toNumber();
    return IsUInt32Number(d) ? static_cast<int32>(static_cast<uint32>(d)) : static_cast<int32>(JS::ToInt32(d));
  }
  uint32 GetUIntValue() override {
    if (Refused(IsValid())) return 0;
    JS::PersistentRootedValue* root = root_.get();
    return root->get().isNumber() ? JS::ToUint32(root->get().toNumber()) : 0;
  }
  double GetDoubleValue() override {
    if (Refused(IsValid())) return 0;
    JS::PersistentRootedValue* root = root_.get();
    return root->get().isNumber() ? root->get().toNumber() : 0;
  }
  CefTime GetDateValue() override {
    CefTime time;
    if (!IsDate()) return time;
    JSContext* cx = EngineOnThisThread();
    JS::RootedObject o(cx, &root_.get()->get().toObject());
    double ms = 0;
    if (js::DateGetMsecSinceEpoch(cx, o, &ms) && std::isfinite(ms)) cef_time_from_doublet(ms / 1000.0, &time);
    return time;
  }
  CefString GetStringValue() override {
    if (Refused(IsValid())) return CefString();
    JS::PersistentRootedValue* root = root_.get();
    if (!root->get().isString()) return CefString();
    return FromJSString(EngineOnThisThread(), root->get().toString());
  }

  bool IsUserCreated() override {
    if (Refused(IsValid())) return false;
    JS::RootedObject o(EngineOnThisThread());
    return Object(&o) && DataOf(o) != nullptr;
  }
  bool HasException() override { return !Refused(IsValid()) && exception_; }
  CefRefPtr<CefV8Exception> GetException() override { return Refused(IsValid()) ? nullptr : exception_; }
  bool ClearException() override {
    if (Refused(IsValid())) return false;
    exception_ = nullptr;
    return true;
  }
  bool WillRethrowExceptions() override { return !Refused(IsValid()) && rethrow_; }
  bool SetRethrowExceptions(bool rethrow) override {
    if (Refused(IsValid())) return false;
    rethrow_ = rethrow;
    return true;
  }

  bool HasValue(const CefString& key) override {
    return WithKey(key, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) {
      bool found = false;
      return JS_HasPropertyById(cx, o, id, &found) && found;
    });
  }
  bool HasValue(int index) override {
    return WithIndex(index, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) {
      bool found = false;
      return JS_HasPropertyById(cx, o, id, &found) && found;
    });
  }
  bool DeleteValue(const CefString& key) override {
    return WithKey(key, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) { return Delete(cx, o, id); });
  }
  bool DeleteValue(int index) override {
    return WithIndex(index, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) { return Delete(cx, o, id); });
  }
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override {
    CefRefPtr<CefV8Value> result;
    WithKey(key, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) { return Get(cx, o, id, &result); });
    return result;
  }
  CefRefPtr<CefV8Value> GetValue(int index) override {
    CefRefPtr<CefV8Value> result;
    WithIndex(index, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) { return Get(cx, o, id, &result); });
    return result;
  }
  bool SetValue(const CefString& key, CefRefPtr<CefV8Value> value, PropertyAttribute attribute) override {
    return WithKey(key, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) {
      JS::RootedValue v(cx);
      if (!UnwrapValue(cx, value, &v)) return false;
      if (attribute == V8_PROPERTY_ATTRIBUTE_NONE) return Set(cx, o, id, v);
      JS::Rooted<JS::PropertyDescriptor> desc(cx, JS::PropertyDescriptor::Data(v, AttributesToFlags(attribute)));
      return Define(cx, o, id, desc);
    });
  }
  bool SetValue(int index, CefRefPtr<CefV8Value> value) override {
    return WithIndex(index, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) {
      JS::RootedValue v(cx);
      return UnwrapValue(cx, value, &v) && Set(cx, o, id, v);
    });
  }
  bool SetValue(const CefString& key, AccessControl /*settings*/, PropertyAttribute attribute) override {
    return WithKey(key, [&](JSContext* cx, JS::HandleObject o, JS::HandleId id) {
      ObjectData* data = DataOf(o);
      if (!data || !data->accessor) return false;
      if (DefineAccessorProperty(cx, o, key, AttributesToFlags(attribute))) return true;
      return !Caught(cx) && MetReadOnly(cx, o, id);
    });
  }
  bool GetKeys(std::vector<CefString>& keys) override {
    return WithObject([&](JSContext* cx, JS::HandleObject o) {
      JS::Rooted<JS::IdVector> ids(cx, JS::IdVector(cx));
      if (!JS_Enumerate(cx, o, &ids)) return Caught(cx);
      for (size_t i = 0; i < ids.length(); ++i) {
        CefString name;
        JS::RootedId id(cx, ids[i]);
        if (IdToName(cx, id, &name)) keys.push_back(name);
      }
      return true;
    });
  }
  bool SetUserData(CefRefPtr<CefBaseRefCounted> user_data) override {
    return WithObject([&](JSContext*, JS::HandleObject o) {
      ObjectData* data = DataOf(o);
      if (!data) return false;
      data->user_data = user_data;
      return true;
    });
  }
  CefRefPtr<CefBaseRefCounted> GetUserData() override {
    CefRefPtr<CefBaseRefCounted> result;
    WithObject([&](JSContext*, JS::HandleObject o) {
      ObjectData* data = DataOf(o);
      if (data) result = data->user_data;
      return true;
    });
    return result;
  }
  int GetExternallyAllocatedMemory() override {
    int result = 0;
    WithObject([&](JSContext*, JS::HandleObject o) {
      ObjectData* data = DataOf(o);
      if (data) result = data->external_memory;
      return true;
    });
    return result;
  }
  int AdjustExternallyAllocatedMemory(int change_in_bytes) override {
    int result = 0;
    WithObject([&](JSContext*, JS::HandleObject o) {
      ObjectData* data = DataOf(o);
      if (!data) return false;
      data->external_memory += change_in_bytes;
      result = data->external_memory;
      return true;
    });
    return result;
  }

  int GetArrayLength() override {
    uint32_t length = 0;
    if (!IsArray()) return 0;
    WithObject([&](JSContext* cx, JS::HandleObject o) { return JS::GetArrayLength(cx, o, &length) || Caught(cx); });
    return static_cast<int>(length);
  }
  CefRefPtr<CefV8ArrayBufferReleaseCallback> GetArrayBufferReleaseCallback() override {
    void* data = GetArrayBufferData();
    return data ? ReleaseCallbackOf(data) : nullptr;
  }
  bool NeuterArrayBuffer() override {
    if (!IsArrayBuffer()) return false;
    return WithObject([&](JSContext* cx, JS::HandleObject o) { return JS::DetachArrayBuffer(cx, o) || Caught(cx); });
  }
  size_t GetArrayBufferByteLength() override {
    size_t length = 0;
    uint8_t* data = nullptr;
    bool shared = false;
    if (IsArrayBuffer()) JS::GetArrayBufferLengthAndData(&root_.get()->get().toObject(), &length, &shared, &data);
    return length;
  }
  void* GetArrayBufferData() override {
    size_t length = 0;
    uint8_t* data = nullptr;
    bool shared = false;
    if (IsArrayBuffer()) JS::GetArrayBufferLengthAndData(&root_.get()->get().toObject(), &length, &shared, &data);
    return data;
  }

  CefString GetFunctionName() override {
    CefString name;
    if (!IsFunction()) return name;
    WithObject([&](JSContext* cx, JS::HandleObject o) {
      ObjectData* data = DataOf(o);
      if (data) {
        name = data->function_name;
      } else if (JSFunction* f = JS_GetObjectFunction(o)) {
        name = FromJSString(cx, JS_GetFunctionId(f));
      }
      return true;
    });
    return name;
  }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override {
    CefRefPtr<CefV8Handler> handler;
    if (!IsFunction()) return handler;
    WithObject([&](JSContext*, JS::HandleObject o) {
      ObjectData* data = DataOf(o);
      if (data) handler = data->handler;
      return true;
    });
    return handler;
  }
  CefRefPtr<CefV8Value> ExecuteFunction(CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments) override {
    if (Refused(IsValid())) return nullptr;
    return Execute(CurrentContext(), object, arguments);
  }
  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Value> object,
                                                   const CefV8ValueList& arguments) override {
    if (Refused(IsValid())) return nullptr;
    return Execute(StateOf(context), object, arguments);
  }

  bool ResolvePromise(CefRefPtr<CefV8Value> arg) override {
    return WithPromise([&](JSContext* cx, JS::HandleObject promise) {
      JS::RootedValue v(cx);
      if (arg && !UnwrapValue(cx, arg, &v)) return false;
      return JS::ResolvePromise(cx, promise, v) || Caught(cx);
    });
  }
  bool RejectPromise(const CefString& error_msg) override {
    return WithPromise([&](JSContext* cx, JS::HandleObject promise) {
      ThrowError(cx, error_msg);
      JS::RootedValue error(cx);
      if (!JS_GetPendingException(cx, &error)) return false;
      JS_ClearPendingException(cx);
      return JS::RejectPromise(cx, promise, error) || Caught(cx);
    });
  }

  // The suite build's additions do nothing in this runtime: false and 0, as on a runtime without them.
  bool V8ValueExtension1() override { return NotBuilt<bool>(); }
  bool V8ValueExtension2() override { return NotBuilt<bool>(); }
  int32 V8ValueExtension3() override { return NotBuilt<int32>(); }
  int32 V8ValueExtension4() override { return NotBuilt<int32>(); }
  int32 V8ValueExtension5() override { return NotBuilt<int32>(); }
  int32 V8ValueExtension6() override { return NotBuilt<int32>(); }
  int32 V8ValueExtension7() override { return NotBuilt<int32>(); }
  int32 V8ValueExtension8() override { return NotBuilt<int32>(); }

  const ValueRoot& root() const { return root_; }

 private:
  template <typename T>
  T NotBuilt() {
    Refused(IsValid());
    return T();
  }

  template <typename F>
  bool Is(F test) {
    if (Refused(IsValid())) return false;
    return test(EngineOnThisThread(), *root_.get());
  }

  bool Object(JS::MutableHandleObject out) {
    JS::PersistentRootedValue* root = root_.get();
    if (!root || !root->get().isObject()) return false;
    out.set(&root->get().toObject());
    return true;
  }

  // Reaching into an object needs an entered context, as in CEF.
  template <typename F>
  bool WithObject(F f) {
    if (Refused(IsValid())) return false;
    JSContext* cx = EngineOnThisThread();
    if (!InAnyContext()) return false;
    JS::RootedObject o(cx);
    if (!Object(&o)) return false;
    JSAutoRealm realm(cx, o);
    return f(cx, o);
  }
  template <typename F>
  bool WithKey(const CefString& key, F f) {
    return WithObject([&](JSContext* cx, JS::HandleObject o) {
      JS::RootedId id(cx);
      return (KeyToId(cx, key, &id) || Caught(cx)) && f(cx, o, id);
    });
  }
  template <typename F>
  bool WithIndex(int index, F f) {
    if (Refused(IsValid()) || index < 0) return false;
    return WithObject([&](JSContext* cx, JS::HandleObject o) {
      JS::RootedId id(cx);
      return (JS_IndexToId(cx, static_cast<uint32_t>(index), &id) || Caught(cx)) && f(cx, o, id);
    });
  }
  template <typename F>
  bool WithPromise(F f) {
    if (!IsPromise()) return false;
    return WithObject([&](JSContext* cx, JS::HandleObject o) { return f(cx, o); });
  }

  // What a call threw becomes this value's exception (or is left pending for the calling script
  // when rethrowing under script); answers false either way.
  bool Caught(JSContext* cx) {
    if (!JS_IsExceptionPending(cx)) return false;
    if (rethrow_ && InsideNative()) return false;
    exception_ = TakePendingException(cx).exception;
    return false;
  }

  // CEF: "For read-only and don't-delete values this method will return true even though deletion
  // failed."
  bool Delete(JSContext* cx, JS::HandleObject o, JS::HandleId id) {
    JS::ObjectOpResult result;
    if (!JS_DeletePropertyById(cx, o, id, result)) return Caught(cx);
    if (result.ok()) return true;
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    return OwnProperty(cx, o, id, &desc) && (!desc->configurable() || IsReadOnly(*desc));
  }
  // A define that an existing read-only property refuses answers true, as CEF's SetValue does.
  bool Define(JSContext* cx, JS::HandleObject o, JS::HandleId id, JS::Handle<JS::PropertyDescriptor> desc) {
    JS::ObjectOpResult result;
    if (!JS_DefinePropertyById(cx, o, id, desc, result)) return Caught(cx);
    return result.ok() || MetReadOnly(cx, o, id);
  }
  bool MetReadOnly(JSContext* cx, JS::HandleObject o, JS::HandleId id) {
    JS::Rooted<mozilla::Maybe<JS::PropertyDescriptor>> desc(cx);
    return OwnProperty(cx, o, id, &desc) && IsReadOnly(*desc);
  }
  bool Get(JSContext* cx, JS::HandleObject o, JS::HandleId id, CefRefPtr<CefV8Value>* out) {
    JS::RootedValue v(cx);
    if (!JS_GetPropertyById(cx, o, id, &v)) return Caught(cx);
    *out = WrapValue(cx, v);
    return true;
  }
  bool Set(JSContext* cx, JS::HandleObject o, JS::HandleId id, JS::HandleValue v) {
    JS::ObjectOpResult result;
    JS::RootedValue receiver(cx, JS::ObjectValue(*o));
    if (!JS_ForwardSetPropertyTo(cx, o, id, v, receiver, result)) return Caught(cx);
    // CEF: "For read-only values this method will return true even though assignment failed."
    return result.ok() || result.failureCode() == JSMSG_READ_ONLY || result.failureCode() == JSMSG_GETTER_ONLY;
  }

  CefRefPtr<CefV8Value> Execute(std::shared_ptr<ContextState> context, CefRefPtr<CefV8Value> object,
                                const CefV8ValueList& arguments) {
    JSContext* cx = EngineOnThisThread();
    if (!cx || !context || !context->alive() || !IsFunction()) return nullptr;
    JS::RootedObject global(cx, context->global());
    JS::RootedValue self(cx, JS::ObjectValue(*global));
    if (object && (!UnwrapValue(cx, object, &self) || !self.isObject())) return nullptr;
    JS::RootedValueVector args(cx);
    for (const CefRefPtr<CefV8Value>& argument : arguments) {
      JS::RootedValue v(cx);
      if (!UnwrapValue(cx, argument, &v) || !args.append(v)) return nullptr;
    }
    JS::RootedValue function(cx, *root_.get());
    JS::RootedValue result(cx);
    CefRefPtr<CefV8Value> out;
    PushEntered(context);
    {
      JSAutoRealm realm(cx, global);
      if (JS::Call(cx, self, function, args, &result))
        out = WrapValue(cx, result);
      else
        Caught(cx);
    }
    PopEntered();
    return out;
  }

  ValueRoot root_;
  CefRefPtr<CefV8Exception> exception_;  // engine thread only
  bool rethrow_ = false;                 // engine thread only
  IMPLEMENT_REFCOUNTING(ValueImpl);
};

// A new value of the current context; null outside one or off the engine's thread.
template <typename F>
CefRefPtr<CefV8Value> Create(F make) {
  JSContext* cx = EngineOnThisThread();
  std::shared_ptr<ContextState> context = CurrentContext();
  if (!cx || !context) return nullptr;
  JSAutoRealm realm(cx, context->global());
  JS::RootedValue v(cx);
  if (!make(cx, &v)) {
    JS_ClearPendingException(cx);
    return nullptr;
  }
  return new ValueImpl(context, v);
}

CefRefPtr<CefV8Value> CreateObjectValue(std::unique_ptr<ObjectData> data, bool intercepted) {
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = intercepted ? NewInterceptedObject(cx, std::move(data)) : NewPlainObject(cx, std::move(data));
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}

}  // namespace

CefRefPtr<CefV8Value> WrapValue(JSContext* cx, JS::HandleValue value) {
  std::shared_ptr<ContextState> context = CurrentContext();
  if (!cx || !context) return nullptr;
  return new ValueImpl(context, value);
}

bool UnwrapValue(JSContext* cx, const CefRefPtr<CefV8Value>& value, JS::MutableHandleValue out) {
  ValueImpl* impl = value ? dynamic_cast<ValueImpl*>(value.get()) : nullptr;
  JS::PersistentRootedValue* root = impl ? impl->root().get() : nullptr;
  if (!cx || !root) return false;
  out.set(*root);
  return true;
}

}  // namespace v8
}  // namespace fpcef

using namespace fpcef::v8;

FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_undefined() {
  return Create([](JSContext*, JS::MutableHandleValue v) { return v.setUndefined(), true; });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_null() {
  return Create([](JSContext*, JS::MutableHandleValue v) { return v.setNull(), true; });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_bool(bool value) {
  return Create([&](JSContext*, JS::MutableHandleValue v) { return v.setBoolean(value), true; });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_int(int32 value) {
  return Create([&](JSContext*, JS::MutableHandleValue v) { return v.setInt32(value), true; });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_uint(uint32 value) {
  return Create([&](JSContext*, JS::MutableHandleValue v) { return v.setNumber(value), true; });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_double(double value) {
  return Create([&](JSContext*, JS::MutableHandleValue v) { return v.setDouble(value), true; });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_date(const CefTime& date) {
  double seconds = 0;
  if (!cef_time_to_doublet(&date, &seconds)) return nullptr;
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = JS::NewDateObject(cx, JS::TimeClip(seconds * 1000.0));
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_string(const CefString& value) {
  std::u16string text = value.ToString16();
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    JSString* s = JS_NewUCStringCopyN(cx, text.data(), text.size());
    if (s) v.setString(s);
    return s != nullptr;
  });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_object(CefRefPtr<CefV8Accessor> accessor,
                                                               CefRefPtr<CefV8Interceptor> interceptor) {
  auto data = std::make_unique<ObjectData>();
  data->accessor = accessor;
  data->interceptor = interceptor;
  return CreateObjectValue(std::move(data), interceptor != nullptr);
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_object_ex(CefRefPtr<CefV8InterceptorEx> interceptor) {
  if (!interceptor) return nullptr;
  auto data = std::make_unique<ObjectData>();
  data->interceptor_ex = interceptor;
  return CreateObjectValue(std::move(data), true);
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_array(int length) {
  if (length < 0) return nullptr;
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = JS::NewArrayObject(cx, static_cast<size_t>(length));
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_array_buffer(
    void* buffer, size_t length, CefRefPtr<CefV8ArrayBufferReleaseCallback> release_callback) {
  // Neither is optional in CEF's declaration: without one CEF makes no value.
  if (!buffer || !release_callback) return nullptr;
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = NewExternalArrayBuffer(cx, buffer, length, release_callback);
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_function(const CefString& name,
                                                                 CefRefPtr<CefV8Handler> handler) {
  if (!handler) return nullptr;
  auto data = std::make_unique<ObjectData>();
  data->handler = handler;
  data->function_name = name;
  return Create([&](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = NewFunction(cx, std::move(data));
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}
FP_CEF_ENTRY CefRefPtr<CefV8Value> fpcef_v8value_create_promise() {
  return Create([](JSContext* cx, JS::MutableHandleValue v) {
    JSObject* o = JS::NewPromiseObject(cx, nullptr);
    if (o) v.setObject(*o);
    return o != nullptr;
  });
}
