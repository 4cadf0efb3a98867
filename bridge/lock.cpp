#include "bridge/lock.h"

#include "core/interfaces/XJCXS_RefCountWarp.h"
#include "core/query_interface.h"

XJSApiLock::XJSApiLock() { InitializeCriticalSectionAndSpinCount(&section_, kSpinCount); }

XJSApiLock::~XJSApiLock() { DeleteCriticalSection(&section_); }

HRESULT STDMETHODCALLTYPE XJSApiLock::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiLock*>(this), riid, ppv);
}

HRESULT XJSApiLock::Lock() {
  EnterCriticalSection(&section_);
  return S_OK;
}

HRESULT XJSApiLock::AssertAcquired() { return S_OK; }

HRESULT XJSApiLock::Unlock() {
  LeaveCriticalSection(&section_);
  return S_OK;
}

HRESULT createApiLock(IJSApiLock** out) {
  if (!out) return E_POINTER;
  *out = new XJCXS_RefCountWarp<XJSApiLock>;
  return S_OK;
}
