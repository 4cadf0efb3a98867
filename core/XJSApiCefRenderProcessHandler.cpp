#include "core/XJSApiCefRenderProcessHandler.h"

#include "bridge/browser_api.h"
#include "bridge/dom_menu_api.h"
#include "bridge/message_router_api.h"
#include "bridge/v8_api.h"
#include "bridge/values_api.h"
#include "bridge/wrapper_factories.h"
#include "core/PhotoCefV8Handle.h"
#include "core/XFrameport.h"
#include "core/XFrameportEx.h"
#include "core/XJSLoadHandler.h"
#include "core/cef_string_convert.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "reports/page_timing_v8.h"

namespace {

// The service with a reference held for the call; null while there is none.
XJSComPtr<XJCXS_RefCountWarp<XFrameport>> service() { return XJSComPtr<XJCXS_RefCountWarp<XFrameport>>(referenceServiceInstance()); }

// The service's IPC manager with a reference taken under the companion's lock, so that the host
// replacing it meanwhile cannot free it under the call. The companion the service holds is always an
// XFrameportEx.
XJSComPtr<IJSApiIpcBrowserServiceMgr> ipcManagerOf(XFrameport& service) {
  IJSApiCefServiceEx* companion = service.GetServiceEx();
  return companion ? static_cast<XFrameportEx*>(companion)->ReferenceIpcBrowserServiceMgr()
                   : XJSComPtr<IJSApiIpcBrowserServiceMgr>();
}

}  // namespace

XJSContextGlobals XJSContextGlobals::library() { return {&installPhotoV8Functions, &installPerfV8Function}; }

XJSApiCefRenderProcessHandler::XJSApiCefRenderProcessHandler(IJSApiCefRenderProcessHandler* host,
                                                             XJSContextGlobals globals,
                                                             CefRefPtr<XJSRestrictedFrames> restricted)
    : XJSCefAdapter(host), globals_(globals), restricted_(restricted ? restricted : renderRestrictedFrames()) {}

void XJSApiCefRenderProcessHandler::OnWebKitInitialized() {
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnWebKitInitialized);
}

void XJSApiCefRenderProcessHandler::OnBrowserCreated(CefRefPtr<CefBrowser> browser,
                                                     CefRefPtr<CefDictionaryValue> extra_info) {
  if (auto held = service()) held->GetBrowserManager()->Add(browser);
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnBrowserCreated, browser, extra_info);
}

void XJSApiCefRenderProcessHandler::OnBrowserDestroyed(CefRefPtr<CefBrowser> browser) {
  if (!browser) return;
  // Without a service nothing was registered, so nothing goes but the browser's restricted frames.
  auto held = service();
  const bool removed = held && held->GetBrowserManager()->Remove(browser);
  if (!held || removed) restricted_->RemoveBrowser(browser->GetIdentifier());
  if (!removed) return;
  if (auto manager = ipcManagerOf(*held.get())) manager->OnBrowserDestroyed(browser->GetIdentifier());
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnBrowserDestroyed, browser);
}

CefRefPtr<CefLoadHandler> XJSApiCefRenderProcessHandler::GetLoadHandler() {
  if (loadHandler_) return loadHandler_;
  XJSComPtr<IJSApiCefLoadHandler> handler;
  host()->GetLoadHandler(handler.put());
  loadHandler_ = wrapHostLoadHandler(handler.get());
  return loadHandler_;
}

void XJSApiCefRenderProcessHandler::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                     CefRefPtr<CefV8Context> context) {
  restricted_->OnDocumentCreated(frame);
  // The call's wrappers are released before the library's globals go in.
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnContextCreated, browser, frame, context);
  globals_.arrayBufferFunctions(context, frame, restricted_);
  globals_.pageTimingFunction(context);
}

void XJSApiCefRenderProcessHandler::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                      CefRefPtr<CefV8Context> context) {
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnContextReleased, browser, frame, context);
}

void XJSApiCefRenderProcessHandler::OnUncaughtException(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                        CefRefPtr<CefV8Context> context,
                                                        CefRefPtr<CefV8Exception> exception,
                                                        CefRefPtr<CefV8StackTrace> stackTrace) {
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnUncaughtException, browser, frame, context, exception,
                stackTrace);
}

void XJSApiCefRenderProcessHandler::OnFocusedNodeChanged(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                         CefRefPtr<CefDOMNode> node) {
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnFocusedNodeChanged, browser, frame, node);
}

bool XJSApiCefRenderProcessHandler::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                             CefProcessId source_process,
                                                             CefRefPtr<CefProcessMessage> message) {
  if (source_process == PID_BROWSER) restricted_->OnProcessMessage(browser, message);
  return askHost(host(), &IJSApiCefRenderProcessHandler::OnProcessMessageReceived, browser, frame, source_process,
                 message);
}

void XJSApiCefRenderProcessHandler::OnCustomFrameNotify(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnCustomFrameNotify, browser, frame);
}

void XJSApiCefRenderProcessHandler::OnCustomFrameEvent(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) {
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnCustomFrameEvent, browser, frame);
}

void XJSApiCefRenderProcessHandler::OnCustomFrameMessage(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                         const CefString& message) {
  forwardToHost(host(), &IJSApiCefRenderProcessHandler::OnCustomFrameMessage, browser, frame, message);
}

CefRefPtr<CefRenderProcessHandler> wrapHostRenderProcessHandler(IJSApiCefRenderProcessHandler* handler) {
  return wrapHostWith<XJSApiCefRenderProcessHandler>(handler);
}
