// Message routers and process messages as the host sees them: the browser-side and render-side
// routers, the callback of one browser-side query, the host's query handler, and process messages.
#pragma once

#include <cstdint>

#include <QString>
#include <windows.h>

#include "jsapi_forward.h"
#include "jsapi_iid.h"

// The browser-side router, on CEF's UI thread. One adapter is kept per host handler; the handler
// itself is kept without a reference, so the host keeps it alive until RemoveHandler.
struct IJSApiCefMessageRouterBrowserSide : public IUnknown {
  virtual bool AddHandler(IJSApiCefMessageRouterBrowserSideHandler* handler, bool first) = 0;
  virtual bool RemoveHandler(IJSApiCefMessageRouterBrowserSideHandler* handler) = 0;
  // A null browser or handler means every browser or handler.
  virtual HRESULT CancelPending(IJSApiCefBrowser* browser, IJSApiCefMessageRouterBrowserSideHandler* handler) = 0;
  virtual int32_t GetPendingCount(IJSApiCefBrowser* browser, IJSApiCefMessageRouterBrowserSideHandler* handler) = 0;
  virtual HRESULT OnBeforeClose(IJSApiCefBrowser* browser) = 0;
  virtual HRESULT OnRenderProcessTerminated(IJSApiCefBrowser* browser) = 0;
  virtual HRESULT OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame) = 0;
  virtual bool OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int32_t sourceProcess,
                                        IJSApiCefProcessMessage* message) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefMessageRouterBrowserSide, "529B0FEC-B073-4C73-B3CC-743FB04BD3A3");

// The render-side router, on the render process's main thread.
struct IJSApiCefMessageRouterRendererSide : public IUnknown {
  virtual int32_t GetContextCount(IJSApiCefBrowser* browser, IJSApiCefV8Context* context) = 0;
  virtual HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) = 0;
  virtual HRESULT OnContextReleased(IJSApiCefBrowser* browser, IJSApiCefFrame* frame,
                                    IJSApiCefV8Context* context) = 0;
  virtual bool OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int32_t sourceProcess,
                                        IJSApiCefProcessMessage* message) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefMessageRouterRendererSide, "BB86AB1B-86E7-4B2F-B7ED-0B2A2886B5F4");

// The answer to one query; may be called after OnQuery returned.
struct IJSApiCefMessageRouterBrowserSideCallback : public IUnknown {
  virtual HRESULT Success(const QString& response) = 0;
  virtual HRESULT Failure(int32_t errorCode, const QString& errorMessage) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefMessageRouterBrowserSideCallback, "4ACA3522-9743-47B0-B6B6-8890F4F68381");

// Host-implemented: the handler of browser-side queries. Queries from frames with an invalid URL or
// one that the URL block policy has judged never reach it.
struct IJSApiCefMessageRouterBrowserSideHandler : public IUnknown {
  // true: the handler took the query.
  virtual bool OnQuery(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int64_t queryId, const QString& request,
                       bool persistent, IJSApiCefMessageRouterBrowserSideCallback* callback) = 0;
  virtual HRESULT OnQueryCanceled(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int64_t queryId) = 0;
};

// A process message, in CEF's order.
struct IJSApiCefProcessMessage : public IUnknown {
  virtual bool IsValid() = 0;
  virtual bool IsReadOnly() = 0;
  virtual HRESULT Copy(IJSApiCefProcessMessage** out) = 0;
  virtual QString GetName() = 0;
  virtual HRESULT GetArgumentList(IJSApiCefListValue** out) = 0;
};
JSAPI_DECLARE_IID(IJSApiCefProcessMessage, "89BBD3D6-EC30-4EAB-82B3-0104B71CCD3C");
