// The adapter family: one shape for every host object that CEF calls. An adapter derives from
// XJSCefAdapter<CEF interface, host interface>: an object of CEF's own kind with CEF's reference
// counting (XJSCefRefCounted) that holds one reference to the host object for its whole life. CEF
// methods the adapter does not override keep CEF's default. Its methods call the host through the
// host-call mechanism (bridge/host_call.h).
#pragma once

#include <utility>

#include <windows.h>

#include "bridge/host_call.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/cef_base.h"

// CEF's reference counting for an object of one or more CEF interfaces: one interlocked count for all
// of them, 0 at construction (the first CefRefPtr takes the first reference), the object deleted with
// the last release on whichever thread it comes. Each method overrides the one of every base at once.
// A base with a constructor of its own is given its arguments through XJSCefRefCounted's (the others
// are default-constructed).
template <class... CefInterfaces>
class XJSCefRefCounted : public CefInterfaces... {
 public:
  using CefInterfaces::CefInterfaces...;

  void AddRef() const override { InterlockedIncrement(&refCount_); }
  bool Release() const override {
    if (InterlockedDecrement(&refCount_) != 0) return false;
    delete this;
    return true;
  }
  bool HasOneRef() const override { return InterlockedCompareExchange(&refCount_, 0, 0) == 1; }
  bool HasAtLeastOneRef() const override { return InterlockedCompareExchange(&refCount_, 0, 0) != 0; }

 protected:
  XJSCefRefCounted() = default;
  ~XJSCefRefCounted() override = default;
  XJSCefRefCounted(const XJSCefRefCounted&) = delete;
  XJSCefRefCounted& operator=(const XJSCefRefCounted&) = delete;

 private:
  // CEF's references; changed on any thread.
  mutable volatile LONG refCount_ = 0;
};

template <class CefInterface, class HostInterface>
class XJSCefAdapter : public XJSCefRefCounted<CefInterface> {
 public:
  using CefType = CefInterface;
  using Host = HostInterface;

  // Takes a reference to host, given back by the destructor. Made only by the factories.
  explicit XJSCefAdapter(HostInterface* host) : host_(XJSComPtr<HostInterface>::retain(host)) {}

 protected:
  ~XJSCefAdapter() override = default;

  HostInterface* host() const { return host_.get(); }

 private:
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
