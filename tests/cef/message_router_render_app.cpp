// The render side of the message router's tests: this binary's render processes call two render-side
// routers (the default functions and the "appQuery" pair) as CEF's header asks, and answer a few
// messages of the tests:
//   "router-count" (frame names, "" for the main frame)  -> "router-count-reply": GetContextCount for
//       (null, null), (browser, null), then per frame (null, its context), (browser, its context)
//   "router-off-thread"  -> "router-off-thread-reply": the routers called from another thread
//   "router-log"         -> "router-log-reply": what it noted
// It notes an answer that ran page script before the router's OnProcessMessageReceived returned (the
// page's global "answers" counts the callbacks that ran).
#include <string>
#include <thread>
#include <vector>

#include "include/cef_app.h"
#include "include/wrapper/cef_message_router.h"
#include "message_router_fixture.h"
#include "render_main.h"

namespace {

class RouterRenderApp : public CefApp, public CefRenderProcessHandler {
 public:
  RouterRenderApp()
      : routers_{CefMessageRouterRendererSide::Create(CefMessageRouterConfig()),
                 CefMessageRouterRendererSide::Create(router_test::appConfig())} {}
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }

  void OnContextCreated(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context> c) override {
    for (auto& r : routers_) r->OnContextCreated(b, f, c);
  }
  void OnContextReleased(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context> c) override {
    for (auto& r : routers_) r->OnContextReleased(b, f, c);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    const std::string name = message->GetName().ToString();
    CefRefPtr<CefProcessMessage> reply;
    if (name == "router-count") {
      reply = CefProcessMessage::Create("router-count-reply");
      CefRefPtr<CefListValue> out = reply->GetArgumentList();
      out->SetInt(0, routers_[0]->GetContextCount(nullptr, nullptr));
      out->SetInt(1, routers_[0]->GetContextCount(browser, nullptr));
      CefRefPtr<CefListValue> names = message->GetArgumentList();
      for (size_t i = 0; i < names->GetSize(); ++i) {
        const CefString frame_name = names->GetString(i);
        CefRefPtr<CefFrame> f = frame_name.empty() ? browser->GetMainFrame() : browser->GetFrame(frame_name);
        CefRefPtr<CefV8Context> context = f ? f->GetV8Context() : nullptr;
        out->SetInt(2 + 2 * i, context ? routers_[0]->GetContextCount(nullptr, context) : -1);
        out->SetInt(3 + 2 * i, context ? routers_[0]->GetContextCount(browser, context) : -1);
      }
    } else if (name == "router-off-thread") {
      CefRefPtr<CefV8Context> context = frame->GetV8Context();
      CefRefPtr<CefProcessMessage> answer = CefProcessMessage::Create("cefQueryMsg");
      std::string result;
      std::thread other([&] {
        const int count = routers_[0]->GetContextCount(browser, nullptr);
        const bool handled = routers_[0]->OnProcessMessageReceived(browser, frame, PID_BROWSER, answer);
        routers_[0]->OnContextCreated(browser, frame, context);
        routers_[0]->OnContextReleased(browser, frame, context);
        result = std::to_string(count) + (handled ? " handled" : " not handled");
      });
      other.join();
      reply = CefProcessMessage::Create("router-off-thread-reply");
      reply->GetArgumentList()->SetString(0, result);
    } else if (name == "router-log") {
      reply = CefProcessMessage::Create("router-log-reply");
      for (size_t i = 0; i < log_.size(); ++i) reply->GetArgumentList()->SetString(i, log_[i]);
    } else {
      for (size_t i = 0; i < routers_.size(); ++i) {
        const int before = answersRun(frame);
        if (!routers_[i]->OnProcessMessageReceived(browser, frame, source, message)) continue;
        if (answersRun(frame) != before) log_.push_back("an answer ran inside OnProcessMessageReceived");
        log_.push_back("router " + std::to_string(i) + " took " + name);
        return true;
      }
      return false;
    }
    frame->SendProcessMessage(PID_BROWSER, reply);
    return true;
  }

 private:
  // The page's count of callbacks that ran; -1 without one.
  static int answersRun(CefRefPtr<CefFrame> frame) {
    CefRefPtr<CefV8Context> context = frame ? frame->GetV8Context() : nullptr;
    if (!context || !context->Enter()) return -1;
    CefRefPtr<CefV8Value> result;
    CefRefPtr<CefV8Exception> exception;
    int n = -1;
    if (context->Eval("typeof answers == 'number' ? answers : -1", CefString(), 1, result, exception) && result &&
        result->IsInt())
      n = result->GetIntValue();
    context->Exit();
    return n;
  }

  std::vector<CefRefPtr<CefMessageRouterRendererSide>> routers_;
  std::vector<std::string> log_;
  IMPLEMENT_REFCOUNTING(RouterRenderApp);
};

const cef_test_render::RenderApp kRenderApp([] { return CefRefPtr<CefApp>(new RouterRenderApp()); });

}  // namespace
