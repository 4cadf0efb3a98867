// The service methods whose subsystems are not built yet: each answers its not-ready value.
#include "core/XFrameport.h"
#include "core/service_gate.h"
#include "include/internal/cef_string_types.h"

HRESULT XFrameport::CreateAccountRenderHandler(IJSApiCefAccountHandler**) { XFRAMEPORT_PENDING(); }
HRESULT XFrameport::CreateMessageRouterBrowserSide(const JSApiCefMessageRouterConfig*,
                                                   IJSApiCefMessageRouterBrowserSide**) {
  XFRAMEPORT_PENDING();
}
HRESULT XFrameport::CreateMessageRouterRendererSide(const JSApiCefMessageRouterConfig*,
                                                    IJSApiCefMessageRouterRendererSide**) {
  XFRAMEPORT_PENDING();
}
