// The service's companion: holds the IPC manager of the host's sibling module, forwards a handful of
// host calls to it unchanged, and keeps the secure-login flag.
//
// The host may replace or clear the manager on its thread while another (the render main thread
// telling it of a destroyed browser) uses it: the held pointer is read and written only under the
// companion's lock, and a user on another thread calls the manager through a reference of its own
// taken under that lock (ReferenceIpcBrowserServiceMgr), so a replacement never frees the one in use.
// The forwards run on the host's thread, which is also the one that replaces the manager, and borrow
// it for the call.
#pragma once

#include <atomic>

#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_service.h"
#include "include/base/cef_lock.h"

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
  // The manager held before is released after the lock is left, so that its last Release may call
  // back into the companion.
  HRESULT SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) override;

  // IJSApiBrowserSideCefService
  int32_t ForwardGet() override;

  // The held manager with a reference of the caller's own, taken under the lock; empty when none is
  // held.
  XJSComPtr<IJSApiIpcBrowserServiceMgr> ReferenceIpcBrowserServiceMgr() const;
  // The held manager, borrowed: valid while the thread that may replace it does not (the host's own
  // calls, tests).
  IJSApiIpcBrowserServiceMgr* GetIpcBrowserServiceMgr() const;

 protected:
  virtual ~XFrameportEx();

 private:
  mutable base::Lock lock_;
  IJSApiIpcBrowserServiceMgr* ipcManager_ = nullptr;  // guarded by lock_; one reference while set
  std::atomic<bool> secureLoginFlag_{false};
};
