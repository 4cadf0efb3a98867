// The service's companion: holds the IPC manager of the host's sibling module, forwards a handful of
// host calls to it unchanged, and keeps the secure-login flag.
#pragma once

#include "core/interfaces/jsapi_service.h"

class XFrameportEx : public IJSApiCefServiceEx, public IJSApiBrowserSideCefService {
 public:
  XFrameportEx() = default;
  XFrameportEx(const XFrameportEx&) = delete;
  XFrameportEx& operator=(const XFrameportEx&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;

  // IJSApiCefServiceEx
  HRESULT ForwardCall(int32_t a) override;
  HRESULT ForwardNotify(int32_t a) override;
  HRESULT ForwardNotifyEx(int32_t a, int32_t b, int32_t c) override;
  int32_t ForwardQuery(int32_t a) override;
  HRESULT ForwardCallEx(int32_t a) override;
  HRESULT SetSecureLoginFlag(bool flag) override;
  bool GetSecureLoginFlag() override;
  HRESULT SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) override;

  // IJSApiBrowserSideCefService
  int32_t ForwardGet() override;

  // The held manager, borrowed; null when none is held.
  IJSApiIpcBrowserServiceMgr* GetIpcBrowserServiceMgr() const { return ipcManager_; }

 protected:
  virtual ~XFrameportEx();

 private:
  IJSApiIpcBrowserServiceMgr* ipcManager_ = nullptr;  // one reference while set
  bool secureLoginFlag_ = false;
};
