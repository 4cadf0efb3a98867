// The host-facing methods that are not built yet, per interface: each answers E_NOTIMPL (an HRESULT)
// or an empty value (false, 0, null, an empty string or record) through XJS_NOT_BUILT_METHODS
// (bridge/wrapper_family.h). A method leaves this list when its class defines it; a class whose
// list is empty no longer names it.
//   VAL(result type, name, (parameter types))   HR(name, (parameter types))
#pragma once


#define XJS_NOT_BUILT_IJSApiCefMessageRouterBrowserSide(VAL, HR) \
  VAL(bool, AddHandler, (IJSApiCefMessageRouterBrowserSideHandler*, bool)) \
  VAL(bool, RemoveHandler, (IJSApiCefMessageRouterBrowserSideHandler*)) \
  HR(CancelPending, (IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)) \
  VAL(int32_t, GetPendingCount, (IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)) \
  HR(OnBeforeClose, (IJSApiCefBrowser*)) \
  HR(OnRenderProcessTerminated, (IJSApiCefBrowser*)) \
  HR(OnBeforeBrowse, (IJSApiCefBrowser*, IJSApiCefFrame*)) \
  VAL(bool, OnProcessMessageReceived, (IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterBrowserSideCallback(VAL, HR) \
  HR(Success, (const QString&)) \
  HR(Failure, (int32_t, const QString&))

#define XJS_NOT_BUILT_IJSApiCefMessageRouterRendererSide(VAL, HR) \
  VAL(int32_t, GetContextCount, (IJSApiCefBrowser*, IJSApiCefV8Context*)) \
  HR(OnContextCreated, (IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)) \
  HR(OnContextReleased, (IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)) \
  VAL(bool, OnProcessMessageReceived, (IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))
