// What the message router's tests share: a browser client that calls the browser-side routers as
// CEF's header asks, query handlers that record what they hear, and a fixture that opens browsers and
// checks afterwards that nothing CEF asserts against happened unless a test did it on purpose.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_message_router.h"

namespace router_test {

constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

// The second pair of window functions the render side of these tests installs.
inline CefMessageRouterConfig appConfig() {
  CefMessageRouterConfig config;
  config.js_query_function = "appQuery";
  config.js_cancel_function = "appQueryCancel";
  return config;
}

// A query handler whose answer the request text chooses:
//   "echo:<x>"   Success("<name> <x>") inside OnQuery
//   "fail:<x>"   Failure(7, "<name> <x>") inside OnQuery
//   "keep..."    takes it and keeps the callback (kept[query id]) to answer later
//   "drop..."    takes it and releases the callback unanswered
//   "only-<name>..."  as "keep", for this handler only; other handlers decline it
//   anything else: declined
// Every call goes to the shared log: "<name> query <id> <request>[ persistent]", "<name> canceled <id>".
class RecordingHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  RecordingHandler(std::string name, std::vector<std::string>* log) : name_(std::move(name)), log_(log) {}

  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int64 id, const CefString& request_text,
               bool persistent, CefRefPtr<Callback> callback) override {
    const std::string request = request_text.ToString();
    log_->push_back(name_ + " query " + std::to_string(id) + " " + request + (persistent ? " persistent" : "") +
                    (CefCurrentlyOn(TID_UI) ? "" : " (off TID_UI)"));
    callbacks.push_back(callback.get());
    frames[id] = frame ? frame->GetIdentifier() : -1;
    if (on_query) on_query(id, callback);
    auto starts = [&](const std::string& prefix) { return request.compare(0, prefix.size(), prefix) == 0; };
    if (starts("echo:")) {
      callback->Success(name_ + " " + request.substr(5));
    } else if (starts("fail:")) {
      callback->Failure(7, name_ + " " + request.substr(5));
    } else if (starts("keep") || starts("only-" + name_)) {
      kept[id] = callback;
    } else if (!starts("drop")) {
      return false;
    }
    return true;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 id) override {
    log_->push_back(name_ + " canceled " + std::to_string(id));
    if (on_canceled) on_canceled(id);
    kept.erase(id);  // as CEF asks: no reference is kept after this
  }

  std::map<int64, CefRefPtr<Callback>> kept;
  std::vector<Callback*> callbacks;  // the callback of every query it was asked, in order
  std::map<int64, int64> frames;     // the frame identifier of every query it was asked
  std::function<void(int64, CefRefPtr<Callback>)> on_query;  // before it answers
  std::function<void(int64)> on_canceled;

 private:
  const std::string name_;
  std::vector<std::string>* log_;
};

// A client that calls its browser-side routers from the handlers CEF's header names, and records
// every process message that reaches it with whether a router took it.
class RouterClient : public CefClient, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  explicit RouterClient(std::vector<CefRefPtr<CefMessageRouterBrowserSide>> routers) : routers_(std::move(routers)) {}
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browsers.push_back(b); }
  void OnBeforeClose(CefRefPtr<CefBrowser> b) override {
    for (auto& r : routers_) r->OnBeforeClose(b);
    for (auto it = browsers.begin(); it != browsers.end(); ++it) {
      if ((*it)->IsSame(b)) {
        browsers.erase(it);
        break;
      }
    }
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefRequest>, bool, bool) override {
    for (auto& r : routers_) r->OnBeforeBrowse(b, f);
    return false;
  }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> b, TerminationStatus) override {
    ++terminated;
    for (auto& r : routers_) r->OnRenderProcessTerminated(b);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    for (auto& r : routers_) {
      if (r->OnProcessMessageReceived(b, f, source, message)) {
        routed.push_back(describe(message));
        return true;
      }
    }
    received.push_back(message);
    return false;
  }

  // "<name> <int>,<int>,..." of a message's integer arguments (others as "?").
  static std::string describe(CefRefPtr<CefProcessMessage> m) {
    std::string out = m->GetName().ToString();
    CefRefPtr<CefListValue> args = m->GetArgumentList();
    for (size_t i = 0; args && i < args->GetSize(); ++i)
      out += (i ? "," : " ") + (args->GetType(i) == VTYPE_INT ? std::to_string(args->GetInt(i)) : std::string("?"));
    return out;
  }

  std::vector<CefRefPtr<CefBrowser>> browsers;
  std::vector<std::string> routed;                     // the messages a router took
  std::vector<CefRefPtr<CefProcessMessage>> received;  // the others
  int terminated = 0;

 private:
  std::vector<CefRefPtr<CefMessageRouterBrowserSide>> routers_;
  IMPLEMENT_REFCOUNTING(RouterClient);
};

// A browser process with the default router, with handlers "a" and "b" ("b" asked first), and the
// second pair's with handler "app"; and the render processes of this binary (message_router_render_app.cpp).
class RouterTest : public CefProcessTest {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    counts_ = cef_test_driver::LiveObjects();
    router_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
    app_router_ = CefMessageRouterBrowserSide::Create(appConfig());
    ASSERT_TRUE(router_ && app_router_);
    ASSERT_TRUE(router_->AddHandler(&a_, false));
    ASSERT_TRUE(router_->AddHandler(&b_, true));
    ASSERT_TRUE(app_router_->AddHandler(&app_, false));
    client_ = new RouterClient({router_, app_router_});
  }
  void TearDown() override {
    for (CefRefPtr<CefBrowser> b : client_->browsers) {
      cef_test_driver::ObjectCounts render;
      if (cef_test_driver::RenderLiveObjects(b->GetIdentifier(), &render, kWaitMs)) {
        EXPECT_EQ(cef_test_driver::InvalidV8Calls(render), 0) << "in the render process of " << b->GetIdentifier();
        EXPECT_EQ(cef_test_driver::CountOf(render, cef_test_driver::kRouterCallsOffThread), renderOffThreadOnPurpose_);
      }
      b->GetHost()->CloseBrowser(true);
    }
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    a_.kept.clear();
    b_.kept.clear();
    app_.kept.clear();
    router_->RemoveHandler(&a_);
    router_->RemoveHandler(&b_);
    app_router_->RemoveHandler(&app_);
    EXPECT_EQ(sinceSetUp(cef_test_driver::kUnansweredRouterQueries), unansweredOnPurpose_);
    EXPECT_EQ(sinceSetUp(cef_test_driver::kRouterCallsOffThread), offThreadOnPurpose_);
    client_ = nullptr;
    CefProcessTest::TearDown();
  }

  int sinceSetUp(const char* kind) {
    return cef_test_driver::CountOf(cef_test_driver::LiveObjects(), kind) - cef_test_driver::CountOf(counts_, kind);
  }

  CefRefPtr<CefBrowser> open(const std::string& url) { return OpenBrowser(client_.get(), url, kWaitMs); }
  // Runs TID_UI until done holds; false when it did not within kWaitMs.
  bool runUntil(const std::function<bool()>& done) { return RunUntil(done, kWaitMs); }
  // Runs fn on TID_IO and waits for it.
  void onIoThread(std::function<void()> fn) {
    bool done = false;
    CefPostTask(TID_IO, new LambdaTask([&] {
                  fn();
                  CefPostTask(TID_UI, new LambdaTask([&] { done = true; }));
                }));
    EXPECT_TRUE(runUntil([&] { return done; }));
  }

  std::vector<std::string> log_;
  RecordingHandler a_{"a", &log_};
  RecordingHandler b_{"b", &log_};
  RecordingHandler app_{"app", &log_};  // the second router's
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  CefRefPtr<CefMessageRouterBrowserSide> app_router_;
  CefRefPtr<RouterClient> client_;
  int unansweredOnPurpose_ = 0;       // in this process
  int offThreadOnPurpose_ = 0;        // in this process
  int renderOffThreadOnPurpose_ = 0;  // in each render process
  cef_test_driver::ObjectCounts counts_;
};

}  // namespace router_test
