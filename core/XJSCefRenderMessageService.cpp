#include "core/XJSCefRenderMessageService.h"

#include "bridge/browser_api.h"
#include "core/XFrameport.h"
#include "core/query_interface.h"

namespace {
// CEF's process identifier of the render process (PID_RENDERER).
constexpr int32_t kRendererProcess = 1;
}  // namespace

HRESULT STDMETHODCALLTYPE XJSCefRenderMessageService::QueryInterface(REFIID riid, void** ppv) {
  return queryInterfaceOf(static_cast<IJSApiRenderMessageService*>(this), riid, ppv);
}

HRESULT XJSCefRenderMessageService::SendProcessMessage(int browserId, int64_t frameId,
                                                       IJSApiCefProcessMessage* message) {
  // A reference for the call: the host may release the service on another thread meanwhile.
  const XJSComPtr<XJCXS_RefCountWarp<XFrameport>> service(referenceServiceInstance());
  if (!service) return E_FAIL;
  XJSComPtr<IJSApiCefBrowser> browser;
  service->GetBrowser(browserId, browser.put());
  if (!browser) return E_FAIL;
  XJSComPtr<IJSApiCefFrame> frame;
  browser->GetFrame(frameId, frame.put());
  if (!frame) return E_FAIL;
  return frame->SendProcessMessage(kRendererProcess, message);
}
