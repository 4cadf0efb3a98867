// The wrappers of message routers, their query callbacks and process messages, and the adapter that
// presents a host's query handler to CEF's browser-side router.
#pragma once

#include <atomic>
#include <memory>
#include <unordered_map>

#include "bridge/message_router_api.h"
#include "bridge/message_router_internal_api.h"
#include "bridge/wrapper_family.h"
#include "include/cef_process_message.h"
#include "include/wrapper/cef_message_router.h"

// A host's query handler as CEF's router sees it. It holds the host handler without a reference: the
// browser-side router wrapper owns it and the host keeps its handler alive while it is added. A query
// from a frame that the URL block policy restricts, or from a host-less frame (about:blank, data:, ...)
// of such a page, which that page can script, never reaches the host: CEF then answers the page as
// for a query no handler takes.
class XJSCefMessageRouterBrowserSideHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  explicit XJSCefMessageRouterBrowserSideHandler(IJSApiCefMessageRouterBrowserSideHandler* host) : host_(host) {}
  XJSCefMessageRouterBrowserSideHandler(const XJSCefMessageRouterBrowserSideHandler&) = delete;
  XJSCefMessageRouterBrowserSideHandler& operator=(const XJSCefMessageRouterBrowserSideHandler&) = delete;

  bool OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id, const CefString& request,
               bool persistent, CefRefPtr<Callback> callback) override;
  void OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int64 query_id) override;

  // From now on the host is not called: its handler may be gone once the router wrapper is.
  void Detach() { host_.store(nullptr); }

 private:
  // Read on TID_UI, cleared by the wrapper's last Release on any thread.
  std::atomic<IJSApiCefMessageRouterBrowserSideHandler*> host_;
};

// The browser-side router, with one adapter per host handler. Its methods belong on TID_UI, as CEF's
// router's do; the adapter map is not locked. When the wrapper goes, every adapter it holds is removed
// from the router on TID_UI (posted there when the last Release comes elsewhere), since CEF's pending
// query callbacks keep the router alive: the pages of its pending queries hear they were cancelled.
class XJSMessageRouterBrowserSide
    : public XJSCefWrapper<CefMessageRouterBrowserSide, IJSApiCefMessageRouterBrowserSide> {
 public:
  // A null handler is refused without asking CEF. The same handler added again uses its adapter, so
  // CEF answers false.
  bool AddHandler(IJSApiCefMessageRouterBrowserSideHandler* handler, bool first) override;
  // The adapter goes once CEF has let go of it: not when CEF refused the call off TID_UI, which
  // leaves it registered.
  bool RemoveHandler(IJSApiCefMessageRouterBrowserSideHandler* handler) override;
  // A handler that was never added has no query to cancel or count: CEF is not asked.
  HRESULT CancelPending(IJSApiCefBrowser* browser, IJSApiCefMessageRouterBrowserSideHandler* handler) override;
  int32_t GetPendingCount(IJSApiCefBrowser* browser, IJSApiCefMessageRouterBrowserSideHandler* handler) override;
  HRESULT OnBeforeClose(IJSApiCefBrowser* browser) override;
  HRESULT OnRenderProcessTerminated(IJSApiCefBrowser* browser) override;
  HRESULT OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) override;
  bool OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int32_t sourceProcess,
                                IJSApiCefProcessMessage* message) override;

  // Run by the last Release: takes the adapters out of the router.
  void OnLastReference();

 private:
  using Adapter = XJSCefMessageRouterBrowserSideHandler;
  // The adapter of a host handler; null when it has none.
  Adapter* FindHandler(IJSApiCefMessageRouterBrowserSideHandler* handler) const;

  std::unordered_map<IJSApiCefMessageRouterBrowserSideHandler*, std::unique_ptr<Adapter>> handlers_;
};

// The answer to one query. CEF's callback is released with the wrapper, when the host lets go of it.
class XJSMessageRouterBrowserSideCallback
    : public XJSCefWrapper<CefMessageRouterBrowserSideCallback, IJSApiCefMessageRouterBrowserSideCallback> {
 public:
  HRESULT Success(const QString& response) override;
  HRESULT Failure(int32_t errorCode, const QString& errorMessage) override;
};

class XJSMessageRouterRendererSide
    : public XJSCefWrapper<CefMessageRouterRendererSide, IJSApiCefMessageRouterRendererSide> {
 public:
  int32_t GetContextCount(IJSApiCefBrowser* browser, IJSApiCefV8Context* context) override;
  HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override;
  HRESULT OnContextReleased(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override;
  bool OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int32_t sourceProcess,
                                IJSApiCefProcessMessage* message) override;
};

class XJSProcessMessage : public XJSCefWrapper<CefProcessMessage, IJSApiCefProcessMessage> {
 public:
  bool IsValid() override;
  bool IsReadOnly() override;
  HRESULT Copy(IJSApiCefProcessMessage** out) override;
  QString GetName() override;
  HRESULT GetArgumentList(IJSApiCefListValue** out) override;
};
