// The IUnknown part of a test's host object: it answers IUnknown only (a host's own object knows no
// internal identifier of the library) and counts its references without deleting itself, so a test
// can read the count at any time. It starts at 1, the test's own reference. Built on the host header
// set alone.
#pragma once

#include <atomic>

#include <windows.h>

template <class Interface>
class TestHostObject : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }

  ULONG refs() const { return refs_; }

 private:
  std::atomic<ULONG> refs_{1};
};
