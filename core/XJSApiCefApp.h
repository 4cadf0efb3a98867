// The host's application object as CEF's, one per ExecuteProcess or Initialize:
//   CefRefPtr<CefApp> app = wrapHostApp(hostApp);   // null for a null host app
//   CefExecuteProcess(args, app, nullptr) / CefInitialize(args, settings, app, nullptr);
// It forwards the command-line hook and the scheme registration, hands CEF a new browser-process
// handler adapter on every request, keeps the first render-process handler adapter it makes, and
// never gives CEF a resource-bundle handler. It adds no switch and no scheme of its own.
#pragma once

#include <mutex>

#include "bridge/adapter_family.h"
#include "core/XJSApiCefRenderProcessHandler.h"
#include "core/interfaces/jsapi_app.h"
#include "include/cef_app.h"
#include "include/cef_render_process_handler.h"
#include "include/cef_scheme.h"

// CEF's scheme registrar for the duration of one OnRegisterCustomSchemes call of the host.
class XJSCefSchemeRegistrar : public IJSApiCefSchemeRegistrar {
 public:
  explicit XJSCefSchemeRegistrar(CefRawPtr<CefSchemeRegistrar> registrar) : registrar_(registrar) {}
  ~XJSCefSchemeRegistrar() override = default;
  XJSCefSchemeRegistrar(const XJSCefSchemeRegistrar&) = delete;
  XJSCefSchemeRegistrar& operator=(const XJSCefSchemeRegistrar&) = delete;

  // CEF's answer; options are CEF's scheme option bits, passed unchanged.
  bool AddCustomScheme(const QString& schemeName, int options) override;

 private:
  // Borrowed; valid while the host's call runs.
  CefRawPtr<CefSchemeRegistrar> registrar_;
};

class XJSApiCefApp : public XJSCefAdapter<CefApp, IJSApiCefApp> {
 public:
  // Makes the render-process handler adapter around the host's handler.
  using RenderHandlerMaker = CefRefPtr<CefRenderProcessHandler> (*)(IJSApiCefRenderProcessHandler*);

  explicit XJSApiCefApp(IJSApiCefApp* app, RenderHandlerMaker makeRenderHandler = &wrapHostRenderProcessHandler);

  void OnBeforeCommandLineProcessing(const CefString& process_type, CefRefPtr<CefCommandLine> command_line) override;
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar> registrar) override;
  // Whatever the host answers is released: CEF gets none.
  CefRefPtr<CefResourceBundleHandler> GetResourceBundleHandler() override;
  // The host is asked every time; each answer gets an adapter of its own.
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override;
  // The first adapter made is kept and handed out from then on; until the host answers a handler
  // it is asked again on every request.
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override;

 private:
  const RenderHandlerMaker makeRenderHandler_;
  std::mutex renderHandlerMutex_;
  // Guarded by renderHandlerMutex_; null until first made.
  CefRefPtr<CefRenderProcessHandler> renderHandler_;
};

CefRefPtr<CefApp> wrapHostApp(IJSApiCefApp* app);
