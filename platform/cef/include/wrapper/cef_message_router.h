// CEF's message router (wrapper library): asynchronous queries from page script to handlers in the
// browser process and their answers back.
//
// The render side installs two functions on the window of every context it is told of (names from the
// configuration; read-only, not enumerable, not deletable):
//   var request_id = window.cefQuery({request: 'text', persistent: false,
//                                     onSuccess: function(response) {},
//                                     onFailure: function(error_code, error_message) {}});
//   window.cefQueryCancel(request_id);  // true when the query was pending
// A query goes to the browser side's handlers in their order until one takes it (OnQuery answers
// true); that handler answers through the query's callback, once, or for a persistent query any number
// of Successes until a Failure. A query no handler takes fails with -1 "The query has been canceled".
// A query cancelled other than by Failure reaches its handler's OnQueryCanceled; the page hears of it
// (onFailure -1) only when cancelled by CancelPending or RemoveHandler. Browser close, render-process
// end and main-frame navigation cancel silently (the page is gone), and so does the render side's own
// cancel (cefQueryCancel, or a released context).
//
// Messages, with the names from the configuration:
//   render -> browser  <js_query_function>Msg  (context id, request id, request text, persistent)
//   render -> browser  <js_cancel_function>Msg (context id, request id; 0: every request of the context)
//   browser -> render  <js_query_function>Msg  (context id, request id, true, response text) on success,
//                                              (context id, request id, false, error code, error text) on failure
// Context and request ids count from 1, per render-side router.
//
// The stand-in counts what CEF only asserts, for the test driver (LiveObjects, see cef_test_page.h): a
// callback of a query still pending released by its handler without a final answer, and a call made
// off the thread CEF requires (which does nothing and answers false or 0).
#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"

struct CefMessageRouterConfig {
  CefMessageRouterConfig() : js_query_function("cefQuery"), js_cancel_function("cefQueryCancel") {}
  // Names of the window functions that send and cancel a query; both routers of a pair use the same.
  CefString js_query_function;
  CefString js_cancel_function;
};

// Any browser-process thread may call it unless a method says otherwise.
class CefMessageRouterBrowserSide : public base::RefCountedThreadSafe<CefMessageRouterBrowserSide> {
 public:
  // The answer to one query, one object per query whichever handler takes it; any thread may call it.
  // The answer reaches the page in a task of its own on TID_UI, never from inside the call. A
  // non-persistent query takes one answer; a persistent one Successes until a Failure ends it. After
  // the query ends or is cancelled, calls do nothing. Releasing it while its query is pending, without
  // a final answer, is an error (counted).
  class Callback : public CefBaseRefCounted {
   public:
    virtual void Success(const CefString& response) = 0;
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  // A query handler, owned by whoever adds it; it must outlive its registration. Called on TID_UI.
  class Handler {
   public:
    typedef CefMessageRouterBrowserSide::Callback Callback;
    virtual ~Handler() {}
    // query_id is unique for the router's life. true takes the query: the handler then answers through
    // callback (now or later). false passes it to the next handler.
    virtual bool OnQuery(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, int64 /*query_id*/,
                         const CefString& /*request*/, bool /*persistent*/, CefRefPtr<Callback> /*callback*/) {
      return false;
    }
    // The query it took is cancelled (not by Failure); its callback must not be used any more.
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                 int64 /*query_id*/) {}
  };

  // Null for an empty or repeated function name.
  static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

  // TID_UI only. false when the handler is null or added already.
  virtual bool AddHandler(Handler* handler, bool first) = 0;
  // TID_UI only. Cancels the handler's pending queries (the page hears -1) first; false when not added.
  virtual bool RemoveHandler(Handler* handler) = 0;
  // The pending queries of browser and of handler (null: any); the page hears -1 "The query has been
  // canceled", then the handler's OnQueryCanceled. Off TID_UI it is posted there.
  virtual void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  // TID_UI only. Pending queries of browser and of handler (null: any).
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  // From CefLifeSpanHandler::OnBeforeClose: the browser's queries are cancelled without a word to the page.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  // From CefRequestHandler::OnRenderProcessTerminated: as OnBeforeClose.
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
  // From CefRequestHandler::OnBeforeBrowse, when the navigation goes ahead: a main-frame navigation
  // cancels the browser's queries without a word to the page; a sub-frame's does nothing.
  virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;
  // From CefClient::OnProcessMessageReceived (TID_UI only): true for the router's own messages.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;

 protected:
  friend class base::RefCountedThreadSafe<CefMessageRouterBrowserSide>;
  friend struct base::DefaultRefCountedThreadSafeTraits<CefMessageRouterBrowserSide>;
  virtual ~CefMessageRouterBrowserSide() {}
};

// Every method on the render process's main thread (TID_RENDERER) only.
class CefMessageRouterRendererSide : public base::RefCountedThreadSafe<CefMessageRouterRendererSide> {
 public:
  // Null for an empty or repeated function name.
  static CefRefPtr<CefMessageRouterRendererSide> Create(const CefMessageRouterConfig& config);

  // Pending queries of browser and of context (null: any).
  virtual int GetContextCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) = 0;
  // From CefRenderProcessHandler::OnContextCreated (inside the context): installs the two functions.
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) = 0;
  // From CefRenderProcessHandler::OnContextReleased: the context's pending queries are dropped and the
  // browser side is told to cancel them (one context-wide cancel, when there were any).
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) = 0;
  // From CefRenderProcessHandler::OnProcessMessageReceived: true for the router's answers, which run
  // as onSuccess or onFailure in their context in a task posted to TID_RENDERER.
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;

 protected:
  friend class base::RefCountedThreadSafe<CefMessageRouterRendererSide>;
  friend struct base::DefaultRefCountedThreadSafeTraits<CefMessageRouterRendererSide>;
  virtual ~CefMessageRouterRendererSide() {}
};
