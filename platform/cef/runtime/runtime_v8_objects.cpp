// Objects made here: native data behind plain objects, native functions calling a CefV8Handler,
// accessor properties calling a CefV8Accessor, and proxies whose traps call an interceptor.
#include <js/Object.h>
#include <js/PropertyAndElement.h>
#include <js/Proxy.h>
#include <js/Wrapper.h>

#include <algorithm>

#include "runtime/runtime_v8_engine.h"

namespace fpcef {
namespace v8 {
namespace {

constexpr int kDataSlot = 0;

void FinalizeData(JS::GCContext*, JSObject* object) {
  const JS::Value& slot = JS::GetReservedSlot(object, kDataSlot);
  // Host objects are released at the next checkpoint, never inside the collector.
  if (!slot.isUndefined()) ReleaseDataLater(static_cast<ObjectData*>(slot.toPrivate()));
}

const JSClassOps kDataOps = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, FinalizeData,
                             nullptr, nullptr, nullptr};
const JSClass kDataClass = {"Object", JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &kDataOps,
                            nullptr, nullptr, nullptr};

ObjectData* SlotData(JSObject* object) {
  const JS::Value& slot = JS::GetReservedSlot(object, kDataSlot);
  return slot.isUndefined() ? nullptr : static_cast<ObjectData*>(slot.toPrivate());
}

// The receiver a callback names: the object itself when script gave no object.
CefRefPtr<CefV8Value> ReceiverOf(JSContext* cx, JS::HandleValue receiver, JS::HandleObject fallback) {
  if (receiver.isObject()) return WrapValue(cx, receiver);
  JS::RootedValue object(cx, JS::ObjectValue(*fallback));
  return WrapValue(cx, object);
}

// A callback's outcome into the script: false (an exception pending) for a non-empty exception.
bool Outcome(JSContext* cx, const CefString& exception) {
  if (exception.empty()) return true;
  ThrowError(cx, exception);
  return false;
}

bool CallHandler(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject holder(cx, &js::GetFunctionNativeReserved(&args.callee(), 0).toObject());
  ObjectData* data = SlotData(holder);
  if (!data || !data->handler) {
    args.rval().setUndefined();
    return true;
  }
  NativeScope scope;
  JS::RootedValue self(cx, args.thisv());
  if (!self.isObject()) self.setObject(*JS::CurrentGlobalOrNull(cx));
  CefRefPtr<CefV8Value> object = WrapValue(cx, self);
  CefV8ValueList arguments;
  for (unsigned i = 0; i < args.length(); ++i) arguments.push_back(WrapValue(cx, args[i]));
  CefRefPtr<CefV8Value> retval;
  CefString exception;
  CefRefPtr<CefV8Handler> handler = data->handler;
  CefString name = data->function_name;
  bool handled = handler->Execute(name, object, arguments, retval, exception);
  if (JS_IsExceptionPending(cx)) return false;  // rethrown from a call the handler made
  args.rval().setUndefined();
  if (!handled) return true;
  if (!exception.empty()) return Outcome(cx, exception);
  if (retval && !UnwrapValue(cx, retval, args.rval())) args.rval().setUndefined();
  return true;
}

// Accessor functions: slot 0 the object whose accessor serves them, slot 1 the property's name.
bool CallAccessor(JSContext* cx, unsigned argc, JS::Value* vp, bool setter) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject owner(cx, &js::GetFunctionNativeReserved(&args.callee(), 0).toObject());
  CefString name = FromJSString(cx, js::GetFunctionNativeReserved(&args.callee(), 1).toString());
  ObjectData* data = DataOf(owner);
  args.rval().setUndefined();
  if (!data || !data->accessor) return true;
  NativeScope scope;
  CefRefPtr<CefV8Accessor> accessor = data->accessor;
  CefRefPtr<CefV8Value> object = ReceiverOf(cx, args.thisv(), owner);
  CefString exception;
  if (setter) {
    JS::RootedValue value(cx, args.get(0));
    CefRefPtr<CefV8Value> wrapped = WrapValue(cx, value);
    bool handled = accessor->Set(name, object, wrapped, exception);
    if (JS_IsExceptionPending(cx)) return false;
    return !handled || Outcome(cx, exception);
  }
  CefRefPtr<CefV8Value> retval;
  bool handled = accessor->Get(name, object, retval, exception);
  if (JS_IsExceptionPending(cx)) return false;
  if (!handled) return true;
  if (!exception.empty()) return Outcome(cx, exception);
  if (retval && !UnwrapValue(cx, retval, args.rval())) args.rval().setUndefined();
  return true;
}
bool AccessorGet(JSContext* cx, unsigned argc, JS::Value* vp) { return CallAccessor(cx, argc, vp, false); }
bool AccessorSet(JSContext* cx, unsigned argc, JS::Value* vp) { return CallAccessor(cx, argc, vp, true); }

JSObject* NewHolder(JSContext* cx, std::unique_ptr<ObjectData> data) {
  JSObject* object = JS_NewObject(cx, &kDataClass);
  if (object) JS::SetReservedSlot(object, kDataSlot, JS::PrivateValue(data.release()));
  return object;
}

// The proxy's traps: by index (CefV8Interceptor) or by name (either interceptor); what the
// interceptor leaves goes to the target, an ordinary object that carries the native data.
class InterceptHandler : public js::ForwardingProxyHandler {
 public:
  static const char kFamily;
  constexpr InterceptHandler() : js::ForwardingProxyHandler(&kFamily) {}

  bool get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue receiver, JS::HandleId id,
           JS::MutableHandleValue vp) const override {
    bool handled = false;
    if (!Get(cx, proxy, receiver, id, vp, &handled)) return false;
    return handled || js::ForwardingProxyHandler::get(cx, proxy, receiver, id, vp);
  }

  bool set(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::HandleValue v, JS::HandleValue receiver,
           JS::ObjectOpResult& result) const override {
    ObjectData* data = DataOf(proxy);
    CefString name;
    CefString exception;
    CefRefPtr<CefV8Value> object = ReceiverOf(cx, receiver, proxy);
    bool handled = false;
    if (data && (data->interceptor || data->interceptor_ex)) {
      NativeScope scope;
      CefRefPtr<CefV8Value> value = WrapValue(cx, v);
      if (data->interceptor && id.isInt()) {
        handled = CefRefPtr<CefV8Interceptor>(data->interceptor)->Set(id.toInt(), object, value, exception);
      } else if (!id.isInt() && IdToName(cx, id, &name)) {
        handled = data->interceptor ? CefRefPtr<CefV8Interceptor>(data->interceptor)->Set(name, object, value, exception)
                                    : CefRefPtr<CefV8InterceptorEx>(data->interceptor_ex)->Set(name, object, value,
                                                                                                 exception);
      }
    }
    if (JS_IsExceptionPending(cx)) return false;
    if (!handled) {
      // Stored on the target as it stands, without asking the interceptor about it again.
      JS::RootedObject target(cx, js::GetProxyTargetObject(proxy));
      bool self = receiver.isObject() && &receiver.toObject() == proxy.get();
      JS::RootedValue to(cx, self ? JS::ObjectValue(*target) : receiver.get());
      return JS_ForwardSetPropertyTo(cx, target, id, v, to, result);
    }
    if (!Outcome(cx, exception)) return false;
    return result.succeed();
  }

  bool getOwnPropertyDescriptor(JSContext* cx, JS::HandleObject proxy, JS::HandleId id,
                                JS::MutableHandle<mozilla::Maybe<JS::PropertyDescriptor>> desc) const override {
    int attributes = 0;
    bool queried = false;
    if (!Query(cx, proxy, id, &attributes, &queried)) return false;
    JS::RootedValue value(cx);
    bool got = false;
    JS::RootedValue receiver(cx, JS::ObjectValue(*proxy));
    if (!Get(cx, proxy, receiver, id, &value, &got)) return false;
    if (!queried && !got) return js::ForwardingProxyHandler::getOwnPropertyDescriptor(cx, proxy, id, desc);
    JS::PropertyAttributes flags;
    if (!(attributes & V8_PROPERTY_ATTRIBUTE_READONLY)) flags += JS::PropertyAttribute::Writable;
    if (!(attributes & V8_PROPERTY_ATTRIBUTE_DONTENUM)) flags += JS::PropertyAttribute::Enumerable;
    if (!(attributes & V8_PROPERTY_ATTRIBUTE_DONTDELETE)) flags += JS::PropertyAttribute::Configurable;
    desc.set(mozilla::Some(JS::PropertyDescriptor::Data(value, flags)));
    return true;
  }

  bool has(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, bool* bp) const override {
    bool intercepted = false;
    if (!Intercepts(cx, proxy, id, &intercepted)) return false;
    return intercepted ? (*bp = true) : js::ForwardingProxyHandler::has(cx, proxy, id, bp);
  }
  bool hasOwn(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, bool* bp) const override {
    bool intercepted = false;
    if (!Intercepts(cx, proxy, id, &intercepted)) return false;
    return intercepted ? (*bp = true) : js::ForwardingProxyHandler::hasOwn(cx, proxy, id, bp);
  }

  bool delete_(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, JS::ObjectOpResult& result) const override {
    ObjectData* data = DataOf(proxy);
    CefString name;
    if (data && data->interceptor_ex && !id.isInt() && IdToName(cx, id, &name)) {
      NativeScope scope;
      CefRefPtr<CefV8InterceptorEx> interceptor = data->interceptor_ex;
      CefRefPtr<CefV8Value> object = ReceiverOf(cx, JS::UndefinedHandleValue, proxy);
      bool deleted = false;
      CefString exception;
      bool handled = interceptor->Delete(name, object, deleted, exception);
      if (JS_IsExceptionPending(cx)) return false;
      if (handled) {
        if (!Outcome(cx, exception)) return false;
        return deleted ? result.succeed() : result.failCantDelete();
      }
    }
    return js::ForwardingProxyHandler::delete_(cx, proxy, id, result);
  }

  bool ownPropertyKeys(JSContext* cx, JS::HandleObject proxy, JS::MutableHandleIdVector props) const override {
    if (!js::ForwardingProxyHandler::ownPropertyKeys(cx, proxy, props)) return false;
    ObjectData* data = DataOf(proxy);
    if (!data || !data->interceptor_ex) return true;
    NativeScope scope;
    CefRefPtr<CefV8InterceptorEx> interceptor = data->interceptor_ex;
    CefRefPtr<CefV8Value> object = ReceiverOf(cx, JS::UndefinedHandleValue, proxy);
    CefRefPtr<CefListValue> names;
    CefString exception;
    bool handled = interceptor->Enumerate(object, names, exception);
    if (JS_IsExceptionPending(cx)) return false;
    if (!handled) return true;
    if (!Outcome(cx, exception)) return false;
    for (size_t i = 0; names && i < names->GetSize(); ++i) {
      std::u16string name = names->GetString(i).ToString16();
      JS::RootedId id(cx);
      if (!JS_CharsToId(cx, JS::TwoByteChars(name.data(), name.size()), &id)) return false;
      if (std::find(props.begin(), props.end(), id.get()) == props.end() && !props.append(id)) return false;
    }
    return true;
  }
  // Enumeration through the traps above, not straight to the target.
  bool getOwnEnumerablePropertyKeys(JSContext* cx, JS::HandleObject proxy,
                                    JS::MutableHandleIdVector props) const override {
    return js::BaseProxyHandler::getOwnEnumerablePropertyKeys(cx, proxy, props);
  }
  bool enumerate(JSContext* cx, JS::HandleObject proxy, JS::MutableHandleIdVector props) const override {
    return js::BaseProxyHandler::enumerate(cx, proxy, props);
  }

 private:
  // The interceptor's Get: *handled when it served the property with a value.
  static bool Get(JSContext* cx, JS::HandleObject proxy, JS::HandleValue receiver, JS::HandleId id,
                  JS::MutableHandleValue vp, bool* handled) {
    ObjectData* data = DataOf(proxy);
    *handled = false;
    if (!data || !(data->interceptor || data->interceptor_ex)) return true;
    CefString name;
    bool by_index = data->interceptor && id.isInt();
    if (!by_index && (id.isInt() || !IdToName(cx, id, &name))) return true;
    NativeScope scope;
    CefRefPtr<CefV8Value> object = ReceiverOf(cx, receiver, proxy);
    CefRefPtr<CefV8Value> retval;
    CefString exception;
    bool served;
    if (by_index)
      served = CefRefPtr<CefV8Interceptor>(data->interceptor)->Get(id.toInt(), object, retval, exception);
    else if (data->interceptor)
      served = CefRefPtr<CefV8Interceptor>(data->interceptor)->Get(name, object, retval, exception);
    else
      served = CefRefPtr<CefV8InterceptorEx>(data->interceptor_ex)->Get(name, object, retval, exception);
    if (JS_IsExceptionPending(cx)) return false;
    if (!served) return true;
    if (!Outcome(cx, exception)) return false;
    // Handled without a value: the property is left to the object, as the engine does without one.
    *handled = retval && UnwrapValue(cx, retval, vp);
    return true;
  }

  static bool Query(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, int* attributes, bool* queried) {
    ObjectData* data = DataOf(proxy);
    CefString name;
    *queried = false;
    if (!data || !data->interceptor_ex || id.isInt() || !IdToName(cx, id, &name)) return true;
    NativeScope scope;
    CefRefPtr<CefV8InterceptorEx> interceptor = data->interceptor_ex;
    CefRefPtr<CefV8Value> object = ReceiverOf(cx, JS::UndefinedHandleValue, proxy);
    CefString exception;
    bool handled = interceptor->Query(name, object, *attributes, exception);
    if (JS_IsExceptionPending(cx)) return false;
    if (!handled) return true;
    *queried = true;
    return Outcome(cx, exception);
  }

  static bool Intercepts(JSContext* cx, JS::HandleObject proxy, JS::HandleId id, bool* intercepted) {
    int attributes = 0;
    if (!Query(cx, proxy, id, &attributes, intercepted)) return false;
    if (*intercepted) return true;
    JS::RootedValue value(cx);
    JS::RootedValue receiver(cx, JS::ObjectValue(*proxy));
    return Get(cx, proxy, receiver, id, &value, intercepted);
  }
};
const char InterceptHandler::kFamily = 0;
const InterceptHandler kInterceptHandler;

}  // namespace

ObjectData* DataOf(JSObject* object) {
  if (!object) return nullptr;
  if (JS::GetClass(object) == &kDataClass) return SlotData(object);
  if (js::IsProxy(object) && js::GetProxyHandler(object) == &kInterceptHandler)
    return DataOf(js::GetProxyTargetObject(object));
  if (JS_ObjectIsFunction(object) && JS_IsNativeFunction(object, CallHandler)) {
    const JS::Value& holder = js::GetFunctionNativeReserved(object, 0);
    return holder.isObject() ? DataOf(&holder.toObject()) : nullptr;
  }
  return nullptr;
}

JSObject* NewPlainObject(JSContext* cx, std::unique_ptr<ObjectData> data) { return NewHolder(cx, std::move(data)); }

JSObject* NewInterceptedObject(JSContext* cx, std::unique_ptr<ObjectData> data) {
  JS::RootedObject target(cx, NewHolder(cx, std::move(data)));
  if (!target) return nullptr;
  JS::RootedValue priv(cx, JS::ObjectValue(*target));
  JS::RootedObject proto(cx, JS::GetRealmObjectPrototype(cx));
  return js::NewProxyObject(cx, &kInterceptHandler, priv, proto);
}

JSObject* NewFunction(JSContext* cx, std::unique_ptr<ObjectData> data) {
  std::string name = data->function_name.ToString();
  JS::RootedObject holder(cx, NewHolder(cx, std::move(data)));
  if (!holder) return nullptr;
  JSFunction* function = js::NewFunctionWithReserved(cx, CallHandler, 0, 0, name.c_str());
  if (!function) return nullptr;
  JS::RootedObject object(cx, JS_GetFunctionObject(function));
  js::SetFunctionNativeReserved(object, 0, JS::ObjectValue(*holder));
  return object;
}

bool DefineAccessorProperty(JSContext* cx, JS::HandleObject object, const CefString& key, unsigned attrs) {
  std::u16string name = key.ToString16();
  JS::RootedString name_string(cx, JS_NewUCStringCopyN(cx, name.data(), name.size()));
  if (!name_string) return false;
  JS::RootedId id(cx);
  if (!JS_StringToId(cx, name_string, &id)) return false;
  std::string utf8 = key.ToString();
  auto make = [&](JSNative native) -> JSObject* {
    JSFunction* function = js::NewFunctionWithReserved(cx, native, native == AccessorSet ? 1 : 0, 0, utf8.c_str());
    if (!function) return nullptr;
    JSObject* fobj = JS_GetFunctionObject(function);
    js::SetFunctionNativeReserved(fobj, 0, JS::ObjectValue(*object));
    js::SetFunctionNativeReserved(fobj, 1, JS::StringValue(name_string));
    return fobj;
  };
  JS::RootedObject getter(cx, make(AccessorGet));
  // A read-only accessor has no setter: assignments fail as they do on a read-only property.
  JS::RootedObject setter(cx, (attrs & JSPROP_READONLY) ? nullptr : make(AccessorSet));
  if (!getter || (!(attrs & JSPROP_READONLY) && !setter)) return false;
  return JS_DefinePropertyById(cx, object, id, getter, setter, attrs & ~JSPROP_READONLY);
}

}  // namespace v8
}  // namespace fpcef
