// The host's render-process handler as CEF's, one per render process (the application adapter keeps
// it):
//   CefRefPtr<CefRenderProcessHandler> handler = wrapHostRenderProcessHandler(hostHandler);
// null for a null host handler. Every event reaches the host with wrappers made for the call. Of its
// own it keeps the service's browser registry of the render process, tells the IPC manager when a
// browser's last registration goes, keeps the first load handler the host gives, keeps the record of
// restricted frames (XJSRestrictedFrames) from the browser side's "CefProcessMessage_BrowserBlock"
// and the documents that follow, and installs the library's JavaScript globals into every new V8
// context once the host has seen it.
#pragma once

#include "bridge/adapter_family.h"
#include "core/XJSRestrictedFrames.h"
#include "core/interfaces/jsapi_app.h"
#include "include/cef_load_handler.h"
#include "include/cef_render_process_handler.h"

// Installs globals of the library into a new V8 context. Stateless.
using XJSContextGlobalsInstaller = void (*)(CefRefPtr<CefV8Context> context);
// The same for functions that a restricted frame must not use: they judge the context's frame by the
// record.
using XJSGuardedGlobalsInstaller = void (*)(CefRefPtr<CefV8Context> context, CefRefPtr<CefFrame> frame,
                                            CefRefPtr<XJSRestrictedFrames> restricted);

// The installers run after the host's OnContextCreated, in this order.
struct XJSContextGlobals {
  // "processId", "map2ArrayBuffer" and "commitArrayBuffer".
  XJSGuardedGlobalsInstaller arrayBufferFunctions;
  // "cefPagePerf".
  XJSContextGlobalsInstaller pageTimingFunction;

  // The library's own installers.
  static XJSContextGlobals library();
};

class XJSApiCefRenderProcessHandler
    : public XJSCefAdapter<CefRenderProcessHandler, IJSApiCefRenderProcessHandler> {
 public:
  // restricted: the record the adapter keeps and its globals ask (the render process's by default).
  explicit XJSApiCefRenderProcessHandler(IJSApiCefRenderProcessHandler* host,
                                         XJSContextGlobals globals = XJSContextGlobals::library(),
                                         CefRefPtr<XJSRestrictedFrames> restricted = renderRestrictedFrames());

  void OnWebKitInitialized() override;
  // Registered before the host hears of the browser.
  void OnBrowserCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDictionaryValue> extra_info) override;
  // The IPC manager and the host hear of it only when the browser's last registration goes; then its
  // restricted frames are forgotten.
  void OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) override;
  // The first handler the host answers is kept and handed out from then on, without asking again.
  CefRefPtr<CefLoadHandler> GetLoadHandler() override;
  // The frame's new document enters the record of restricted frames first (so that the host may ask
  // about it), then the host, then the library's globals, whatever the host answered.
  void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  void OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context, CefRefPtr<CefV8Exception> exception,
                           CefRefPtr<CefV8StackTrace> stackTrace) override;
  void OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                            CefRefPtr<CefDOMNode> node) override;
  // A "CefProcessMessage_BrowserBlock" marks the frame's next document as restricted; every message,
  // that one too, goes on to the host. The host's handled flag, which starts false.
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
  const CefRefPtr<XJSRestrictedFrames> restricted_;
  // Owned by the render main thread, where CEF calls every method; null until the host answers one.
  CefRefPtr<CefLoadHandler> loadHandler_;
};

CefRefPtr<CefRenderProcessHandler> wrapHostRenderProcessHandler(IJSApiCefRenderProcessHandler* handler);
