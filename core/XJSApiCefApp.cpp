#include "core/XJSApiCefApp.h"

#include "core/cef_string_convert.h"
#include "bridge/dom_menu.h"
#include "bridge/wrapper_factories.h"
#include "core/XJSApiCefBrowserProcessHandler.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/cef_resource_bundle_handler.h"

bool XJSCefSchemeRegistrar::AddCustomScheme(const QString& schemeName, int options) {
  return registrar_->AddCustomScheme(toCefString(schemeName), options);
}

XJSApiCefApp::XJSApiCefApp(IJSApiCefApp* app, RenderHandlerMaker makeRenderHandler)
    : XJSCefAdapter(app), makeRenderHandler_(makeRenderHandler) {}

void XJSApiCefApp::OnBeforeCommandLineProcessing(const CefString& process_type,
                                                 CefRefPtr<CefCommandLine> command_line) {
  if (!host()) return;
  // A wrapper even around no command line: its methods then answer empty.
  forwardToHost(host(), &IJSApiCefApp::OnBeforeCommandLineProcessing, process_type, command_line);
}

void XJSApiCefApp::OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) {
  if (!host()) return;
  XJSCefSchemeRegistrar hostRegistrar(registrar);
  host()->OnRegisterCustomSchemes(&hostRegistrar);
}

CefRefPtr<CefResourceBundleHandler> XJSApiCefApp::GetResourceBundleHandler() {
  if (!host()) return nullptr;
  XJSComPtr<IUnknown> handler;
  host()->GetResourceBundleHandler(handler.put());
  return nullptr;
}

CefRefPtr<CefBrowserProcessHandler> XJSApiCefApp::GetBrowserProcessHandler() {
  if (!host()) return nullptr;
  XJSComPtr<IJSApiCefBrowserProcessHandler> handler;
  host()->GetBrowserProcessHandler(handler.put());
  return wrapHostBrowserProcessHandler(handler.get());
}

CefRefPtr<CefRenderProcessHandler> XJSApiCefApp::GetRenderProcessHandler() {
  if (!host()) return nullptr;
  std::lock_guard<std::mutex> lock(renderHandlerMutex_);
  if (renderHandler_) return renderHandler_;
  XJSComPtr<IJSApiCefRenderProcessHandler> handler;
  host()->GetRenderProcessHandler(handler.put());
  if (handler) renderHandler_ = makeRenderHandler_(handler.get());
  return renderHandler_;
}

CefRefPtr<CefApp> wrapHostApp(IJSApiCefApp* app) { return wrapHostWith<XJSApiCefApp>(app); }
