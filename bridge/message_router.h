// The wrappers of message routers and process messages.
#pragma once

#include "bridge/message_router_api.h"
#include "bridge/message_router_internal_api.h"
#include "bridge/wrapper_family.h"
#include "bridge/wrapper_not_built.h"
#include "include/cef_process_message.h"
#include "include/wrapper/cef_message_router.h"

class XJSMessageRouterBrowserSide : public XJSCefWrapper<CefMessageRouterBrowserSide, IJSApiCefMessageRouterBrowserSide> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefMessageRouterBrowserSide)
};

class XJSMessageRouterBrowserSideCallback : public XJSCefWrapper<CefMessageRouterBrowserSideCallback, IJSApiCefMessageRouterBrowserSideCallback> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefMessageRouterBrowserSideCallback)
};

class XJSMessageRouterRendererSide : public XJSCefWrapper<CefMessageRouterRendererSide, IJSApiCefMessageRouterRendererSide> {
 public:
  XJS_NOT_BUILT_METHODS(IJSApiCefMessageRouterRendererSide)
};

class XJSProcessMessage : public XJSCefWrapper<CefProcessMessage, IJSApiCefProcessMessage> {
 public:
  bool IsValid() override;
  bool IsReadOnly() override;
  HRESULT Copy(IJSApiCefProcessMessage** out) override;
  QString GetName() override;
  HRESULT GetArgumentList(IJSApiCefListValue** out) override;
};
