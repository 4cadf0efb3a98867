// CEF's message router (wrapper library): asynchronous queries from page script to handlers in the
// browser process and their answers back. The browser side works on process messages alone; the
// render side needs V8 and is completed together with the runtime's render processes.
//
// Messages, with the names from the configuration:
//   render -> browser  <js_query_function>Msg  (context id, request id, request text, persistent)
//   render -> browser  <js_cancel_function>Msg (context id, request id)
//   browser -> render  <js_query_function>Msg  (context id, request id, true, response text) on success,
//                                              (context id, request id, false, error code, error text) on failure
#pragma once

#include "include/base/cef_ref_counted.h"
#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_process_message.h"
#include "include/cef_v8.h"

struct CefMessageRouterConfig {
  CefMessageRouterConfig() : js_query_function("cefQuery"), js_cancel_function("cefQueryCancel") {}
  CefString js_query_function;
  CefString js_cancel_function;
};

class CefMessageRouterBrowserSide : public base::RefCountedThreadSafe<CefMessageRouterBrowserSide> {
 public:
  // The answer to one query; call on any thread (the answer goes out on TID_UI).
  class Callback : public CefBaseRefCounted {
   public:
    virtual void Success(const CefString& response) = 0;
    virtual void Failure(int error_code, const CefString& error_message) = 0;
  };

  // A query handler, owned by whoever adds it; it must outlive its registration.
  class Handler {
   public:
    typedef CefMessageRouterBrowserSide::Callback Callback;
    virtual ~Handler() {}
    // true takes the query: the handler answers through callback, once (or repeatedly when persistent).
    virtual bool OnQuery(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/, int64 /*query_id*/,
                         const CefString& /*request*/, bool /*persistent*/, CefRefPtr<Callback> /*callback*/) {
      return false;
    }
    virtual void OnQueryCanceled(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/,
                                 int64 /*query_id*/) {}
  };

  static CefRefPtr<CefMessageRouterBrowserSide> Create(const CefMessageRouterConfig& config);

  // Call on TID_UI.
  virtual bool AddHandler(Handler* handler, bool first) = 0;
  virtual bool RemoveHandler(Handler* handler) = 0;
  // A null browser or handler means all of them.
  virtual void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  virtual int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) = 0;
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) = 0;
  virtual void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) = 0;
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;

 protected:
  friend class base::RefCountedThreadSafe<CefMessageRouterBrowserSide>;
  friend struct base::DefaultRefCountedThreadSafeTraits<CefMessageRouterBrowserSide>;
  virtual ~CefMessageRouterBrowserSide() {}
};

class CefMessageRouterRendererSide : public base::RefCountedThreadSafe<CefMessageRouterRendererSide> {
 public:
  static CefRefPtr<CefMessageRouterRendererSide> Create(const CefMessageRouterConfig& config);

  virtual int GetContextCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) = 0;
  virtual void OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                CefRefPtr<CefV8Context> context) = 0;
  virtual void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                 CefRefPtr<CefV8Context> context) = 0;
  virtual bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                        CefProcessId source_process, CefRefPtr<CefProcessMessage> message) = 0;

 protected:
  friend class base::RefCountedThreadSafe<CefMessageRouterRendererSide>;
  friend struct base::DefaultRefCountedThreadSafeTraits<CefMessageRouterRendererSide>;
  virtual ~CefMessageRouterRendererSide() {}
};
