// Catalogue of bridge/message_router_api.h.
#include "interface_catalogue.h"

#include "bridge/message_router_api.h"
#include "bridge/message_router_internal_api.h"

REGISTER_CATALOGUE(
  INTERFACE_WITH_IID(IJSApiCefMessageRouterBrowserSide, "529B0FEC-B073-4C73-B3CC-743FB04BD3A3",
    SLOT(IJSApiCefMessageRouterBrowserSide, AddHandler),
    SLOT(IJSApiCefMessageRouterBrowserSide, RemoveHandler),
    SLOT(IJSApiCefMessageRouterBrowserSide, CancelPending),
    SLOT(IJSApiCefMessageRouterBrowserSide, GetPendingCount),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnBeforeClose),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnRenderProcessTerminated),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnBeforeBrowse),
    SLOT(IJSApiCefMessageRouterBrowserSide, OnProcessMessageReceived)),

  INTERNAL_INTERFACE(IXJSCefMessageRouterBrowserSide, CefMessageRouterBrowserSide, "3B22FE1E-2ABF-47DB-BB35-8E53FD0D3F5F"),

  INTERFACE_WITH_IID(IJSApiCefMessageRouterRendererSide, "BB86AB1B-86E7-4B2F-B7ED-0B2A2886B5F4",
    SLOT(IJSApiCefMessageRouterRendererSide, GetContextCount),
    SLOT(IJSApiCefMessageRouterRendererSide, OnContextCreated),
    SLOT(IJSApiCefMessageRouterRendererSide, OnContextReleased),
    SLOT(IJSApiCefMessageRouterRendererSide, OnProcessMessageReceived)),

  INTERNAL_INTERFACE(IXJSCefMessageRouterRendererSide, CefMessageRouterRendererSide, "3A994786-C3C7-4CDC-8E21-474C1B4481B1"),

  INTERFACE_WITH_IID(IJSApiCefMessageRouterBrowserSideCallback, "4ACA3522-9743-47B0-B6B6-8890F4F68381",
    SLOT(IJSApiCefMessageRouterBrowserSideCallback, Success),
    SLOT(IJSApiCefMessageRouterBrowserSideCallback, Failure)),
  INTERNAL_INTERFACE(IXJSCefMessageRouterBrowserSideCallback, CefMessageRouterBrowserSideCallback, "A2794A38-64FF-4190-A919-B2F537662F20"),

  INTERFACE_WITHOUT_IID(IJSApiCefMessageRouterBrowserSideHandler,
    SLOT(IJSApiCefMessageRouterBrowserSideHandler, OnQuery),
    SLOT(IJSApiCefMessageRouterBrowserSideHandler, OnQueryCanceled)),

  INTERFACE_WITH_IID(IJSApiCefProcessMessage, "89BBD3D6-EC30-4EAB-82B3-0104B71CCD3C",
    SLOT(IJSApiCefProcessMessage, IsValid),
    SLOT(IJSApiCefProcessMessage, IsReadOnly),
    SLOT(IJSApiCefProcessMessage, Copy),
    SLOT(IJSApiCefProcessMessage, GetName),
    SLOT(IJSApiCefProcessMessage, GetArgumentList)),

  INTERNAL_INTERFACE(IXJSCefProcessMessage, CefProcessMessage, "E0BF2C7B-0F6B-4659-8FC3-E9246680F57A"));

