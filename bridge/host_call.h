// How one call from CEF reaches a host object, and how the host's answers come back: chosen by the
// types of CEF's arguments and of the host method's parameters, so that a forwarding body names only
// the method and CEF's arguments. The browser client and every adapter call their host through it:
//
//   void OnTitleChange(CefRefPtr<CefBrowser> browser, const CefString& title) override {
//     forwardToHost(host(), &IJSApiCefClient::OnTitleChange, browser, title);  // the host's result unused
//   }
//   bool OnSetFocus(CefRefPtr<CefBrowser> browser, FocusSource source) override {
//     return askHost(host(), &IJSApiCefClient::OnSetFocus, browser, source);  // a last bool*, preset false
//   }
//   bool Execute(..., CefRefPtr<CefV8Value>& retval, CefString& exception) override {
//     return callHost(host(), &IJSApiCefV8Handler::Execute, ..., returned(retval), returned(exception));
//   }
//
// An argument reaches the host by its type (XJSHostArg): a CEF object as a new wrapper of its family
// (XJSWrapOf), a list of CEF objects as a list of new wrappers, CefString as QString, a CEF structure or
// collection with a host record (XJSRecordOf) as that record, scalars, enums, handles and pointers
// unchanged. Where the host parameter is a reference and the host form is kept by the call, the host
// gets the kept value itself; where it is a pointer, its address. Everything the call made lives until
// it returns: wrappers are released then, so a host that keeps one must AddRef it during the call.
//
// returned(target) marks one of CEF's out-values. The host gets a place of its own type: an out-slot
// starting null for an object, the current text for a string, a zero-filled record for a structure, the
// variable itself for a scalar of the parameter's type. CEF's target is set from that place once the
// host returns; an object the host handed back reaches CEF through XJSFromHost (a wrapper of the family
// gives its CEF object back, a host object gets an adapter), and the host's reference to it is released
// with the call.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <QString>
#include <windows.h>

#include "bridge/adapter_factories.h"
#include "bridge/host_record.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/internal/cef_string.h"

// The wrap, list wrap and unwrap factory of each CEF type of the wrapper table, and the adapter factory
// of each of the adapter table, by CEF type. kDefined says whether the type has one.
template <class Object>
struct XJSWrapOf {
  static constexpr bool kDefined = false;
};
template <class Object>
struct XJSListWrapOf {
  static constexpr bool kDefined = false;
};
template <class Object>
struct XJSUnwrapOf {
  static constexpr bool kDefined = false;
};
template <class Object>
struct XJSAdaptOf {
  static constexpr bool kDefined = false;
};
#define XJS_DEFINE_WRAPPER_TRAITS(Stem, Class, wrap, listWrap, unwrap)                    \
  XJS_IF(wrap, template <> struct XJSWrapOf<Cef##Stem> {                                  \
    static constexpr bool kDefined = true;                                                \
    static constexpr auto factory = &wrapCef##Stem;                                       \
  };)                                                                                     \
  XJS_IF(listWrap, template <> struct XJSListWrapOf<Cef##Stem> {                          \
    static constexpr bool kDefined = true;                                                \
    static constexpr auto factory = &wrapCef##Stem##List;                                 \
  };)                                                                                     \
  XJS_IF(unwrap, template <> struct XJSUnwrapOf<Cef##Stem> {                              \
    static constexpr bool kDefined = true;                                                \
    static constexpr auto factory = &unwrapCef##Stem;                                     \
  };)
XJS_WRAPPER_TABLE(XJS_DEFINE_WRAPPER_TRAITS)
#undef XJS_DEFINE_WRAPPER_TRAITS
#define XJS_DEFINE_ADAPTER_TRAIT(Stem, Class)    \
  template <>                                    \
  struct XJSAdaptOf<Cef##Stem> {                 \
    static constexpr bool kDefined = true;       \
    static constexpr auto factory = &wrapHost##Stem; \
  };
XJS_ADAPTER_TABLE(XJS_DEFINE_ADAPTER_TRAIT)
#undef XJS_DEFINE_ADAPTER_TRAIT

// The CEF object behind what the host hands back in place of a CefX: a wrapper of the family gives its
// object back; with an adapter factory, a host object of its own gets a new adapter. Null for null, and
// for anything else (another class's wrapper, a host object where only wrappers are taken).
template <class Object, class Host>
CefRefPtr<Object> fromHost(Host* object) {
  if constexpr (XJSUnwrapOf<Object>::kDefined && XJSAdaptOf<Object>::kDefined) {
    if (CefRefPtr<Object> own = XJSUnwrapOf<Object>::factory(object)) return own;
    return XJSAdaptOf<Object>::factory(object);
  } else if constexpr (XJSAdaptOf<Object>::kDefined) {
    return XJSAdaptOf<Object>::factory(object);
  } else {
    static_assert(XJSUnwrapOf<Object>::kDefined, "a host object CEF cannot take back");
    return XJSUnwrapOf<Object>::factory(object);
  }
}


// A CEF out-value: see returned() above.
template <class Target>
struct XJSReturned {
  Target& target;
};
template <class Target>
XJSReturned<Target> returned(Target& target) {
  return {target};
}

class XJSHostCall;

// How one CEF argument of type T reaches a host parameter of type Param: pass(call, value) gives the
// host form, or a pointer to it when the call keeps it (the call then hands the host a reference to it
// where Param is one). Specialised below per kind of argument.
template <class T>
struct XJSHostArg {
  template <class Param>
  static auto pass(XJSHostCall& call, const T& value);
};

// One call from CEF to a host object. Arguments are made through it and live for the call; objects the
// host hands back arrive in out-slots that start null and whose reference is released with the call.
//   XJSHostCall call;
//   IJSApiCefBrowser* browser = call.wrap(cefBrowser);           // for the library's own use too
//   call.invoke(host, &IJSApiCefX::M, browser, cefFrame, text, returned(result));
class XJSHostCall {
 public:
  XJSHostCall() = default;
  XJSHostCall(const XJSHostCall&) = delete;
  XJSHostCall& operator=(const XJSHostCall&) = delete;
  ~XJSHostCall() {
    for (size_t n = 0; n < madeInline_; ++n) made_[n]->Release();
    for (IUnknown* wrapper : madeMore_) wrapper->Release();
  }

  // Calls host's method with each argument in its host form, then sets CEF's returned targets; answers
  // what the host method answers.
  template <class Host, class Result, class... Params, class... Args>
  Result invoke(Host* host, Result (Host::*method)(Params...), Args&&... args) {
    static_assert(sizeof...(Params) == sizeof...(Args), "one argument for each parameter of the host method");
    if constexpr (std::is_void<Result>::value) {
      (host->*method)(pass<Params>(std::forward<Args>(args))...);
      writeBack();
    } else {
      Result result = (host->*method)(pass<Params>(std::forward<Args>(args))...);
      writeBack();
      return result;
    }
  }

  // The host form of one argument for a parameter of type Param.
  template <class Param, class Arg>
  decltype(auto) pass(Arg&& arg) {
    return asParam<Param>(XJSHostArg<std::decay_t<Arg>>::template pass<Param>(*this, std::forward<Arg>(arg)));
  }

  // A new wrapper of a CEF object (null for null), through its type's wrap factory.
  template <class Object>
  auto wrap(CefRefPtr<Object> object) {
    return arg(XJSWrapOf<Object>::factory, std::move(object));
  }

  // The same through a named wrap factory.
  template <class Host, class Object>
  Host* arg(HRESULT (*wrapFn)(CefRefPtr<Object>, Host**), CefRefPtr<Object> object) {
    Host* wrapper = nullptr;
    wrapFn(std::move(object), &wrapper);
    if (wrapper) keepWrapper(wrapper);
    return wrapper;
  }

  // New wrappers of a list, in order, through a list wrap factory.
  template <class Host, class Object>
  std::vector<Host*> list(void (*wrapList)(const std::vector<CefRefPtr<Object>>&, std::vector<Host*>*),
                          const std::vector<CefRefPtr<Object>>& objects) {
    std::vector<Host*> wrappers;
    wrapList(objects, &wrappers);
    for (Host* wrapper : wrappers)
      if (wrapper) keepWrapper(wrapper);
    return wrappers;
  }

  // An out-slot for an object the host hands back; starts null.
  template <class Host>
  Host** out() {
    auto slot = std::make_unique<OutSlot<Host>>();
    Host** pointer = slot->held.put();
    held_.push_back(std::move(slot));
    return pointer;
  }

  // The CEF object behind what the host stored in an out-slot: null when it stored nothing or an
  // object the unwrap factory does not take.
  template <class Host, class Object>
  static CefRefPtr<Object> unwrap(CefRefPtr<Object> (*unwrapFn)(Host*), Host** slot) {
    return unwrapFn(*slot);
  }

  // A host record converted from CEF's, alive for the call.
  template <class Record, class Source>
  const Record* keep(int (*convert)(const Source&, Record*), const Source& source) {
    Record* record = hold(Record());
    convert(source, record);
    return record;
  }

  // A value alive for the call, at a fixed address.
  template <class Value>
  Value* hold(Value value) {
    auto held = std::make_unique<HeldValue<Value>>(std::move(value));
    Value* pointer = &held->value;
    held_.push_back(std::move(held));
    return pointer;
  }

  // Runs once the host has returned, in the order given (sets one of CEF's out-values).
  void afterCall(std::function<void()> step) { writeBacks_.push_back(std::move(step)); }

 private:
  struct Held {
    virtual ~Held() = default;
  };
  template <class Value>
  struct HeldValue : Held {
    explicit HeldValue(Value v) : value(std::move(v)) {}
    Value value;
  };
  template <class Host>
  struct OutSlot : Held {
    XJSComPtr<Host> held;
  };

  // A pointer to a kept host form where the host takes a reference to it: the kept value itself. A
  // value made for the parameter is returned as a value, never as a reference to a temporary.
  template <class Param, class Value>
  static decltype(auto) asParam(Value&& value) {
    using Given = std::decay_t<Value>;
    using Wanted = std::remove_cv_t<std::remove_reference_t<Param>>;
    if constexpr (std::is_reference<Param>::value && std::is_pointer<Given>::value &&
                  std::is_same<std::remove_cv_t<std::remove_pointer_t<Given>>, Wanted>::value) {
      return static_cast<Param>(*value);
    } else if constexpr (std::is_lvalue_reference<Value>::value) {
      return static_cast<Value>(value);  // the caller's own argument, alive for the call
    } else {
      return Given(std::move(value));
    }
  }

  void writeBack() {
    for (const auto& step : writeBacks_) step();
    writeBacks_.clear();
  }

  // The wrappers made for the call, released in the order they were made. An event wraps a few
  // objects: those stay in the call's own storage, with no allocation.
  void keepWrapper(IUnknown* wrapper) {
    if (madeInline_ < kMadeInline)
      made_[madeInline_++] = wrapper;
    else
      madeMore_.push_back(wrapper);
  }
  static constexpr size_t kMadeInline = 4;
  IUnknown* made_[kMadeInline] = {};
  size_t madeInline_ = 0;
  std::vector<IUnknown*> madeMore_;
  // Out-slots and kept values, each its own allocation: the host writes to them by address.
  std::vector<std::unique_ptr<Held>> held_;
  std::vector<std::function<void()>> writeBacks_;
};

// Scalars, enums, handles and pointers pass unchanged; structures and collections with a host record
// pass as that record.
template <class T>
template <class Param>
auto XJSHostArg<T>::pass(XJSHostCall& call, const T& value) {
  if constexpr (XJSRecordOf<T>::kDefined) {
    static_assert(!std::is_null_pointer<decltype(XJSRecordOf<T>::fromCef)>::value,
                  "a CEF structure the host is never given");
    return call.keep(XJSRecordOf<T>::fromCef, value);
  } else {
    static_assert(std::is_scalar<T>::value, "a CEF argument without a host form");
    (void)call;
    return value;
  }
}

template <class Object>
struct XJSHostArg<CefRefPtr<Object>> {
  template <class Param>
  static auto pass(XJSHostCall& call, CefRefPtr<Object> object) {
    static_assert(XJSWrapOf<Object>::kDefined, "a CEF object without a wrap factory");
    return call.wrap(std::move(object));
  }
};

template <class Object>
struct XJSHostArg<std::vector<CefRefPtr<Object>>> {
  template <class Param>
  static auto pass(XJSHostCall& call, const std::vector<CefRefPtr<Object>>& objects) {
    static_assert(XJSListWrapOf<Object>::kDefined, "a list of CEF objects without a list wrap factory");
    return call.hold(call.list(XJSListWrapOf<Object>::factory, objects));
  }
};

template <>
struct XJSHostArg<CefString> {
  template <class Param>
  static QString pass(XJSHostCall&, const CefString& text) {
    return fromCefString(text);
  }
};

template <>
struct XJSHostArg<QString> {
  template <class Param>
  static const QString& pass(XJSHostCall&, const QString& text) {
    return text;
  }
};

template <class Target>
struct XJSHostArg<XJSReturned<Target>> {
  template <class Param>
  static auto pass(XJSHostCall& call, XJSReturned<Target> out) {
    static_assert(std::is_pointer<Param>::value, "the host returns a value through a pointer parameter");
    using Place = std::remove_pointer_t<Param>;
    Target* target = &out.target;
    if constexpr (std::is_same<Target, CefString>::value) {
      static_assert(std::is_same<Place, QString>::value, "a CEF string comes back as a QString");
      QString* text = call.hold(fromCefString(*target));
      call.afterCall([text, target] { *target = toCefString(*text); });
      return text;
    } else if constexpr (XJSRecordOf<Target>::kDefined) {
      using Record = typename XJSRecordOf<Target>::Record;
      static_assert(std::is_same<Place, Record>::value, "a CEF structure comes back as its host record");
      static_assert(!std::is_null_pointer<decltype(XJSRecordOf<Target>::toCef)>::value,
                    "a CEF structure the host never fills");
      Record* record = call.hold(Record());
      call.afterCall([record, target] { XJSRecordOf<Target>::toCef(*record, target); });
      return record;
    } else if constexpr (std::is_scalar<Target>::value) {
      // A count or size of another width needs bounds of its own: the adapter converts it itself.
      static_assert(std::is_same<Place, Target>::value, "a CEF scalar comes back through a place of its own type");
      return target;
    } else {
      using Host = std::remove_pointer_t<Place>;
      static_assert(std::is_pointer<Place>::value, "a CEF object comes back through an out-slot");
      Host** slot = call.out<Host>();
      call.afterCall([slot, target] { *target = fromHost<typename Target::element_type>(*slot); });
      return slot;
    }
  }
};

// The host's answer is the host method's own result.
template <class Host, class Result, class... Params, class... Args>
Result callHost(Host* host, Result (Host::*method)(Params...), Args&&... args) {
  XJSHostCall call;
  return call.invoke(host, method, std::forward<Args>(args)...);
}

// An event: the host's result is not used.
template <class Host, class Result, class... Params, class... Args>
void forwardToHost(Host* host, Result (Host::*method)(Params...), Args&&... args) {
  XJSHostCall call;
  call.invoke(host, method, std::forward<Args>(args)...);
}

// An event whose answer CEF expects: the host method's last parameter is a bool preset to false, and
// what the host leaves there is the answer.
template <class Host, class Result, class... Params, class... Args>
bool askHost(Host* host, Result (Host::*method)(Params...), Args&&... args) {
  bool answer = false;
  XJSHostCall call;
  call.invoke(host, method, std::forward<Args>(args)..., &answer);
  return answer;
}
