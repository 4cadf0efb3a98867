// The service's factories of the page's channels to the host: the account bridge and the two halves
// of the message router.
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/XJSAccountRenderHandler.h"
#include "core/record_converters.h"
#include "core/service_gate.h"
#include "include/wrapper/cef_message_router.h"

// 40
HRESULT XFrameport::CreateAccountRenderHandler(IJSApiCefAccountHandler** out) {
  XFRAMEPORT_REQUIRE_READY();
  if (!out) return E_POINTER;
  *out = new XJCXS_RefCountWarp<XJSAccountRenderHandler>;  // secure login off, the count 1
  return S_OK;
}

// 52: CEF makes no router for an empty or repeated function name; then nothing is written.
HRESULT XFrameport::CreateMessageRouterBrowserSide(const JSApiCefMessageRouterConfig* config,
                                                   IJSApiCefMessageRouterBrowserSide** out) {
  XFRAMEPORT_REQUIRE_READY();
  if (!config) return E_POINTER;
  CefMessageRouterConfig cefConfig;
  toCefMessageRouterConfig(*config, &cefConfig);
  return wrapCefMessageRouterBrowserSide(CefMessageRouterBrowserSide::Create(cefConfig), out);
}

// 53: the same for the render side.
HRESULT XFrameport::CreateMessageRouterRendererSide(const JSApiCefMessageRouterConfig* config,
                                                    IJSApiCefMessageRouterRendererSide** out) {
  XFRAMEPORT_REQUIRE_READY();
  if (!config) return E_POINTER;
  CefMessageRouterConfig cefConfig;
  toCefMessageRouterConfig(*config, &cefConfig);
  return wrapCefMessageRouterRendererSide(CefMessageRouterRendererSide::Create(cefConfig), out);
}
