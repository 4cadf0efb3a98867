// The adapter family: one shape for every host object that CEF calls. An adapter derives from
// XJSCefAdapter<CEF interface, host interface>: an object of CEF's own kind with CEF's reference
// counting (interlocked, 0 at construction, the first CefRefPtr takes the first reference) that
// holds one reference to the host object for its whole life. CEF methods the adapter does not
// override keep CEF's default. XJSHostCall translates one call from CEF to the host.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QString>
#include <windows.h>

#include "core/interfaces/XJSComPtr.h"
#include "include/cef_base.h"

template <class CefInterface, class HostInterface>
class XJSCefAdapter : public CefInterface {
 public:
  using CefType = CefInterface;
  using Host = HostInterface;

  // Takes a reference to host, given back by the destructor. Made only by the factories.
  explicit XJSCefAdapter(HostInterface* host) : host_(XJSComPtr<HostInterface>::retain(host)) {}

  void AddRef() const override { InterlockedIncrement(&refCount_); }
  bool Release() const override {
    if (InterlockedDecrement(&refCount_) != 0) return false;
    delete this;
    return true;
  }
  bool HasOneRef() const override { return InterlockedCompareExchange(&refCount_, 0, 0) == 1; }
  bool HasAtLeastOneRef() const override { return InterlockedCompareExchange(&refCount_, 0, 0) != 0; }

 protected:
  ~XJSCefAdapter() override = default;
  XJSCefAdapter(const XJSCefAdapter&) = delete;
  XJSCefAdapter& operator=(const XJSCefAdapter&) = delete;

  HostInterface* host() const { return host_.get(); }

 private:
  // CEF's references; changed on any thread.
  mutable volatile LONG refCount_ = 0;
  // Set at construction, released with the adapter.
  const XJSComPtr<HostInterface> host_;
};

// The factory rule: null for a null host object; otherwise a new adapter, whose first CEF
// reference is the returned pointer's. Every call makes a new adapter.
template <class Adapter, class... Extra>
CefRefPtr<typename Adapter::CefType> wrapHostWith(typename Adapter::Host* host, Extra&&... extra) {
  if (!host) return nullptr;
  return CefRefPtr<typename Adapter::CefType>(new Adapter(host, std::forward<Extra>(extra)...));
}

// The translation of one call from CEF to a host object. Arguments are made through it and live for
// the call: every wrapper it made is released when it goes, so a host that keeps one must AddRef it
// during the call. Objects the host hands back arrive in out-slots that start null and whose
// reference is released with the call too.
//   XJSHostCall call;
//   IJSApiCefV8Value** result = call.out<IJSApiCefV8Value>();
//   host()->Execute(..., call.arg(wrapCefV8Value, object), call.list(wrapCefV8ValueList, arguments), result, ...);
//   retval = XJSHostCall::unwrap(unwrapCefV8Value, result);
class XJSHostCall {
 public:
  XJSHostCall() = default;
  XJSHostCall(const XJSHostCall&) = delete;
  XJSHostCall& operator=(const XJSHostCall&) = delete;
  ~XJSHostCall() {
    for (size_t n = 0; n < madeInline_; ++n) made_[n]->Release();
    for (IUnknown* wrapper : madeMore_) wrapper->Release();
  }

  // A new wrapper of a CEF object argument (null for null), through its type's wrap factory.
  template <class Host, class Object>
  Host* arg(HRESULT (*wrap)(CefRefPtr<Object>, Host**), CefRefPtr<Object> object) {
    Host* wrapper = nullptr;
    wrap(std::move(object), &wrapper);
    if (wrapper) keep(wrapper);
    return wrapper;
  }

  // New wrappers of a list argument, in order, through its type's list wrap factory.
  template <class Host, class Object>
  std::vector<Host*> list(void (*wrapList)(const std::vector<CefRefPtr<Object>>&, std::vector<Host*>*),
                          const std::vector<CefRefPtr<Object>>& objects) {
    std::vector<Host*> wrappers;
    wrapList(objects, &wrappers);
    for (Host* wrapper : wrappers)
      if (wrapper) keep(wrapper);
    return wrappers;
  }

  // An out-slot for an object the host hands back; starts null.
  template <class Host>
  Host** out() {
    auto slot = std::make_unique<OutSlot<Host>>();
    Host** pointer = slot->held.put();
    outs_.push_back(std::move(slot));
    return pointer;
  }

  // The CEF object behind what the host stored in an out-slot: null when it stored nothing or an
  // object it made itself.
  template <class Host, class Object>
  static CefRefPtr<Object> unwrap(CefRefPtr<Object> (*unwrapFn)(Host*), Host** slot) {
    return unwrapFn(*slot);
  }

 private:
  struct OutSlotBase {
    virtual ~OutSlotBase() = default;
  };
  template <class Host>
  struct OutSlot : OutSlotBase {
    XJSComPtr<Host> held;
  };
  // The wrappers made for the call, released in the order they were made. An event wraps a few
  // objects: those stay in the call's own storage, with no allocation.
  void keep(IUnknown* wrapper) {
    if (madeInline_ < kMadeInline)
      made_[madeInline_++] = wrapper;
    else
      madeMore_.push_back(wrapper);
  }
  static constexpr size_t kMadeInline = 4;
  IUnknown* made_[kMadeInline] = {};
  size_t madeInline_ = 0;
  std::vector<IUnknown*> madeMore_;
  // Each slot is its own allocation: the host writes to it by address.
  std::vector<std::unique_ptr<OutSlotBase>> outs_;
};
