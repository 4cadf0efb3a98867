#include "core/XFrameport.h"

#include <excpt.h>

#include <QDateTime>

#include "bridge/lock.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameportEx.h"
#include "core/XJSApiCefApp.h"
#include "core/XJSCefRenderMessageService.h"
#include "core/cef_library_loader.h"
#include "core/query_interface.h"
#include "core/record_converters.h"
#include "core/service_gate.h"
#include "include/cef_app.h"
#include "include/cef_v8.h"
#include "urlblock/XJSCefUrlBlockManager.h"

#include <atomic>
#include <mutex>

namespace {
// Set by creation and cleared by the destructor, both under serviceInstanceMutex(); read without the
// lock by the accessors.
std::atomic<XJCXS_RefCountWarp<XFrameport>*> g_service{nullptr};

// CEF's sub-process entry answers this in the browser process, where it runs nothing.
constexpr int kBrowserProcessExitCode = -1;

int64_t msSinceEpoch() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

XJSCefUrlBlockManager* processUrlBlockManager() {
  static XJSCefUrlBlockManager* const manager = new XJSCefUrlBlockManager;
  return manager;
}

XJCXS_RefCountWarp<XFrameport>* serviceInstance() { return g_service.load(std::memory_order_acquire); }

XJCXS_RefCountWarp<XFrameport>* referenceServiceInstance() {
  std::lock_guard<std::recursive_mutex> lock(xframeport_detail::serviceInstanceMutex());
  XJCXS_RefCountWarp<XFrameport>* service = serviceInstance();
  // While the pointer is set the object is whole: its last Release clears the pointer under this lock
  // before destroying it. A count of 0 means that Release is waiting for the lock.
  return service && service->TryAddRef() ? service : nullptr;
}

std::recursive_mutex& xframeport_detail::serviceInstanceMutex() {
  static std::recursive_mutex* const mutex = new std::recursive_mutex;  // used up to the process's end
  return *mutex;
}

void xframeport_detail::setServiceInstance(XJCXS_RefCountWarp<XFrameport>* service) {
  std::lock_guard<std::recursive_mutex> lock(serviceInstanceMutex());
  g_service.store(service, std::memory_order_release);
}

XFrameport::XFrameport() {
  registry_ = new XJSBroserManager;
  urlBlockManager_ = processUrlBlockManager();
  renderMessageService_.reset(new XJCXS_RefCountWarp<XJSCefRenderMessageService>);
  auto* companion = new XJCXS_RefCountWarp<XFrameportEx>;
  companion_.reset(companion);
  companionObject_ = companion;
}

void XFrameport::OnLastReference() {
  std::lock_guard<std::recursive_mutex> lock(xframeport_detail::serviceInstanceMutex());
  // A creation that found this service's count at 0 has already put a new service in its place.
  if (static_cast<XFrameport*>(serviceInstance()) == this) xframeport_detail::setServiceInstance(nullptr);
}

XFrameport::~XFrameport() {
  companionObject_ = nullptr;
  renderMessageService_.reset();
  companion_.reset();
  registry_ = nullptr;
  // The URL block manager is the process's.
}

HRESULT STDMETHODCALLTYPE XFrameport::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiCefService*>(this), riid, ppv);
}

CefRefPtr<XJSBroserManager> XFrameport::GetBrowserManager() const { return registry_; }

IJSApiIpcBrowserServiceMgr* XFrameport::GetIpcBrowserServiceMgr() const {
  return companionObject_ ? companionObject_->GetIpcBrowserServiceMgr() : nullptr;
}

// 3, no check. Ready is set before CEF's sub-process entry runs: the render-side calls made while it runs
// need it. In the browser process the entry answers at once and has run nothing, so readiness is then
// what it was before, and Initialize still initialises CEF. A structured exception in CEF ends the
// process at once with exit code -1.
int XFrameport::ExecuteProcess(const JSApiCefMainArgs* mainArgs, IJSApiCefApp* app, void* windowsSandboxInfo) {
  int exitCode = kBrowserProcessExitCode;
  __try {
    exitCode = ExecuteCefProcess(mainArgs, app, windowsSandboxInfo);
  } __except (EXCEPTION_EXECUTE_HANDLER) {
    TerminateProcess(GetCurrentProcess(), UINT(-1));
  }
  return exitCode;
}

int XFrameport::ExecuteCefProcess(const JSApiCefMainArgs* mainArgs, IJSApiCefApp* app, void* windowsSandboxInfo) {
  CefMainArgs args;
  if (mainArgs) toCefMainArgs(*mainArgs, &args);
  CefRefPtr<CefApp> cefApp = wrapHostApp(app);
  const bool wasReady = ready_.exchange(true);
  const int exitCode = CefExecuteProcess(args, cefApp, windowsSandboxInfo);
  if (exitCode == kBrowserProcessExitCode) ready_ = wasReady;
  return exitCode;
}

// 4: true at once while ready (after the sub-process entry, or an earlier successful Initialize), without
// initialising CEF again or touching the times. Otherwise CEF's answer becomes the readiness; a
// structured exception in CEF leaves the service not ready.
bool XFrameport::Initialize(const JSApiCefMainArgs* mainArgs, const JSApiCefSettings* settings, IJSApiCefApp* app,
                            void* windowsSandboxInfo) {
  if (ready_) return true;
  bool ok = false;
  __try {
    ok = InitializeCef(mainArgs, settings, app, windowsSandboxInfo);
  } __except (EXCEPTION_EXECUTE_HANDLER) {
    ok = false;
  }
  ready_ = ok;
  return ok;
}

bool XFrameport::InitializeCef(const JSApiCefMainArgs* mainArgs, const JSApiCefSettings* settings,
                               IJSApiCefApp* app, void* windowsSandboxInfo) {
  // The runtime is bound here, before the settings are converted: a runtime that cannot be loaded
  // faults at this call.
  bindCefRuntime();
  CefSettings cefSettings;
  if (settings) toCefSettings(*settings, &cefSettings);
  CefMainArgs args;
  if (mainArgs) toCefMainArgs(*mainArgs, &args);
  msBeforeInit_ = msSinceEpoch();
  CefRefPtr<CefApp> cefApp = wrapHostApp(app);
  const bool ok = CefInitialize(args, cefSettings, cefApp, windowsSandboxInfo);
  msAfterInit_ = msSinceEpoch();
  return ok;
}

// 5: from here on every gated method answers as before readiness, since CEF is gone.
HRESULT XFrameport::Shutdown() {
  XFRAMEPORT_REQUIRE_READY();
  CefShutdown();
  ready_ = false;
  return S_OK;
}

// 6
HRESULT XFrameport::DoMessageLoopWork() {
  XFRAMEPORT_REQUIRE_READY();
  CefDoMessageLoopWork();
  return S_OK;
}

// 7: returns when the loop is quit.
HRESULT XFrameport::RunMessageLoop() {
  XFRAMEPORT_REQUIRE_READY();
  CefRunMessageLoop();
  return S_OK;
}

// 8
HRESULT XFrameport::QuitMessageLoop() {
  XFRAMEPORT_REQUIRE_READY();
  CefQuitMessageLoop();
  return S_OK;
}

// 9
HRESULT XFrameport::SetOSModalLoop(bool osModalLoop) {
  XFRAMEPORT_REQUIRE_READY();
  CefSetOSModalLoop(osModalLoop);
  return S_OK;
}

// 10
HRESULT XFrameport::EnableHighDPISupport() {
  XFRAMEPORT_REQUIRE_READY();
  CefEnableHighDPISupport();
  return S_OK;
}

// 25, no check: outside a V8 context CEF makes no promise, and then nothing is written.
HRESULT XFrameport::CreateV8Promise(IJSApiCefV8Value** out) { return wrapCefV8Value(CefV8Value::CreatePromise(), out); }

// 70, no check: a lock needs no CEF.
HRESULT XFrameport::CreateLock(IJSApiLock** out) { return createApiLock(out); }

// 73
HRESULT XFrameport::IsInitialized() { return IsServiceReady() ? S_OK : E_FAIL; }

// 74
HRESULT XFrameport::IsReady() { return IsServiceReady() ? S_OK : E_FAIL; }

// 75: not shown; the caller owns it.
HWND XFrameport::CreateHiddenWindow() {
  return CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1, 1,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// 76
HRESULT XFrameport::GetInitTimes(int64_t* before, int64_t* after) {
  *before = msBeforeInit_;
  *after = msAfterInit_;
  return S_OK;
}

// 82
HRESULT XFrameport::Reserved1(int32_t) { return S_OK; }

// 83
IJSApiRenderMessageService* XFrameport::GetRenderMessageService() { return renderMessageService_.get(); }

// 84
IJSApiCefServiceEx* XFrameport::GetServiceEx() { return companion_.get(); }

// 85: borrowed like the others; the reference QueryInterface adds is given back at once.
IJSApiBrowserSideCefService* XFrameport::GetBrowserSideService() {
  if (!companion_) return nullptr;
  IJSApiBrowserSideCefService* side = nullptr;
  if (FAILED(companion_->QueryInterface(IID_IJSApiBrowserSideCefService, reinterpret_cast<void**>(&side))) || !side)
    return nullptr;
  side->Release();
  return side;
}

// 86
HRESULT XFrameport::Reserved2() { return S_OK; }

// 87
bool XFrameport::GetStartupFlag() { return startupFlag_; }

// 88: whatever the manager answers (an invalid URL is ignored there).
HRESULT XFrameport::AddWebExtensionUrl(const QString& url) {
  urlBlockManager_->AddWebExtensionUrl(url);
  return S_OK;
}

// 89
HRESULT XFrameport::SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) {
  if (companion_) companion_->SetIpcBrowserServiceMgr(mgr);
  return S_OK;
}
