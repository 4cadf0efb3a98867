#include "core/XFrameportEx.h"

#include "core/query_interface.h"

XFrameportEx::~XFrameportEx() {
  if (ipcManager_) ipcManager_->Release();
}

HRESULT STDMETHODCALLTYPE XFrameportEx::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiCefServiceEx*>(this), static_cast<IJSApiBrowserSideCefService*>(this),
                          riid, ppv);
}

XJSComPtr<IJSApiIpcBrowserServiceMgr> XFrameportEx::ReferenceIpcBrowserServiceMgr() const {
  base::AutoLock hold(lock_);
  return XJSComPtr<IJSApiIpcBrowserServiceMgr>::retain(ipcManager_);
}

IJSApiIpcBrowserServiceMgr* XFrameportEx::GetIpcBrowserServiceMgr() const {
  base::AutoLock hold(lock_);
  return ipcManager_;
}

// The forwards borrow the manager for their call, as the sibling module expects (no reference of their
// own): the host calls them and SetIpcBrowserServiceMgr from one thread.
HRESULT XFrameportEx::ForwardCall(int32_t a) {
  IJSApiIpcBrowserServiceMgr* const manager = GetIpcBrowserServiceMgr();
  return manager ? manager->Call(a) : E_FAIL;
}

HRESULT XFrameportEx::ForwardNotify(int32_t a) {
  IJSApiIpcBrowserServiceMgr* const manager = GetIpcBrowserServiceMgr();
  if (!manager) return E_FAIL;
  manager->Notify(a);
  return S_OK;
}

HRESULT XFrameportEx::ForwardNotifyEx(int32_t a, int32_t b, int32_t c) {
  IJSApiIpcBrowserServiceMgr* const manager = GetIpcBrowserServiceMgr();
  if (!manager) return E_FAIL;
  manager->NotifyEx(a, b, c);
  return S_OK;
}

int32_t XFrameportEx::ForwardQuery(int32_t a) {
  IJSApiIpcBrowserServiceMgr* const manager = GetIpcBrowserServiceMgr();
  return manager ? manager->Query(a) : 0;
}

HRESULT XFrameportEx::ForwardCallEx(int32_t a) {
  IJSApiIpcBrowserServiceMgr* const manager = GetIpcBrowserServiceMgr();
  return manager ? manager->CallEx(a) : E_FAIL;
}

HRESULT XFrameportEx::SetSecureLoginFlag(bool flag) {
  secureLoginFlag_.store(flag);
  return S_OK;
}

bool XFrameportEx::GetSecureLoginFlag() { return secureLoginFlag_.load(); }

HRESULT XFrameportEx::SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) {
  // The same manager again keeps its one reference: dropping it first could free it before it is
  // taken again.
  XJSComPtr<IJSApiIpcBrowserServiceMgr> old;
  {
    base::AutoLock hold(lock_);
    if (mgr == ipcManager_) return S_OK;
    if (mgr) mgr->AddRef();
    old.reset(ipcManager_);
    ipcManager_ = mgr;
  }
  return S_OK;
}

int32_t XFrameportEx::ForwardGet() {
  IJSApiIpcBrowserServiceMgr* const manager = GetIpcBrowserServiceMgr();
  return manager ? manager->Get() : 0;
}
