// The render side of the message router: window.cefQuery and window.cefQueryCancel in every context
// it is told of, the page's callbacks of each pending request, and their calls when the browser side
// answers. Everything on TID_RENDERER.
#include <map>
#include <tuple>

#include "src/cef_message_router_internal.h"

using namespace cef_router_internal;

namespace {

constexpr char kMemberRequest[] = "request";
constexpr char kMemberOnSuccess[] = "onSuccess";
constexpr char kMemberOnFailure[] = "onFailure";
constexpr char kMemberPersistent[] = "persistent";

class RendererSideRouter : public CefMessageRouterRendererSide {
 public:
  explicit RendererSideRouter(const CefMessageRouterConfig& config)
      : query_function_(config.js_query_function),
        cancel_function_(config.js_cancel_function),
        query_message_(MessageName(config.js_query_function)),
        cancel_message_(MessageName(config.js_cancel_function)) {}

  int GetContextCount(CefRefPtr<CefBrowser> browser, CefRefPtr<CefV8Context> context) override {
    if (!RequireThread(TID_RENDERER)) return 0;
    const int browser_id = browser ? browser->GetIdentifier() : 0;
    const int context_id = context ? idOf(context, false) : kReservedId;
    if (context && context_id == kReservedId) return 0;  // a context that never queried
    int count = 0;
    for (const auto& r : requests_)
      if ((!browser || std::get<0>(r.first) == browser_id) && (!context || std::get<1>(r.first) == context_id)) ++count;
    return count;
  }

  void OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefV8Context> context) override;

  void OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    if (!RequireThread(TID_RENDERER) || !context) return;
    const int context_id = idOf(context, true);
    if (context_id != kReservedId && browser && frame) sendCancel(browser, frame, context_id, kReservedId);
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame>, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    if (!RequireThread(TID_RENDERER) || !browser || !message || message->GetName().ToString() != query_message_)
      return false;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (!args || args->GetType(0) != VTYPE_INT || args->GetType(1) != VTYPE_INT || args->GetType(2) != VTYPE_BOOL)
      return true;  // ours, but not as the browser side builds it: dropped
    const int browser_id = browser->GetIdentifier();
    const int context_id = args->GetInt(0);
    const int request_id = args->GetInt(1);
    const bool success = args->GetBool(2);
    if (success ? args->GetSize() != 4 || args->GetType(3) != VTYPE_STRING
                : args->GetSize() != 5 || args->GetType(3) != VTYPE_INT || args->GetType(4) != VTYPE_STRING)
      return true;
    const CefString text = args->GetString(success ? 3 : 4);
    const int error_code = success ? 0 : args->GetInt(3);
    CefRefPtr<RendererSideRouter> self(this);
    Post(TID_RENDERER, [self, browser_id, context_id, request_id, success, text, error_code] {
      self->runCallback(browser_id, context_id, request_id, success, text, error_code);
    });
    return true;
  }

  // From the window functions (V8Handler).
  int createIdFor(CefRefPtr<CefV8Context> context) {
    const int id = NextId(last_context_id_);
    contexts_[id] = context;
    return id;
  }
  int sendQuery(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int context_id, const CefString& request,
                bool persistent, CefRefPtr<CefV8Value> on_success, CefRefPtr<CefV8Value> on_failure) {
    const int request_id = NextId(last_request_id_);
    requests_[Key(browser->GetIdentifier(), context_id, request_id)] = Request{persistent, on_success, on_failure};
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(query_message_);
    CefRefPtr<CefListValue> args = m->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    args->SetString(2, request);
    args->SetBool(3, persistent);
    frame->SendProcessMessage(PID_BROWSER, m);
    return request_id;
  }
  // Drops one pending request of the context, or with kReservedId every one; the browser side is told
  // when there was any. true when there was.
  bool sendCancel(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int context_id, int request_id) {
    const int browser_id = browser->GetIdentifier();
    int cancelled = 0;
    for (auto it = requests_.begin(); it != requests_.end();) {
      if (std::get<0>(it->first) == browser_id && std::get<1>(it->first) == context_id &&
          (request_id == kReservedId || std::get<2>(it->first) == request_id)) {
        it = requests_.erase(it);
        ++cancelled;
      } else {
        ++it;
      }
    }
    if (cancelled == 0) return false;
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(cancel_message_);
    m->GetArgumentList()->SetInt(0, context_id);
    m->GetArgumentList()->SetInt(1, request_id);
    frame->SendProcessMessage(PID_BROWSER, m);
    return true;
  }

  const CefString query_function_;
  const CefString cancel_function_;

 private:
  typedef std::tuple<int, int, int> Key;  // browser id, context id, request id
  struct Request {
    bool persistent;
    CefRefPtr<CefV8Value> on_success;  // either may be null
    CefRefPtr<CefV8Value> on_failure;
  };

  // The context's id; kReservedId when it has none. take: it has none afterwards.
  int idOf(CefRefPtr<CefV8Context> context, bool take) {
    for (auto it = contexts_.begin(); it != contexts_.end(); ++it) {
      if (!it->second->IsSame(context)) continue;
      const int id = it->first;
      if (take) contexts_.erase(it);
      return id;
    }
    return kReservedId;
  }

  void runCallback(int browser_id, int context_id, int request_id, bool success, const CefString& text,
                   int error_code) {
    auto it = requests_.find(Key(browser_id, context_id, request_id));
    if (it == requests_.end()) return;  // cancelled, or its context went
    const Request request = it->second;
    if (!success || !request.persistent) requests_.erase(it);
    auto found = contexts_.find(context_id);
    CefRefPtr<CefV8Value> function = success ? request.on_success : request.on_failure;
    if (found == contexts_.end() || !function) return;
    CefRefPtr<CefV8Context> context = found->second;
    if (!context->IsValid() || !function->IsValid() || !context->Enter()) return;
    CefV8ValueList args;
    if (!success) args.push_back(CefV8Value::CreateInt(error_code));
    args.push_back(CefV8Value::CreateString(text));
    function->ExecuteFunctionWithContext(context, nullptr, args);
    context->Exit();
  }

  const std::string query_message_;
  const std::string cancel_message_;
  std::map<Key, Request> requests_;
  std::map<int, CefRefPtr<CefV8Context>> contexts_;  // those that queried, by id
  int last_context_id_ = kReservedId;
  int last_request_id_ = kReservedId;
};

// Both window functions of one context; the context's id is made at its first use.
class V8Handler : public CefV8Handler {
 public:
  explicit V8Handler(CefRefPtr<RendererSideRouter> router) : router_(router) {}

  bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval, CefString& exception) override {
    if (name == router_->query_function_) return query(arguments, retval, exception);
    if (name == router_->cancel_function_) return cancel(arguments, retval, exception);
    return false;
  }

 private:
  bool query(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception) {
    if (arguments.size() != 1 || !arguments[0]->IsObject()) {
      exception = "Invalid arguments; expecting a single object";
      return true;
    }
    CefRefPtr<CefV8Value> arg = arguments[0];
    CefRefPtr<CefV8Value> request = arg->GetValue(kMemberRequest);
    if (!request || !request->IsString()) {
      exception = std::string("Invalid arguments; object member '") + kMemberRequest +
                  "' is required and must have type string";
      return true;
    }
    CefRefPtr<CefV8Value> on_success;
    CefRefPtr<CefV8Value> on_failure;
    if (!member(arg, kMemberOnSuccess, &on_success, exception) || !member(arg, kMemberOnFailure, &on_failure, exception))
      return true;
    CefRefPtr<CefV8Value> persistent;
    if (arg->HasValue(kMemberPersistent)) {
      persistent = arg->GetValue(kMemberPersistent);
      if (!persistent || !persistent->IsBool()) {
        exception = std::string("Invalid arguments; object member '") + kMemberPersistent + "' must have type boolean";
        return true;
      }
    }
    CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
    CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
    CefRefPtr<CefFrame> frame = context ? context->GetFrame() : nullptr;
    if (!browser || !frame) return false;  // a context without a document: none in CEF
    retval = CefV8Value::CreateInt(router_->sendQuery(browser, frame, contextId(context), request->GetStringValue(),
                                                      persistent && persistent->GetBoolValue(), on_success,
                                                      on_failure));
    return true;
  }

  bool cancel(const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString& exception) {
    if (arguments.size() != 1 || !arguments[0]->IsInt()) {
      exception = "Invalid arguments; expecting a single integer";
      return true;
    }
    bool cancelled = false;
    const int request_id = arguments[0]->GetIntValue();
    if (request_id != kReservedId) {
      CefRefPtr<CefV8Context> context = CefV8Context::GetCurrentContext();
      CefRefPtr<CefBrowser> browser = context ? context->GetBrowser() : nullptr;
      CefRefPtr<CefFrame> frame = context ? context->GetFrame() : nullptr;
      if (browser && frame) cancelled = router_->sendCancel(browser, frame, contextId(context), request_id);
    }
    retval = CefV8Value::CreateBool(cancelled);
    return true;
  }

  // An optional callback member: absent, or a function.
  static bool member(CefRefPtr<CefV8Value> arg, const char* key, CefRefPtr<CefV8Value>* out, CefString& exception) {
    if (!arg->HasValue(key)) return true;
    *out = arg->GetValue(key);
    if (*out && (*out)->IsFunction()) return true;
    exception = std::string("Invalid arguments; object member '") + key + "' must have type function";
    return false;
  }

  int contextId(CefRefPtr<CefV8Context> context) {
    if (context_id_ == kReservedId) context_id_ = router_->createIdFor(context);
    return context_id_;
  }

  const CefRefPtr<RendererSideRouter> router_;
  int context_id_ = kReservedId;
  IMPLEMENT_REFCOUNTING(V8Handler);
};

void RendererSideRouter::OnContextCreated(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                          CefRefPtr<CefV8Context> context) {
  if (!RequireThread(TID_RENDERER) || !context) return;
  // Called inside the context, as CEF calls its handler.
  CefRefPtr<CefV8Value> window = context->GetGlobal();
  if (!window) return;
  CefRefPtr<V8Handler> handler = new V8Handler(this);
  const auto attributes = static_cast<CefV8Value::PropertyAttribute>(
      V8_PROPERTY_ATTRIBUTE_READONLY | V8_PROPERTY_ATTRIBUTE_DONTENUM | V8_PROPERTY_ATTRIBUTE_DONTDELETE);
  for (const CefString& name : {query_function_, cancel_function_}) {
    if (CefRefPtr<CefV8Value> function = CefV8Value::CreateFunction(name, handler.get()))
      window->SetValue(name, function, attributes);
  }
}

}  // namespace

CefRefPtr<CefMessageRouterRendererSide> CefMessageRouterRendererSide::Create(const CefMessageRouterConfig& config) {
  if (!ValidConfig(config)) return nullptr;
  return new RendererSideRouter(config);
}
