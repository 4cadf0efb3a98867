#include "core/frameport_entry.h"

#include <QDir>
#include <QLibrary>

#include "core/XFrameport.h"
#include "core/account_module.h"
#include "core/log_writer.h"
#include "xrt.h"

XCefPluginDir cefPluginDir;

QString XCefPluginDir::get() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dir_;
}

void XCefPluginDir::set(const QString& dir) {
  std::lock_guard<std::mutex> lock(mutex_);
  dir_ = dir;
}

namespace {
using CreateIpcBrowserServiceMgrFunction = HRESULT (*)(IJSApiCefService* service, IJSApiIpcBrowserServiceMgr** out);
}

HRESULT loadIpcBrowserServiceMgr(const wchar_t* modulePath, IJSApiCefService* service,
                                 IJSApiIpcBrowserServiceMgr** out) {
  // Qt refuses an empty name itself: it never hands out the process's own module for it.
  QLibrary library(modulePath ? QString::fromWCharArray(modulePath) : QString());
  if (!library.load()) {
    FRAMEPORT_LOG_WARNING(L"CreateBrowserIpcMgr", L"Load frameportipc module failed!");
    return E_FAIL;
  }
  // The QLibrary object goes away at the end; the module stays loaded for the rest of the process.
  const auto create =
      reinterpret_cast<CreateIpcBrowserServiceMgrFunction>(library.resolve("CreateIpcBrowserServiceMgr"));
  if (!create) {
    FRAMEPORT_LOG_WARNING(L"CreateBrowserIpcMgr",
                          L"Resolve CreateIpcBrowserServiceMgr function from frameportipc module failed!");
    return E_FAIL;
  }
  return create(service, out);
}

JSAPI_EXPORT void CreateJSApiCefService(uint32_t /*reserved*/, const wchar_t* ipcModulePath, bool startupFlag,
                                        bool preloadAccount, IJSApiCefService** out) {
  cefPluginDir.set(QDir::toNativeSeparators(xrt::pluginconfig::getPluginPath(QStringLiteral("cef"), QString())));
  if (startupFlag && preloadAccount) preloadAccountModule();
  // Nowhere to hand a service to: creating one would only leak it.
  if (!out) return;

  // Held until the new service is set (or given up), so that a repeated call racing with the last
  // Release of the existing service either gets a reference taken while it was alive or creates anew.
  std::lock_guard<std::recursive_mutex> lock(xframeport_detail::serviceInstanceMutex());
  if (XJCXS_RefCountWarp<XFrameport>* existing = referenceServiceInstance()) {
    *out = existing;
    return;
  }

  auto* service = new XJCXS_RefCountWarp<XFrameport>;
  xframeport_detail::setServiceInstance(service);
  service->SetStartupFlag(startupFlag);

  IJSApiIpcBrowserServiceMgr* mgr = nullptr;
  loadIpcBrowserServiceMgr(ipcModulePath, service, &mgr);  // only the manager counts
  if (!mgr) {
    service->Release();  // the destructor clears the process-wide pointer
    return;
  }
  mgr->SetStartupFlag(startupFlag);
  service->SetIpcBrowserServiceMgr(mgr);
  *out = service;
  mgr->Release();
}
