// Host objects that render init data may hold: each answers IUnknown and its one render-init
// interface, and counts its references without deleting itself (it starts at 1, the test's own).
#pragma once

#include <atomic>
#include <vector>

#include <windows.h>

#include "core/interfaces/jsapi_render_init.h"

template <class Base, class Answered>
class RenderInitHost : public Base {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == jsapiIidOf<Answered>()) {
      *ppv = static_cast<Answered*>(this);
      this->AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  ULONG refs() const { return refs_; }
  IUnknown* unknown() { return static_cast<IUnknown*>(static_cast<Answered*>(this)); }

 private:
  std::atomic<ULONG> refs_{1};
};

// A host object of no render-init interface.
class PlainHost final : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
  ULONG refs() const { return refs_; }
  IUnknown* unknown() { return this; }

 private:
  std::atomic<ULONG> refs_{1};
};

// Its nested items live where the host's layout puts them.
class ListHost final : public RenderInitHost<JSApiRenderInitListObject, IJSApiRenderInitList> {
 public:
  explicit ListHost(std::vector<JSApiVariant> nested = {}) {
    reserved[0] = reserved[1] = reserved[2] = 0;
    items = std::move(nested);
  }
};

class HandleHost : public RenderInitHost<IJSApiRenderInitHandle, IJSApiRenderInitHandle> {
 public:
  HandleHost(int32_t value, JSApiRenderInitState state, void* pointer, bool hasState = true)
      : value_(value), state_(state), pointer_(pointer), hasState_(hasState) {}
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  HRESULT Reserved7() override { return E_NOTIMPL; }
  const JSApiRenderInitState* GetState() override { return hasState_ ? &state_ : nullptr; }
  int32_t GetValue() override { return value_; }
  void* GetPointer() override { return pointer_; }

 private:
  int32_t value_;
  JSApiRenderInitState state_;
  void* pointer_;
  bool hasState_;
};

class RecordHost : public RenderInitHost<IJSApiRenderInitRecord, IJSApiRenderInitRecord> {
 public:
  RecordHost(int32_t value, JSApiRenderInitState state) : value_(value), state_(state) {}
  HRESULT Reserved3() override { return E_NOTIMPL; }
  HRESULT Reserved4() override { return E_NOTIMPL; }
  HRESULT Reserved5() override { return E_NOTIMPL; }
  HRESULT Reserved6() override { return E_NOTIMPL; }
  int32_t GetValue() override { return value_; }
  const JSApiRenderInitState* GetState() override { return &state_; }

 private:
  int32_t value_;
  JSApiRenderInitState state_;
};

class LinkHost final : public RenderInitHost<IJSApiRenderInitLink, IJSApiRenderInitLink> {
 public:
  LinkHost(void* first, int32_t value, void* second) : first_(first), value_(value), second_(second) {}
  void* GetFirstPointer() override { return first_; }
  int32_t GetValue() override { return value_; }
  void* GetSecondPointer() override { return second_; }

 private:
  void* first_;
  int32_t value_;
  void* second_;
};

// An item holding a reference of its own to object, as a host's variant does.
inline JSApiVariant objectItem(IUnknown* object, VARTYPE vt = VT_UNKNOWN) {
  JSApiVariant item;
  item.variant.vt = vt;
  item.variant.punkVal = object;
  if (object) object->AddRef();
  return item;
}
