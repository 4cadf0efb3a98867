// The browser side of the message router. Queries live per browser until answered (once, or
// until cancelled when persistent), cancelled, or their frame, browser or render process goes.
#include "include/wrapper/cef_message_router.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "include/cef_task.h"

namespace {

// Carries queries from the render process to registered handlers and returns their answers. A
// query message becomes a record in a shared map, and the handlers are asked in turn until one
// accepts it. The handler replies through a callback that holds only the query's id; answer()
// moves to TID_UI with a posted task if needed, finds the record and sends the reply. Cancelling
// takes matching records out of the map and then tells their handlers. A mutex guards the map,
// while the handler list depends on being used on TID_UI alone. The render side merely recognises
// replies.
class Task : public CefTask {
 public:
  explicit Task(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
  IMPLEMENT_REFCOUNTING(Task);
};

class BrowserSideRouter;

// id is the router's own key; context_id and request_id come from the renderer and are echoed in
// the reply so that it can be matched there. The handler pointer is not owned, whereas the browser
// reference keeps that object alive while the query is pending.
struct Query {
  int64 id;
  int browser_id;
  int64 frame_id;
  int context_id;
  int request_id;
  bool persistent;
  CefMessageRouterBrowserSide::Handler* handler;
  CefRefPtr<CefBrowser> browser;
};

// The answer object handed to a handler; it outlives its query harmlessly.
class QueryCallback : public CefMessageRouterBrowserSide::Callback {
 public:
  // The strong reference keeps the router alive for as long as a handler holds the callback.
  // Holding an id instead of the record means a late answer simply finds nothing in the map.
  QueryCallback(CefRefPtr<BrowserSideRouter> router, int64 query_id) : router_(router), query_id_(query_id) {}
  void Success(const CefString& response) override;
  void Failure(int error_code, const CefString& error_message) override;

 private:
  CefRefPtr<BrowserSideRouter> router_;
  const int64 query_id_;
  IMPLEMENT_REFCOUNTING(QueryCallback);
};

class BrowserSideRouter : public CefMessageRouterBrowserSide {
 public:
  // A query function named cefQuery gives the message name cefQueryMsg. The render side derives
  // its name the same way, so both need the same configuration.
  explicit BrowserSideRouter(const CefMessageRouterConfig& config)
      : query_message_(config.js_query_function.ToString() + "Msg"),
        cancel_message_(config.js_cancel_function.ToString() + "Msg") {}

  bool AddHandler(Handler* handler, bool first) override {
    // A handler registered twice would be asked twice about the same query, so duplicates are
    // refused, as is null.
    if (!handler || std::find(handlers_.begin(), handlers_.end(), handler) != handlers_.end()) return false;
    handlers_.insert(first ? handlers_.begin() : handlers_.end(), handler);
    return true;
  }
  bool RemoveHandler(Handler* handler) override {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    if (it == handlers_.end()) return false;
    // Done before the handler leaves the list, because pending records hold its raw pointer and it
    // should still hear that they have ended.
    cancel([handler](const Query& q) { return q.handler == handler; });
    handlers_.erase(std::find(handlers_.begin(), handlers_.end(), handler));
    return true;
  }
  // A null browser becomes id 0, which matches every browser, and a null handler matches every
  // handler. With both null, all pending queries are cancelled.
  void CancelPending(CefRefPtr<CefBrowser> browser, Handler* handler) override {
    const int id = browser ? browser->GetIdentifier() : 0;
    cancel([id, handler](const Query& q) { return (!id || q.browser_id == id) && (!handler || q.handler == handler); });
  }
  int GetPendingCount(CefRefPtr<CefBrowser> browser, Handler* handler) override {
    const int id = browser ? browser->GetIdentifier() : 0;
    std::lock_guard<std::mutex> lock(mutex_);
    // The pair's key must be const to match the map's element type. Without it the code would
    // still compile, but each Query would be copied for the comparison.
    return static_cast<int>(std::count_if(queries_.begin(), queries_.end(), [&](const std::pair<const int64, Query>& e) {
      return (!id || e.second.browser_id == id) && (!handler || e.second.handler == handler);
    }));
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override { CancelPending(browser, nullptr); }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser) override { CancelPending(browser, nullptr); }
  void OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override {
    if (!browser || !frame) return;
    // Navigating the main frame replaces the whole page with its subframes, so all of the
    // browser's queries end. A subframe ends only its own.
    if (frame->IsMain()) return CancelPending(browser, nullptr);
    const int id = browser->GetIdentifier();
    const int64 frame_id = frame->GetIdentifier();
    cancel([id, frame_id](const Query& q) { return q.browser_id == id && q.frame_id == frame_id; });
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    if (!browser || !frame || !message) return false;
    const std::string name = message->GetName().ToString();
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (name == query_message_) {
      if (!args || args->GetSize() < 4) return true;  // ours, but malformed: dropped
      // The arguments are, in order, context id, request id, request text and the persistent flag.
      // The size check above covers index 3.
      handleQuery(browser, frame, args->GetInt(0), args->GetInt(1), args->GetString(2), args->GetBool(3));
      return true;
    }
    if (name == cancel_message_) {
      if (!args || args->GetSize() < 2) return true;
      const int id = browser->GetIdentifier(), context = args->GetInt(0), request = args->GetInt(1);
      // Context and request ids are read from the message, so the browser id is matched too;
      // otherwise one browser could end another's query. An unknown request matches nothing.
      cancel([=](const Query& q) { return q.browser_id == id && q.context_id == context && q.request_id == request; });
      return true;
    }
    return false;
  }

  // From QueryCallback, on any thread: the answer goes out on TID_UI.
  void answer(int64 query_id, bool success, const CefString& response, int error_code) {
    // Off TID_UI, the call is repeated there through a task. The task holds a reference to the
    // router and its own copy of the text, since the caller's response may be gone by the time it
    // runs.
    if (!CefCurrentlyOn(TID_UI)) {
      CefRefPtr<BrowserSideRouter> self = this;
      CefString text = response;
      CefPostTask(TID_UI, new Task([self, query_id, success, text, error_code] {
        self->answer(query_id, success, text, error_code);
      }));
      return;
    }
    Query q;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = queries_.find(query_id);
      if (it == queries_.end()) return;  // answered, cancelled or gone
      // Copied while locked, because the record may be erased on the next line and send() runs
      // after the lock is released.
      q = it->second;
      // A persistent query stays until cancelled, except that a failure ends it too.
      if (!q.persistent || !success) queries_.erase(it);
    }
    send(q, success, response, error_code);
  }

 private:
  void handleQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int context_id, int request_id,
                   const CefString& request, bool persistent) {
    const int64 id = next_id_++;
    Query q{id, browser->GetIdentifier(), frame->GetIdentifier(), context_id, request_id, persistent, nullptr, browser};
    // Iterates over a copy, since OnQuery may add or remove handlers and so invalidate iterators
    // into handlers_.
    for (Handler* h : std::vector<Handler*>(handlers_)) {
      {
        // The record must be in the map before OnQuery runs, because a handler may answer from
        // inside that call and answer() looks it up by id. The lock ends before the call, as
        // answer() takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        q.handler = h;
        queries_[id] = q;
      }
      CefRefPtr<QueryCallback> callback = new QueryCallback(this, id);
      // True means the handler has taken the query, so the record stays until it is answered or
      // cancelled. On false it is withdrawn and the next handler is tried.
      if (h->OnQuery(browser, frame, id, request, persistent, callback.get())) return;
      std::lock_guard<std::mutex> lock(mutex_);
      queries_.erase(id);
    }
    // Reached when there are no handlers or all have declined. The record is no longer in the map,
    // so the failure is sent directly instead of through answer().
    q.handler = nullptr;
    send(q, false, "Unhandled", -1);
  }

  void send(const Query& q, bool success, const CefString& text, int error_code) {
    // The frame is looked up by id at sending time, and the reply is silently dropped if it has
    // gone in the meantime.
    CefRefPtr<CefFrame> frame = q.browser->GetFrame(q.frame_id);
    if (!frame || !frame->IsValid()) return;
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(query_message_);
    CefRefPtr<CefListValue> args = m->GetArgumentList();
    args->SetInt(0, q.context_id);
    args->SetInt(1, q.request_id);
    args->SetBool(2, success);
    // The text's position depends on the outcome. For context 2 and request 7, success sends [2,
    // 7, true, text], while an unhandled query sends [2, 7, false, -1, "Unhandled"].
    if (success) {
      args->SetString(3, text);
    } else {
      args->SetInt(3, error_code);
      args->SetString(4, text);
    }
    frame->SendProcessMessage(PID_RENDERER, m);
  }

  // Ends the matching queries; their handlers hear of it.
  template <class Match>
  void cancel(Match match) {
    // Matches are collected under the lock and reported after it is released, because
    // OnQueryCanceled may call back into the router, which would lock the same mutex again.
    std::vector<Query> gone;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = queries_.begin(); it != queries_.end();) {
        if (match(it->second)) {
          gone.push_back(it->second);
          // erase() returns the following element, so the iterator is advanced only in the other
          // branch; doing both would skip a record.
          it = queries_.erase(it);
        } else {
          ++it;
        }
      }
    }
    for (const Query& q : gone) {
      // The record is already out of the map, so an answer given from within this call has no
      // effect. The frame passed may be null if it no longer exists.
      if (q.handler) q.handler->OnQueryCanceled(q.browser, q.browser->GetFrame(q.frame_id), q.id);
    }
  }

  const std::string query_message_;
  const std::string cancel_message_;
  std::vector<Handler*> handlers_;  // TID_UI only
  // Guards queries_ only. Handlers must not be called while it is held.
  std::mutex mutex_;
  std::map<int64, Query> queries_;
  // Atomic, so ids are handed out without the mutex. They start at 1 and are unique within one
  // router, not across routers.
  std::atomic<int64> next_id_{1};
};

// Defined after BrowserSideRouter because the call needs the complete class. The code 0 is a
// filler: send() leaves it out of a successful reply.
void QueryCallback::Success(const CefString& response) { router_->answer(query_id_, true, response, 0); }
void QueryCallback::Failure(int error_code, const CefString& error_message) {
  router_->answer(query_id_, false, error_message, error_code);
}

// Without V8 in this runtime yet, the render side has no contexts and handles no messages.
class RendererSideRouter : public CefMessageRouterRendererSide {
 public:
  explicit RendererSideRouter(const CefMessageRouterConfig& config)
      : query_message_(config.js_query_function.ToString() + "Msg") {}
  int GetContextCount(CefRefPtr<CefBrowser>, CefRefPtr<CefV8Context>) override { return 0; }
  void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>) override {}
  void OnContextReleased(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context>) override {}
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    // A response for a context this side does not know is still the router's message.
    return message && message->GetName().ToString() == query_message_;
  }

 private:
  const std::string query_message_;
};

}  // namespace

CefRefPtr<CefMessageRouterBrowserSide> CefMessageRouterBrowserSide::Create(const CefMessageRouterConfig& config) {
  // With equal names both messages would be called the same, and since the query name is tested
  // first, cancellations would be taken for queries. Callers must be ready for null.
  if (config.js_query_function.empty() || config.js_cancel_function.empty() ||
      config.js_query_function == config.js_cancel_function)
    return nullptr;
  return new BrowserSideRouter(config);
}

CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(const CefMessageRouterConfig& config) {
  // The same conditions as on the browser side, so a configuration refused there is refused here
  // too.
  if (config.js_query_function.empty() || config.js_cancel_function.empty() ||
      config.js_query_function == config.js_cancel_function)
    return nullptr;
  return new RendererSideRouter(config);
}
