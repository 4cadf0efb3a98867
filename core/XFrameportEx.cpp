#include "core/XFrameportEx.h"

#include "core/query_interface.h"

XFrameportEx::~XFrameportEx() {
  if (m_ipcManager) m_ipcManager->Release();
}

HRESULT STDMETHODCALLTYPE XFrameportEx::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiCefServiceEx*>(this), static_cast<IJSApiBrowserSideCefService*>(this),
                          riid, ppv);
}

HRESULT XFrameportEx::ForwardCall(int32_t a) { return m_ipcManager ? m_ipcManager->Call(a) : E_FAIL; }

HRESULT XFrameportEx::ForwardNotify(int32_t a) {
  if (!m_ipcManager) return E_FAIL;
  m_ipcManager->Notify(a);
  return S_OK;
}

HRESULT XFrameportEx::ForwardNotifyEx(int32_t a, int32_t b, int32_t c) {
  if (!m_ipcManager) return E_FAIL;
  m_ipcManager->NotifyEx(a, b, c);
  return S_OK;
}

int32_t XFrameportEx::ForwardQuery(int32_t a) { return m_ipcManager ? m_ipcManager->Query(a) : 0; }

HRESULT XFrameportEx::ForwardCallEx(int32_t a) { return m_ipcManager ? m_ipcManager->CallEx(a) : E_FAIL; }

HRESULT XFrameportEx::SetSecureLoginFlag(bool flag) {
  m_secureLoginFlag = flag;
  return S_OK;
}

bool XFrameportEx::GetSecureLoginFlag() { return m_secureLoginFlag; }

HRESULT XFrameportEx::SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) {
  if (mgr == m_ipcManager) return S_OK;
  if (m_ipcManager) m_ipcManager->Release();
  m_ipcManager = mgr;
  if (m_ipcManager) m_ipcManager->AddRef();
  return S_OK;
}

int32_t XFrameportEx::ForwardGet() { return m_ipcManager ? m_ipcManager->Get() : 0; }
