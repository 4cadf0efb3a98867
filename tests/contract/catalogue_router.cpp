// Catalogue of bridge/message_router_api.h.
#include "interface_catalogue.h"

#include "bridge/message_router_api.h"
#include "bridge/message_router_internal_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefMessageRouterBrowserSide, "529B0FEC-B073-4C73-B3CC-743FB04BD3A3",
    SLOT(IJSApiCefMessageRouterBrowserSide, AddHandler, bool(IJSApiCefMessageRouterBrowserSideHandler*, bool)),
    SLOT(IJSApiCefMessageRouterBrowserSide, RemoveHandler, bool(IJSApiCefMessageRouterBrowserSideHandler*)),
    SLOT(IJSApiCefMessageRouterBrowserSide, CancelPending, HRESULT(IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)),
    SLOT(IJSApiCefMessageRouterBrowserSide, GetPendingCount, int32_t(IJSApiCefBrowser*, IJSApiCefMessageRouterBrowserSideHandler*)),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnBeforeClose, HRESULT(IJSApiCefBrowser*)),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnRenderProcessTerminated, HRESULT(IJSApiCefBrowser*)),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnBeforeBrowse, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*)),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnProcessMessageReceived, bool(IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))),

  INTERNAL_INTERFACE(IXJSCefMessageRouterBrowserSide, CefMessageRouterBrowserSide, "3B22FE1E-2ABF-47DB-BB35-8E53FD0D3F5F"),

  INTERFACE_WITH_IID(IJSApiCefMessageRouterRendererSide, "BB86AB1B-86E7-4B2F-B7ED-0B2A2886B5F4",
    SLOT(IJSApiCefMessageRouterRendererSide, GetContextCount, int32_t(IJSApiCefBrowser*, IJSApiCefV8Context*)),
    SLOT(IJSApiCefMessageRouterRendererSide, OnContextCreated, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)),
    SLOT(IJSApiCefMessageRouterRendererSide, OnContextReleased, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context*)),
    SLOT(IJSApiCefMessageRouterRendererSide, OnProcessMessageReceived, bool(IJSApiCefBrowser*, IJSApiCefFrame*, int32_t, IJSApiCefProcessMessage*))),

  INTERNAL_INTERFACE(IXJSCefMessageRouterRendererSide, CefMessageRouterRendererSide, "3A994786-C3C7-4CDC-8E21-474C1B4481B1"),

  INTERFACE_WITH_IID(IJSApiCefMessageRouterBrowserSideCallback, "4ACA3522-9743-47B0-B6B6-8890F4F68381",
    SLOT(IJSApiCefMessageRouterBrowserSideCallback, Success, HRESULT(const QString&)),
    SLOT(IJSApiCefMessageRouterBrowserSideCallback, Failure, HRESULT(int32_t, const QString&))),
  INTERNAL_INTERFACE(IXJSCefMessageRouterBrowserSideCallback, CefMessageRouterBrowserSideCallback, "A2794A38-64FF-4190-A919-B2F537662F20"),

  INTERFACE_WITHOUT_IID(IJSApiCefMessageRouterBrowserSideHandler,
    SLOT(IJSApiCefMessageRouterBrowserSideHandler, OnQuery, bool(IJSApiCefBrowser*, IJSApiCefFrame*, int64_t, const QString&, bool, IJSApiCefMessageRouterBrowserSideCallback*)),
    SLOT(IJSApiCefMessageRouterBrowserSideHandler, OnQueryCanceled, HRESULT(IJSApiCefBrowser*, IJSApiCefFrame*, int64_t))),

  INTERFACE_WITH_IID(IJSApiCefProcessMessage, "89BBD3D6-EC30-4EAB-82B3-0104B71CCD3C",
    SLOT(IJSApiCefProcessMessage, IsValid, bool()),
    SLOT(IJSApiCefProcessMessage, IsReadOnly, bool()),
    SLOT(IJSApiCefProcessMessage, Copy, HRESULT(IJSApiCefProcessMessage**)),
    SLOT(IJSApiCefProcessMessage, GetName, QString()),
    SLOT(IJSApiCefProcessMessage, GetArgumentList, HRESULT(IJSApiCefListValue**))),

  INTERNAL_INTERFACE(IXJSCefProcessMessage, CefProcessMessage, "E0BF2C7B-0F6B-4659-8FC3-E9246680F57A"));

