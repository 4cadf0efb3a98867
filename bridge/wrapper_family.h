// The wrapper family: one shape for every CEF object that crosses to the host. A wrapper class
// derives from XJSCefWrapper<Cef type, host-facing interface>, which gives the two bases in order
// (the internal interface first: its pointer is the object's identity), the one held CEF reference,
// SetCefObject/GetCefObject and the QueryInterface rule. The reference count comes from
// XJCXS_RefCountWarp, the only way a wrapper is created (makeCefWrapper below). The browser host,
// which answers a third interface and not its internal one, derives from XJSCefWrapperWithEx.
#pragma once

#include <utility>
#include <vector>

#include <windows.h>

#include "bridge/wrapper_api.h"
#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "core/interfaces/jsapi_iid.h"
#include "include/internal/cef_ptr.h"

// Whether a wrapper may be made around no CEF object. Only the command line's may: its factory
// wraps a null command line too, and every method of such a wrapper answers false, 0, S_OK or an
// empty value instead of calling CEF (see XJSCefWrapper::callHeld).
enum class XJSHolds { Object, MaybeNothing };

// What every wrapper shares: the bases in order, the held object and the internal interface's
// methods. The QueryInterface rule is the shape's (XJSCefWrapper or XJSCefWrapperWithEx).
template <class CefType, class HostInterface, XJSHolds holds>
class XJSCefHolder : public IXJSCef<CefType>, public HostInterface {
 public:
  using CefObject = CefType;
  using Host = HostInterface;
  using Internal = IXJSCef<CefType>;
  static constexpr bool kWrapsNothing = holds == XJSHolds::MaybeNothing;

  // The new reference is taken before the old one goes, so storing the held object again is harmless.
  HRESULT SetCefObject(CefRefPtr<CefType> object) override {
    object_ = std::move(object);
    return S_OK;
  }
  CefRefPtr<CefType> GetCefObject() override { return object_; }

 protected:
  XJSCefHolder() = default;
  XJSCefHolder(const XJSCefHolder&) = delete;
  XJSCefHolder& operator=(const XJSCefHolder&) = delete;

  // The held object, for the class's methods. Never null unless the class may hold nothing.
  CefType* cef() const { return object_.get(); }

  // For a class that may hold nothing: calls `call` with the held object, or answers `empty`
  // (false, 0, an empty string; S_OK for a CEF method without a result) when there is none.
  template <class Result, class Call>
  Result callHeld(Call&& call, Result empty = Result()) const {
    static_assert(kWrapsNothing, "a wrapper that always holds an object calls it directly");
    if (!object_) return empty;
    return std::forward<Call>(call)(object_.get());
  }

  template <class Interface>
  static HRESULT answer(Interface* pointer, void** ppv) {
    *ppv = pointer;
    pointer->AddRef();
    return S_OK;
  }

 private:
  // Set once at creation; released by the deleting destructor.
  CefRefPtr<CefType> object_;
};

// The family's shape. QueryInterface answers the same through either interface: IUnknown and the
// internal identifier give the internal pointer, the host-facing identifier the host-facing one.
template <class CefType, class HostInterface, XJSHolds holds = XJSHolds::Object>
class XJSCefWrapper : public XJSCefHolder<CefType, HostInterface, holds> {
  using Base = XJSCefHolder<CefType, HostInterface, holds>;

 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == jsapiIidOf<typename Base::Internal>() || riid == IID_IUnknown)
      return Base::answer(static_cast<typename Base::Internal*>(this), ppv);
    if (riid == jsapiIidOf<HostInterface>()) return Base::answer(static_cast<HostInterface*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }

 protected:
  XJSCefWrapper() = default;
};

// The browser host's shape: a third interface after the host-facing one. IUnknown and the
// host-facing identifier give the host-facing pointer, the third identifier the third pointer; the
// internal interface has no identifier and is never answered, so a browser host is never unwrapped.
template <class CefType, class HostInterface, class ExInterface>
class XJSCefWrapperWithEx : public XJSCefHolder<CefType, HostInterface, XJSHolds::Object>, public ExInterface {
  using Base = XJSCefHolder<CefType, HostInterface, XJSHolds::Object>;

 public:
  using HostEx = ExInterface;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == jsapiIidOf<HostInterface>())
      return Base::answer(static_cast<HostInterface*>(this), ppv);
    if (riid == jsapiIidOf<ExInterface>()) return Base::answer(static_cast<ExInterface*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
  }

 protected:
  XJSCefWrapperWithEx() = default;
};

// Makes a wrapper of class W around object, with the count 1 (the caller's reference). Also the way
// the wrappers built in place (browser host, V8 stack frame, router callback) are made.
template <class W>
XJCXS_RefCountWarp<W>* makeCefWrapper(CefRefPtr<typename W::CefObject> object) {
  auto* wrapper = new XJCXS_RefCountWarp<W>;
  wrapper->SetCefObject(std::move(object));
  return wrapper;
}

// The wrap rule: a null object writes nothing (unless the class wraps nothing too); otherwise a new
// wrapper's host-facing pointer, whose one reference is the receiver's. S_OK in every case.
template <class W>
HRESULT wrapCefWith(CefRefPtr<typename W::CefObject> object, typename W::Host** out) {
  if (!out) return E_POINTER;
  if (!object && !W::kWrapsNothing) return S_OK;
  *out = makeCefWrapper<W>(std::move(object));
  return S_OK;
}

// The list wrap rule: one wrap per element, in order, appended; a null element appends null.
template <class W>
void wrapCefListWith(const std::vector<CefRefPtr<typename W::CefObject>>& in, std::vector<typename W::Host*>* out) {
  if (!out) return;
  out->reserve(out->size() + in.size());
  for (const auto& object : in) {
    typename W::Host* wrapper = nullptr;
    wrapCefWith<W>(object, &wrapper);
    out->push_back(wrapper);
  }
}

// The unwrap rule: the CEF object behind a wrapper of class W, or null for null, a host's own
// object or a wrapper of another class. The argument stays borrowed.
template <class W>
CefRefPtr<typename W::CefObject> unwrapCefWith(typename W::Host* wrapper) {
  if (!wrapper) return nullptr;
  void* internal = nullptr;
  // Asked through IUnknown: the host may hand over any object in the argument's place.
  static_cast<IUnknown*>(wrapper)->QueryInterface(jsapiIidOf<typename W::Internal>(), &internal);
  if (!internal) return nullptr;
  auto* held = static_cast<typename W::Internal*>(internal);
  CefRefPtr<typename W::CefObject> object = held->GetCefObject();
  held->Release();
  return object;
}
