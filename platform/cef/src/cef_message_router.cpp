// The browser side of the message router. A query lives from the handler taking it until its final
// answer, or until it is cancelled; everything about queries happens on TID_UI.
#include <algorithm>
#include <atomic>
#include <map>
#include <vector>

#include "src/cef_message_router_internal.h"
#include "src/cef_runtime_exports.h"

using namespace cef_router_internal;

namespace {

FP_CEF_ROUTER_ENTRIES(FP_CEF_THUNK)

// Whether a query's callback may still answer. The callback and the router's record of its query
// share it, so that the router holds no reference to the callback and a callback released unanswered
// is seen.
struct QueryState : public base::RefCountedThreadSafe<QueryState> {
  std::atomic<bool> open{true};
};

class BrowserSideRouter;

class QueryCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  QueryCallback(CefRefPtr<BrowserSideRouter> router, int64 query_id, bool persistent, CefRefPtr<QueryState> state)
      : router_(router), query_id_(query_id), persistent_(persistent), state_(state) {}
  ~QueryCallback() override {
    if (state_->open) NoteUnansweredQuery();
  }
  void Success(const CefString& response) override;
  void Failure(int error_code, const CefString& error_message) override;

 private:
  const CefRefPtr<BrowserSideRouter> router_;
  const int64 query_id_;
  const bool persistent_;
  const CefRefPtr<QueryState> state_;
  IMPLEMENT_REFCOUNTING(QueryCallback);
};

class BrowserSideRouter : public CefMessageRouterBrowserSide {
 public:
  explicit BrowserSideRouter(const CefMessageRouterConfig& config)
      : query_message_(MessageName(config.js_query_function)),
        cancel_message_(MessageName(config.js_cancel_function)) {}

  bool AddHandler(Handler* handler, bool first) override {
    if (!RequireThread(TID_UI) || !handler || registered(handler)) return false;
    handlers_.insert(first ? handlers_.begin() : handlers_.end(), handler);
    return true;
  }
  bool RemoveHandler(Handler* handler) override {
    if (!RequireThread(TID_UI) || !registered(handler)) return false;
    cancelFor(nullptr, handler, true);
    handlers_.erase(std::find(handlers_.begin(), handlers_.end(), handler));
    return true;
  }
  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override { cancelFor(browser, handler, true); }
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override {
    if (!RequireThread(TID_UI)) return 0;
    const int id = browser ? browser->GetIdentifier() : 0;
    return static_cast<int>(std::count_if(queries_.begin(), queries_.end(), [&](const std::pair<const int64, Query>& q) {
      return (!browser || q.second.browser_id == id) && (!handler || q.second.handler == handler);
    }));
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { cancelFor(browser, nullptr, false); }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override { cancelFor(browser, nullptr, false); }
  void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    // The main frame's document goes, and with it every context of the browser's pages.
    if (browser && frame && frame->IsMain()) cancelFor(browser, nullptr, false);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    if (!RequireThread(TID_UI) || !browser || !frame || !message) return false;
    const std::string name = message->GetName().ToString();
    if (name != query_message_ && name != cancel_message_) return false;
    // The render process is not trusted: a message of ours that is not as the render side builds
    // it is dropped.
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (!args || args->GetType(0) != VTYPE_INT || args->GetType(1) != VTYPE_INT) return true;
    const int context_id = args->GetInt(0);
    const int request_id = args->GetInt(1);
    if (name == query_message_) {
      if (args->GetSize() != 4 || args->GetType(2) != VTYPE_STRING || args->GetType(3) != VTYPE_BOOL) return true;
      handleQuery(browser, frame, context_id, request_id, args->GetString(2), args->GetBool(3));
    } else if (args->GetSize() == 2) {
      cancelRequest(browser->GetIdentifier(), context_id, request_id);
    }
    return true;
  }

  // A callback's answer, in a task of its own on TID_UI.
  void answer(int64 query_id, bool success, const CefString& text, int error_code) {
    CefRefPtr<BrowserSideRouter> self(this);
    Post(TID_UI, [self, query_id, success, text, error_code] {
      auto it = self->queries_.find(query_id);
      if (it == self->queries_.end()) return;  // cancelled meanwhile
      const Query q = it->second;
      if (!q.persistent || !success) self->queries_.erase(it);
      self->send(q.frame, q.context_id, q.request_id, success, text, error_code);
    });
  }

 private:
  struct Query {
    int browser_id;
    CefRefPtr<CefBrowser> browser;
    CefRefPtr<CefFrame> frame;
    int context_id;
    int request_id;
    bool persistent;
    Handler* handler;  // the one that took it
    CefRefPtr<QueryState> state;
  };

  bool registered(Handler* handler) const {
    return std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end();
  }

  void handleQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int context_id, int request_id,
                   const CefString& request, bool persistent) {
    if (handlers_.empty()) return send(frame, context_id, request_id, false, kCanceledErrorMessage, kCanceledErrorCode);
    const int64 query_id = ++last_query_id_;
    CefRefPtr<QueryState> state = new QueryState();
    // One callback for the query, whichever handler takes it.
    CefRefPtr<QueryCallback> callback = new QueryCallback(this, query_id, persistent, state);
    Handler* taker = nullptr;
    for (Handler* h : std::vector<Handler*>(handlers_)) {
      if (!registered(h)) continue;  // removed by a handler asked before it
      if (h->OnQuery(browser, frame, query_id, request, persistent, callback.get())) {
        taker = h;
        break;
      }
    }
    if (taker) {
      // Its answer, even one given inside OnQuery, is posted: it finds the query recorded.
      queries_[query_id] = Query{browser->GetIdentifier(), browser, frame, context_id, request_id, persistent, taker, state};
      return;
    }
    state->open = false;
    send(frame, context_id, request_id, false, kCanceledErrorMessage, kCanceledErrorCode);
  }

  // Cancels the pending queries of browser and handler (null: any); on TID_UI, posted there otherwise.
  // The page hears of it only with notify; the handler always does.
  void cancelFor(CefRefPtr<CefBrowser> browser, Handler* handler, bool notify) {
    if (!CefCurrentlyOn(TID_UI)) {
      CefRefPtr<BrowserSideRouter> self(this);
      Post(TID_UI, [self, browser, handler, notify] { self->cancelFor(browser, handler, notify); });
      return;
    }
    const int id = browser ? browser->GetIdentifier() : 0;
    cancel([&](const Query& q) { return (!browser || q.browser_id == id) && (!handler || q.handler == handler); },
           notify);
  }

  // The render side's cancel: one request of a context, or with kReservedId all of them.
  void cancelRequest(int browser_id, int context_id, int request_id) {
    cancel(
        [&](const Query& q) {
          return q.browser_id == browser_id && q.context_id == context_id &&
                 (request_id == kReservedId || q.request_id == request_id);
        },
        false);
  }

  template <class Match>
  void cancel(Match match, bool notify) {
    std::vector<std::pair<int64, Query>> gone;
    for (auto it = queries_.begin(); it != queries_.end();) {
      if (match(it->second)) {
        gone.emplace_back(it->first, it->second);
        it = queries_.erase(it);
      } else {
        ++it;
      }
    }
    for (const auto& [query_id, q] : gone) {
      q.state->open = false;  // before the handler hears, which may release the callback then
      if (notify) send(q.frame, q.context_id, q.request_id, false, kCanceledErrorMessage, kCanceledErrorCode);
      q.handler->OnQueryCanceled(q.browser, q.frame, query_id);
    }
  }

  void send(CefRefPtr<CefFrame> frame, int context_id, int request_id, bool success, const CefString& text,
            int error_code) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(query_message_);
    CefRefPtr<CefListValue> args = m->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    args->SetBool(2, success);
    if (success) {
      args->SetString(3, text);
    } else {
      args->SetInt(3, error_code);
      args->SetString(4, text);
    }
    frame->SendProcessMessage(PID_RENDERER, m);
  }

  const std::string query_message_;
  const std::string cancel_message_;
  // TID_UI only.
  std::vector<Handler*> handlers_;
  std::map<int64, Query> queries_;
  int64 last_query_id_ = kReservedId;
};

void QueryCallback::Success(const CefString& response) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<QueryCallback> self(this);
    Post(TID_UI, [self, response] { self->Success(response); });
    return;
  }
  if (!state_->open) return;
  if (!persistent_) state_->open = false;  // a non-persistent query takes one answer
  router_->answer(query_id_, true, response, 0);
}

void QueryCallback::Failure(int error_code, const CefString& error_message) {
  if (!CefCurrentlyOn(TID_UI)) {
    CefRefPtr<QueryCallback> self(this);
    Post(TID_UI, [self, error_code, error_message] { self->Failure(error_code, error_message); });
    return;
  }
  if (!state_->open) return;
  state_->open = false;
  router_->answer(query_id_, false, error_message, error_code);
}

}  // namespace

namespace cef_router_internal {

bool RequireThread(CefThreadId thread) {
  if (CefCurrentlyOn(thread)) return true;
  fpcef_note_router_call_off_thread();
  return false;
}

void NoteUnansweredQuery() { fpcef_note_unanswered_query(); }

}  // namespace cef_router_internal

CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(const CefMessageRouterConfig& config) {
  if (!ValidConfig(config)) return nullptr;
  return new BrowserSideRouter(config);
}
