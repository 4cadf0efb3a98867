// The message router wrappers' methods, the query handler adapter and the process message wrapper.
#include "bridge/message_router.h"

#include <utility>
#include <vector>

#include "bridge/browser.h"
#include "bridge/host_call.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/cef_string_convert.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_task.h"
#include "include/cef_v8.h"
#include "urlblock/XJSCefUrlBlockManager.h"
#include "urlblock/browser_url.h"

namespace {

// The callback wrapper has no factory of the family: a query's adapter makes it, for the call.
HRESULT wrapQueryCallback(CefRefPtr<CefMessageRouterBrowserSideCallback> callback,
                          IJSApiCefMessageRouterBrowserSideCallback** out) {
  return wrapCefWith<XJSMessageRouterBrowserSideCallback>(std::move(callback), out);
}

// Whether the querying frame may reach the host: the URL block policy's rule for the page's privileged
// channels. Without a service there is no policy to ask, and only a URL the browser cannot read
// refuses.
bool mayQuery(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) {
  if (!frame) return false;
  // Only asked whether a service exists, never read through the bare pointer: the manager outlives it.
  if (!serviceInstance()) return readBrowserUrl(frame->GetURL()).valid;
  return !processUrlBlockManager()->IsFrameTreeRestricted(browserIdOf(browser), frame);
}

// Takes the adapters out of the router, then deletes them; on TID_UI, where the router is used.
void removeAdapters(CefRefPtr<CefMessageRouterBrowserSide> router,
                    std::vector<std::unique_ptr<XJSCefMessageRouterBrowserSideHandler>> adapters) {
  for (const auto& adapter : adapters) router->RemoveHandler(adapter.get());
}

// The same posted to TID_UI. A task that never runs (CEF shut down) deletes the adapters with itself:
// they are detached, and no one can reach the router any more to call them.
class XJSRemoveAdaptersTask : public CefTask {
 public:
  XJSRemoveAdaptersTask(CefRefPtr<CefMessageRouterBrowserSide> router,
                        std::vector<std::unique_ptr<XJSCefMessageRouterBrowserSideHandler>> adapters)
      : router_(std::move(router)), adapters_(std::move(adapters)) {}
  void Execute() override { removeAdapters(std::move(router_), std::move(adapters_)); }

 private:
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  std::vector<std::unique_ptr<XJSCefMessageRouterBrowserSideHandler>> adapters_;
  IMPLEMENT_REFCOUNTING(XJSRemoveAdaptersTask);
};

}  // namespace

bool XJSCefMessageRouterBrowserSideHandler::OnQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                    int64 query_id, const CefString& request, bool persistent,
                                                    CefRefPtr<Callback> callback) {
  IJSApiCefMessageRouterBrowserSideHandler* host = host_.load();
  if (!host) return false;
  XJSHostCall call;
  IJSApiCefBrowser* hostBrowser = call.wrap(browser);
  IJSApiCefFrame* hostFrame = call.wrap(frame);
  if (!mayQuery(hostBrowser, hostFrame)) return false;
  // The host may remove this adapter while it answers: nothing of it is used after the call.
  return call.invoke(host, &IJSApiCefMessageRouterBrowserSideHandler::OnQuery, hostBrowser, hostFrame, query_id,
                     request, persistent, call.arg(wrapQueryCallback, std::move(callback)));
}

void XJSCefMessageRouterBrowserSideHandler::OnQueryCanceled(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                            int64 query_id) {
  if (IJSApiCefMessageRouterBrowserSideHandler* host = host_.load())
    forwardToHost(host, &IJSApiCefMessageRouterBrowserSideHandler::OnQueryCanceled, browser, frame, query_id);
}

XJSCefMessageRouterBrowserSideHandler* XJSMessageRouterBrowserSide::FindHandler(
    IJSApiCefMessageRouterBrowserSideHandler* handler) const {
  const auto found = handlers_.find(handler);
  return found == handlers_.end() ? nullptr : found->second.get();
}

bool XJSMessageRouterBrowserSide::AddHandler(IJSApiCefMessageRouterBrowserSideHandler* handler, bool first) {
  if (!handler) return false;
  Adapter* adapter = FindHandler(handler);
  if (!adapter) adapter = (handlers_[handler] = std::make_unique<Adapter>(handler)).get();
  return cef()->AddHandler(adapter, first);
}

bool XJSMessageRouterBrowserSide::RemoveHandler(IJSApiCefMessageRouterBrowserSideHandler* handler) {
  Adapter* adapter = FindHandler(handler);
  if (!adapter) return false;
  const bool removed = cef()->RemoveHandler(adapter);
  // Off TID_UI CEF refuses and keeps the adapter: deleting it would leave the router a dangling handler.
  if (removed || CefCurrentlyOn(TID_UI)) handlers_.erase(handler);
  return removed;
}

HRESULT XJSMessageRouterBrowserSide::CancelPending(IJSApiCefBrowser* browser,
                                                   IJSApiCefMessageRouterBrowserSideHandler* handler) {
  Adapter* adapter = FindHandler(handler);
  if (handler && !adapter) return S_OK;
  cef()->CancelPending(unwrapCefBrowser(browser), adapter);
  return S_OK;
}

int32_t XJSMessageRouterBrowserSide::GetPendingCount(IJSApiCefBrowser* browser,
                                                     IJSApiCefMessageRouterBrowserSideHandler* handler) {
  Adapter* adapter = FindHandler(handler);
  if (handler && !adapter) return 0;
  return cef()->GetPendingCount(unwrapCefBrowser(browser), adapter);
}

HRESULT XJSMessageRouterBrowserSide::OnBeforeClose(IJSApiCefBrowser* browser) {
  cef()->OnBeforeClose(unwrapCefBrowser(browser));
  return S_OK;
}

HRESULT XJSMessageRouterBrowserSide::OnRenderProcessTerminated(IJSApiCefBrowser* browser) {
  cef()->OnRenderProcessTerminated(unwrapCefBrowser(browser));
  return S_OK;
}

HRESULT XJSMessageRouterBrowserSide::OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) {
  cef()->OnBeforeBrowse(unwrapCefBrowser(browser), unwrapCefFrame(frame));
  return S_OK;
}

bool XJSMessageRouterBrowserSide::OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                                           int32_t sourceProcess, IJSApiCefProcessMessage* message) {
  return cef()->OnProcessMessageReceived(unwrapCefBrowser(browser), unwrapCefFrame(frame),
                                         static_cast<CefProcessId>(sourceProcess), unwrapCefProcessMessage(message));
}

void XJSMessageRouterBrowserSide::OnLastReference() {
  if (handlers_.empty()) return;
  std::vector<std::unique_ptr<Adapter>> adapters;
  adapters.reserve(handlers_.size());
  for (auto& entry : handlers_) adapters.push_back(std::move(entry.second));
  handlers_.clear();
  if (CefCurrentlyOn(TID_UI)) {
    // The host is releasing the router where it uses it: its handlers hear of their cancelled queries.
    removeAdapters(GetCefObject(), std::move(adapters));
    return;
  }
  // Elsewhere the host cannot tell when the removal runs, and may free its handlers meanwhile.
  for (const auto& adapter : adapters) adapter->Detach();
  CefPostTask(TID_UI, new XJSRemoveAdaptersTask(GetCefObject(), std::move(adapters)));
}

HRESULT XJSMessageRouterBrowserSideCallback::Success(const QString& response) {
  cef()->Success(toCefString(response));
  return S_OK;
}

HRESULT XJSMessageRouterBrowserSideCallback::Failure(int32_t errorCode, const QString& errorMessage) {
  cef()->Failure(errorCode, toCefString(errorMessage));
  return S_OK;
}

int32_t XJSMessageRouterRendererSide::GetContextCount(IJSApiCefBrowser* browser, IJSApiCefV8Context* context) {
  return cef()->GetContextCount(unwrapCefBrowser(browser), unwrapCefV8Context(context));
}

HRESULT XJSMessageRouterRendererSide::OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                                       IJSApiCefV8Context* context) {
  cef()->OnContextCreated(unwrapCefBrowser(browser), unwrapCefFrame(frame), unwrapCefV8Context(context));
  return S_OK;
}

HRESULT XJSMessageRouterRendererSide::OnContextReleased(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                                        IJSApiCefV8Context* context) {
  cef()->OnContextReleased(unwrapCefBrowser(browser), unwrapCefFrame(frame), unwrapCefV8Context(context));
  return S_OK;
}

bool XJSMessageRouterRendererSide::OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                                            int32_t sourceProcess, IJSApiCefProcessMessage* message) {
  return cef()->OnProcessMessageReceived(unwrapCefBrowser(browser), unwrapCefFrame(frame),
                                         static_cast<CefProcessId>(sourceProcess), unwrapCefProcessMessage(message));
}

bool XJSProcessMessage::IsValid() { return cef()->IsValid(); }

bool XJSProcessMessage::IsReadOnly() { return cef()->IsReadOnly(); }

HRESULT XJSProcessMessage::Copy(IJSApiCefProcessMessage** out) { return wrapCefProcessMessage(cef()->Copy(), out); }

QString XJSProcessMessage::GetName() { return fromCefString(cef()->GetName()); }

HRESULT XJSProcessMessage::GetArgumentList(IJSApiCefListValue** out) {
  return wrapCefListValue(cef()->GetArgumentList(), out);
}
