// The browser side of the message router over process messages from the render side.
#include <string>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/wrapper/cef_message_router.h"

namespace {

class RouterClient : public CefClient, public CefLifeSpanHandler {
 public:
  explicit RouterClient(CefRefPtr<CefMessageRouterBrowserSide> router) : router_(router) {}
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser> b) override {
    router_->OnBeforeClose(b);
    browser = nullptr;
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefProcessId source,
                                CefRefPtr<CefProcessMessage> m) override {
    return router_->OnProcessMessageReceived(b, f, source, m);
  }
  CefRefPtr<CefBrowser> browser;

 private:
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  IMPLEMENT_REFCOUNTING(RouterClient);
};

class EchoHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 id, const CefString& request, bool persistent,
               CefRefPtr<Callback> callback) override {
    if (request == "ignore") return false;
    events.push_back("query " + std::to_string(id) + " " + request.ToString() + (persistent ? " persistent" : ""));
    if (request == "fail") {
      callback->Failure(7, "no");
    } else if (request == "later") {
      kept = callback;
    } else {
      callback->Success("echo:" + request.ToString());
    }
    return true;
  }
  void OnQueryCanceled(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64 id) override {
    events.push_back("canceled " + std::to_string(id));
  }
  std::vector<std::string> events;
  CefRefPtr<Callback> kept;
};

class MessageRouterTest : public CefProcessTest {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    router_ = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
    ASSERT_TRUE(router_);
    ASSERT_TRUE(router_->AddHandler(&handler_, false));
    EXPECT_FALSE(router_->AddHandler(&handler_, true));
    client_ = new RouterClient(router_);
    CefWindowInfo info;
    CefBrowserSettings settings;
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), "about:blank", settings, nullptr, nullptr));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
    ASSERT_TRUE(client_->browser);
  }
  void TearDown() override {
    if (client_->browser) client_->browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    router_->RemoveHandler(&handler_);
    CefProcessTest::TearDown();
  }
  // Sends a query as the render side's router does.
  void query(int request_id, const std::string& text, bool persistent) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("cefQueryMsg");
    CefRefPtr<CefListValue> args = m->GetArgumentList();
    args->SetInt(0, 1);  // context id
    args->SetInt(1, request_id);
    args->SetString(2, text);
    args->SetBool(3, persistent);
    const int64 frame = client_->browser->GetMainFrame()->GetIdentifier();
    ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(client_->browser->GetIdentifier(), frame, m));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  }
  // The last answer the render side got, as text.
  std::string lastAnswer() {
    const auto sent = cef_test_driver::MessagesToRenderer();
    if (sent.empty()) return "none";
    CefRefPtr<CefListValue> a = sent.back().message->GetArgumentList();
    std::string s = sent.back().message->GetName().ToString() + " " + std::to_string(a->GetInt(1));
    if (a->GetBool(2)) return s + " ok " + a->GetString(3).ToString();
    return s + " failed " + std::to_string(a->GetInt(3)) + " " + a->GetString(4).ToString();
  }

  EchoHandler handler_;
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  CefRefPtr<RouterClient> client_;
};

TEST_F(MessageRouterTest, AnswersGoBackToTheRenderSide) {
  query(5, "hello", false);
  EXPECT_EQ(lastAnswer(), "cefQueryMsg 5 ok echo:hello");
  query(6, "fail", false);
  EXPECT_EQ(lastAnswer(), "cefQueryMsg 6 failed 7 no");
  query(7, "ignore", false);
  EXPECT_EQ(lastAnswer(), "cefQueryMsg 7 failed -1 Unhandled");
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

TEST_F(MessageRouterTest, PendingQueriesEndWithCancelOrClose) {
  query(1, "later", false);
  query(2, "later", true);
  EXPECT_EQ(router_->GetPendingCount(client_->browser, &handler_), 2);
  // Answered off TID_UI: the answer still goes out, on TID_UI.
  CefRefPtr<CefMessageRouterBrowserSide::Callback> persistent = handler_.kept;
  CefPostTask(TID_IO, new LambdaTask([persistent] {
    persistent->Success("tick");  // posts the answer to TID_UI, ahead of the quit below
    CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); }));
  }));
  CefRunMessageLoop();
  EXPECT_EQ(lastAnswer(), "cefQueryMsg 2 ok tick");
  EXPECT_EQ(router_->GetPendingCount(client_->browser, &handler_), 2);  // persistent stays

  CefRefPtr<CefProcessMessage> cancel = CefProcessMessage::Create("cefQueryCancelMsg");
  cancel->GetArgumentList()->SetInt(0, 1);
  cancel->GetArgumentList()->SetInt(1, 2);
  ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(client_->browser->GetIdentifier(), 0, cancel));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 1);
  client_->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  EXPECT_EQ(handler_.events, (std::vector<std::string>{"query 1 later", "query 2 later persistent", "canceled 2",
                                                       "canceled 1"}));
}

}  // namespace
