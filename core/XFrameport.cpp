#include "core/XFrameport.h"

#include "core/XFrameportEx.h"
#include "core/XJSCefRenderMessageService.h"
#include "core/query_interface.h"
#include "core/service_gate.h"
#include "urlblock/XJSCefUrlBlockManager.h"

#include <atomic>
#include <mutex>

namespace {
// Set by creation and cleared by the destructor, both under serviceInstanceMutex(); read without the
// lock by the accessors.
std::atomic<XJCXS_RefCountWarp<XFrameport>*> g_service{nullptr};

// The process's one URL block manager: every service uses it (a host that retries a failing creation
// makes no new one), and it lives until the process ends.
XJSCefUrlBlockManager* processUrlBlockManager() {
  static XJSCefUrlBlockManager* const manager = new XJSCefUrlBlockManager;
  return manager;
}
}  // namespace

XJCXS_RefCountWarp<XFrameport>* serviceInstance() { return g_service.load(std::memory_order_acquire); }

XJCXS_RefCountWarp<XFrameport>* referenceServiceInstance() {
  std::lock_guard<std::recursive_mutex> lock(xframeport_detail::serviceInstanceMutex());
  XJCXS_RefCountWarp<XFrameport>* service = serviceInstance();
  // While the pointer is set the object is alive (its destructor clears the pointer under this lock
  // first); a count of 0 means that destructor is on its way.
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
  m_registry = new XJSBroserManager;
  m_urlBlockManager = processUrlBlockManager();
  m_renderMessageService.reset(new XJCXS_RefCountWarp<XJSCefRenderMessageService>);
  auto* companion = new XJCXS_RefCountWarp<XFrameportEx>;
  m_companion.reset(companion);
  m_companionObject = companion;
}

XFrameport::~XFrameport() {
  {
    std::lock_guard<std::recursive_mutex> lock(xframeport_detail::serviceInstanceMutex());
    // A creation that found this service's count at 0 has already put a new service in its place.
    if (static_cast<XFrameport*>(serviceInstance()) == this) xframeport_detail::setServiceInstance(nullptr);
  }
  m_companionObject = nullptr;
  m_renderMessageService.reset();
  m_companion.reset();
  m_registry = nullptr;
  // The URL block manager is the process's.
}

HRESULT STDMETHODCALLTYPE XFrameport::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiCefService*>(this), riid, ppv);
}

CefRefPtr<XJSBroserManager> XFrameport::GetBrowserManager() const { return m_registry; }

IJSApiIpcBrowserServiceMgr* XFrameport::GetIpcBrowserServiceMgr() const {
  return m_companionObject ? m_companionObject->GetIpcBrowserServiceMgr() : nullptr;
}

// 25, no check: outside a V8 context CEF makes no promise, and nothing is written (the wrap rule for no
// object). The V8 stand-in has no promises yet, so no context can be inside one here.
HRESULT XFrameport::CreateV8Promise(IJSApiCefV8Value**) { return S_OK; }

// 73
HRESULT XFrameport::IsInitialized() { return m_ready ? S_OK : E_FAIL; }

// 74
HRESULT XFrameport::IsReady() { return m_ready ? S_OK : E_FAIL; }

// 75: not shown; the caller owns it.
HWND XFrameport::CreateHiddenWindow() {
  return CreateWindowExW(WS_EX_NOACTIVATE, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1, 1,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// 76
HRESULT XFrameport::GetInitTimes(int64_t* before, int64_t* after) {
  *before = m_msBeforeInit;
  *after = m_msAfterInit;
  return S_OK;
}

// 82
HRESULT XFrameport::Reserved1(int32_t) { return S_OK; }

// 83
IJSApiRenderMessageService* XFrameport::GetRenderMessageService() { return m_renderMessageService.get(); }

// 84
IJSApiCefServiceEx* XFrameport::GetServiceEx() { return m_companion.get(); }

// 85: borrowed like the others; the reference QueryInterface adds is given back at once.
IJSApiBrowserSideCefService* XFrameport::GetBrowserSideService() {
  if (!m_companion) return nullptr;
  IJSApiBrowserSideCefService* side = nullptr;
  if (FAILED(m_companion->QueryInterface(IID_IJSApiBrowserSideCefService, reinterpret_cast<void**>(&side))) || !side)
    return nullptr;
  side->Release();
  return side;
}

// 86
HRESULT XFrameport::Reserved2() { return S_OK; }

// 87
bool XFrameport::GetStartupFlag() { return m_startupFlag; }

// 88: whatever the manager answers (an invalid URL is ignored there).
HRESULT XFrameport::AddWebExtensionUrl(const QString& url) {
  m_urlBlockManager->AddWebExtensionUrl(url);
  return S_OK;
}

// 89
HRESULT XFrameport::SetIpcBrowserServiceMgr(IJSApiIpcBrowserServiceMgr* mgr) {
  if (m_companion) m_companion->SetIpcBrowserServiceMgr(mgr);
  return S_OK;
}
