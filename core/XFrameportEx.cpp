#include "core/XFrameportEx.h"

#include "core/query_interface.h"

XFrameportEx::~XFrameportEx() {
  if (ipcManager_) ipcManager_->Release();
}

HRESULT STDMETHODCALLTYPE XFrameportEx::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiCefServiceEx*>(this), static_cast<IJSApiBrowserSideCefService*>(this),
                          riid, ppv);
}

HRESULT XFrameportEx::ForwardCall(int32_t a) { return ipcManager_ ? ipcManager_->Call(a) : E_FAIL; }

HRESULT XFrameportEx::ForwardNotify(int32_t a) {
  if (!ipcManager_) return E_FAIL;
  ipcManager_->Notify(a);
  return S_OK;
}

HRESULT XFrameportEx::ForwardNotifyEx(int32_t a, int32_t b, int32_t c) {
  if (!ipcManager_) return E_FAIL;
  ipcManager_->NotifyEx(a, b, c);
  return S_OK;
}

int32_t XFrameportEx::ForwardQuery(int32_t a) { return ipcManager_ ? ipcManager_->Query(a) : 0; }

HRESULT XFrameportEx::ForwardCallEx(int32_t a) { return ipcManager_ ? ipcManager_->CallEx(a) : E_FAIL; }

HRESULT XFrameportEx::SetSecureLoginFlag(bool flag) {
  secureLoginFlag_ = flag;
  return S_OK;
}

bool XFrameportEx::GetSecureLoginFlag() { return secureLoginFlag_; }

HRESULT XFrameportEx::SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) {
  if (mgr == ipcManager_) return S_OK;
  if (ipcManager_) ipcManager_->Release();
  ipcManager_ = mgr;
  if (ipcManager_) ipcManager_->AddRef();
  return S_OK;
}

int32_t XFrameportEx::ForwardGet() { return ipcManager_ ? ipcManager_->Get() : 0; }
