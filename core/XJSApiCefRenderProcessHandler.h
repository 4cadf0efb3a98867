// The host's render-process handler as CEF's, one per render process (the application adapter keeps
// it):
//   CefRefPtr<CefRenderProcessHandler> handler = wrapHostRenderProcessHandler(hostHandler);
// null for a null host handler. Every event reaches the host with wrappers made for the call. Of its
// own it keeps the service's browser registry of the render process, tells the IPC manager when a
// browser's last registration goes, keeps the first load handler the host gives, and installs the
// library's JavaScript globals into every new V8 context once the host has seen it.
#pragma once

#include "bridge/adapter_family.h"
#include "core/interfaces/jsapi_app.h"
#include "include/cef_load_handler.h"
#include "include/cef_render_process_handler.h"

// Installs globals of the library into a new V8 context. Stateless.
using XJSContextGlobalsInstaller = void (*)(CefRefPtr<CefV8Context> context);

// The installers run after the host's OnContextCreated, in this order.
struct XJSContextGlobals {
  // "processId", "map2ArrayBuffer" and "commitArrayBuffer".
  XJSContextGlobalsInstaller arrayBufferFunctions;
  // "cefPagePerf".
  XJSContextGlobalsInstaller pageTimingFunction;

  // The library's own installers.
  static XJSContextGlobals library();
};

class XJSApiCefRenderProcessHandler
    : public XJSCefAdapter<CefRenderProcessHandler, IJSApiCefRenderProcessHandler> {
 public:
  explicit XJSApiCefRenderProcessHandler(IJSApiCefRenderProcessHandler* host,
                                         XJSContextGlobals globals = XJSContextGlobals::library());

  void OnWebKitInitialized() override;
  // Registered before the host hears of the browser.
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDictionaryValue> extra_info) override;
  // The IPC manager and the host hear of it only when the browser's last registration goes.
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  // The first handler the host answers is kept and handed out from then on, without asking again.
  CefRefPtr<CefLoadHandler> GetLoadHandler() override;
  // The host first, then the library's globals, whatever the host answered.
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                           CefRefPtr<CefV8StackTrace> stackTrace) override;
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  // The host's handled flag, which starts false; the library handles no message of its own here.
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefProcessId source_process, CefRefPtr<CefProcessMessage> message) override;
  void OnCustomFrameNotify(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
  void OnCustomFrameEvent(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
  void OnCustomFrameMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            const CefString& message) override;

 protected:
  ~XJSApiCefRenderProcessHandler() override = default;

 private:
  const XJSContextGlobals globals_;
  // Owned by the render main thread, where CEF calls every method; null until the host answers one.
  CefRefPtr<CefLoadHandler> loadHandler_;
};

CefRefPtr<CefRenderProcessHandler> wrapHostRenderProcessHandler(IJSApiCefRenderProcessHandler* handler);
