// The browser side of the message router, as CEF's wrapper/cef_message_router.h documents it, with
// the render side played by the test driver: its messages come from the browser's render process
// (SendProcessMessageToBrowser), and what the router answers is read where the runtime records it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "message_router_fixture.h"

namespace {

using router_test::kWaitMs;

class BrowserRouterTest : public router_test::RouterTest {
 protected:
  void SetUp() override {
    RouterTest::SetUp();
    cef_test_driver::Page framed;
    framed.sub_frames = {{"child", "http://a.test/child"}};
    cef_test_driver::DefinePage("http://a.test/framed", framed);
    cef_test_driver::DefinePage("http://a.test/child", cef_test_driver::Page());
    cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
    cef_test_driver::DefinePage("http://b.test/", cef_test_driver::Page());
    browser_ = open("http://a.test/framed");
    ASSERT_TRUE(browser_);
    main_ = browser_->GetMainFrame()->GetIdentifier();
    ASSERT_TRUE(browser_->GetFrame("child"));
    child_ = browser_->GetFrame("child")->GetIdentifier();
    cef_test_driver::ClearRecords();
  }
  void TearDown() override {
    browser_ = nullptr;
    RouterTest::TearDown();
  }

  // A query as the render side's router sends it, from a frame of browser (default: the main frame).
  void query(int context_id, int request_id, const std::string& request, bool persistent = false,
             int64 frame_id = 0, CefRefPtr<CefBrowser> browser = nullptr, const std::string& name = "cefQueryMsg") {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    CefRefPtr<CefListValue> args = m->GetArgumentList();
    args->SetInt(0, context_id);
    args->SetInt(1, request_id);
    args->SetString(2, request);
    args->SetBool(3, persistent);
    send(m, frame_id, browser);
  }
  void cancel(int context_id, int request_id) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("cefQueryCancelMsg");
    m->GetArgumentList()->SetInt(0, context_id);
    m->GetArgumentList()->SetInt(1, request_id);
    send(m, 0, nullptr);
  }
  void send(CefRefPtr<CefProcessMessage> m, int64 frame_id, CefRefPtr<CefBrowser> browser) {
    if (!browser) browser = browser_;
    if (!frame_id) frame_id = browser->GetMainFrame()->GetIdentifier();
    ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(browser->GetIdentifier(), frame_id, m));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  }
  // The router's answers the render side got since the records were last cleared:
  // "<frame> <context>,<request> ok <text>" or "... failed <code> <text>" (frame: main or child).
  std::vector<std::string> answers() {
    std::vector<std::string> out;
    for (const auto& sent : cef_test_driver::MessagesToRenderer()) {
      const std::string name = sent.message->GetName().ToString();
      if (name != "cefQueryMsg" && name != "appQueryMsg") continue;
      CefRefPtr<CefListValue> a = sent.message->GetArgumentList();
      std::string s = sent.frame_id == main_ ? "main " : sent.frame_id == child_ ? "child " : "other ";
      if (name == "appQueryMsg") s += "app ";
      s += std::to_string(a->GetInt(0)) + "," + std::to_string(a->GetInt(1));
      if (a->GetBool(2) && a->GetSize() == 4) {
        s += " ok " + a->GetString(3).ToString();
      } else if (!a->GetBool(2) && a->GetSize() == 5) {
        s += " failed " + std::to_string(a->GetInt(3)) + " " + a->GetString(4).ToString();
      } else {
        s += " malformed";
      }
      out.push_back(s);
    }
    return out;
  }
  // The log and the answers since the last look.
  std::vector<std::string> takeLog() {
    std::vector<std::string> out;
    out.swap(log_);
    return out;
  }
  std::vector<std::string> takeAnswers() {
    std::vector<std::string> out = answers();
    cef_test_driver::ClearRecords();
    return out;
  }
  typedef std::vector<std::string> Lines;

  CefRefPtr<CefBrowser> browser_;
  int64 main_ = 0;
  int64 child_ = 0;
};

// "Handler::OnQuery ... If this method returns true then a Callback method must be executed either in
// this method or asynchronously": the answer reaches the page in a task of its own, never from inside
// OnQuery (the router records the query once OnQuery returns).
TEST_F(BrowserRouterTest, AnswersGivenInsideOnQueryReachThePageAfterItReturns) {
  std::vector<size_t> seen_inside;  // by the handler, before each answer
  b_.on_query = [&](int64, CefRefPtr<CefMessageRouterBrowserSide::Callback>) { seen_inside.push_back(answers().size()); };
  query(1, 5, "echo:hello");
  query(1, 6, "fail:no");
  EXPECT_EQ(seen_inside, (std::vector<size_t>{0, 1})) << "an answer was sent from inside OnQuery";
  EXPECT_EQ(takeAnswers(), (Lines{"main 1,5 ok b hello", "main 1,6 failed 7 b no"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  EXPECT_EQ(takeLog(), (Lines{"b query 1 echo:hello", "b query 2 fail:no"}));
}

// "If no handlers return true from this method then the query will be automatically canceled with an
// error code of -1 delivered to the JavaScript onFailure callback"; handlers are asked in their order
// (first: ahead of the others) with the query's one callback; query ids are unique for the router's life.
TEST_F(BrowserRouterTest, HandlersAreAskedInOrderWithOneCallbackAndAQueryNoneTakesFailsWithMinusOne) {
  query(1, 1, "nobody");
  query(1, 2, "only-a");
  query(1, 3, "only-b");
  EXPECT_EQ(takeAnswers(), (Lines{"main 1,1 failed -1 The query has been canceled"}));
  EXPECT_EQ(takeLog(), (Lines{"b query 1 nobody", "a query 1 nobody", "b query 2 only-a", "a query 2 only-a",
                              "b query 3 only-b"}));
  ASSERT_EQ(a_.callbacks.size(), 2u);
  ASSERT_EQ(b_.callbacks.size(), 3u);
  EXPECT_EQ(a_.callbacks[0], b_.callbacks[0]) << "one callback per query, whichever handler is asked";
  EXPECT_EQ(a_.callbacks[1], b_.callbacks[1]);
  EXPECT_NE(b_.callbacks[1], b_.callbacks[2]);
  EXPECT_EQ(router_->GetPendingCount(browser_, &a_), 1);
  EXPECT_EQ(router_->GetPendingCount(browser_, &b_), 1);

  // Without handlers: the same answer.
  EXPECT_TRUE(router_->RemoveHandler(&a_));
  EXPECT_TRUE(router_->RemoveHandler(&b_));
  takeAnswers();
  takeLog();
  query(2, 9, "keep");
  EXPECT_EQ(takeAnswers(), (Lines{"main 2,9 failed -1 The query has been canceled"}));
  EXPECT_TRUE(takeLog().empty());
}

// AddHandler: "Returns true if the handler is added successfully or false if the handler has already
// been added"; RemoveHandler: "false if the handler is not found".
TEST_F(BrowserRouterTest, AHandlerIsAddedOnceAndRemovedOnce) {
  EXPECT_FALSE(router_->AddHandler(&a_, true));
  EXPECT_FALSE(router_->AddHandler(nullptr, true));
  router_test::RecordingHandler c("c", &log_);
  EXPECT_FALSE(router_->RemoveHandler(&c));
  EXPECT_TRUE(router_->AddHandler(&c, true));
  query(1, 1, "nobody");
  EXPECT_EQ(takeLog(), (Lines{"c query 1 nobody", "b query 1 nobody", "a query 1 nobody"}));
  EXPECT_TRUE(router_->RemoveHandler(&c));
  EXPECT_FALSE(router_->RemoveHandler(&c));
  query(1, 2, "nobody");
  EXPECT_EQ(takeLog(), (Lines{"b query 2 nobody", "a query 2 nobody"}));
}

// "If the query is persistent than the callbacks will remain registered until ... canceled in C++ code
// using the Callback::Failure function"; a non-persistent one takes one answer. A query that Failure
// ends is not reported to OnQueryCanceled.
TEST_F(BrowserRouterTest, PersistentQueriesTakeManySuccessesAndEndOnFailure) {
  query(1, 1, "keep", true);
  query(1, 2, "keep", false);
  CefRefPtr<CefMessageRouterBrowserSide::Callback> persistent = b_.kept[1];
  CefRefPtr<CefMessageRouterBrowserSide::Callback> once = b_.kept[2];
  ASSERT_TRUE(persistent && once);
  for (const char* tick : {"t1", "t2", "t3"}) persistent->Success(tick);
  once->Success("first");
  once->Success("second");
  once->Failure(3, "late");
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeAnswers(), (Lines{"main 1,1 ok t1", "main 1,1 ok t2", "main 1,1 ok t3", "main 1,2 ok first"}));
  EXPECT_EQ(router_->GetPendingCount(browser_, nullptr), 1);

  persistent->Failure(4, "over");
  persistent->Success("after the end");
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeAnswers(), (Lines{"main 1,1 failed 4 over"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  const Lines log = takeLog();
  EXPECT_EQ(std::count(log.begin(), log.end(), "b canceled 1"), 0);
  b_.kept.clear();
}

// "The methods of this class [Callback] may be called on any browser process thread."
TEST_F(BrowserRouterTest, AnswersFromAnotherThreadReachThePage) {
  query(1, 1, "keep", true);
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback = b_.kept[1];
  onIoThread([callback] {
    callback->Success("from io");
    callback->Failure(5, "from io");
  });
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeAnswers(), (Lines{"main 1,1 ok from io", "main 1,1 failed 5 from io"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

// CancelPending: "Handler::OnQueryCanceled will be called and the associated JavaScript onFailure
// callback will be executed in all cases with an error code of -1"; by browser, by handler, or all.
TEST_F(BrowserRouterTest, CancelPendingTellsThePageThenTheHandler) {
  CefRefPtr<CefBrowser> other = open("http://b.test/");
  ASSERT_TRUE(other);
  query(1, 1, "only-a");
  query(1, 2, "only-b");
  query(1, 3, "only-a", true, 0, other);
  query(1, 4, "only-b", false, 0, other);
  cef_test_driver::ClearRecords();
  takeLog();
  // The page has heard when its handler hears.
  Lines heard_first;
  a_.on_canceled = b_.on_canceled = [&](int64) { heard_first = answers(); };

  router_->CancelPending(browser_, &a_);
  EXPECT_EQ(takeLog(), (Lines{"a canceled 1"}));
  EXPECT_EQ(heard_first, (Lines{"main 1,1 failed -1 The query has been canceled"}));
  router_->CancelPending(nullptr, &b_);
  EXPECT_EQ(takeLog(), (Lines{"b canceled 2", "b canceled 4"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 1);
  // Off TID_UI it is posted there (not counted as a call off its thread).
  onIoThread([&] { router_->CancelPending(other, nullptr); });
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeLog(), (Lines{"a canceled 3"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  // Four failures, none of them for the other router's queries.
  const Lines page = takeAnswers();
  EXPECT_EQ(page.size(), 4u);
  EXPECT_EQ(std::count_if(page.begin(), page.end(), [](const std::string& s) {
              return s.find(" failed -1 The query has been canceled") != std::string::npos;
            }),
            4);
  other->GetHost()->CloseBrowser(true);
}

// RemoveHandler: "Any pending queries associated with the handler will be canceled.
// Handler::OnQueryCanceled will be called and the associated JavaScript onFailure callback will be
// executed with an error code of -1." The callback of a cancelled query does nothing afterwards.
TEST_F(BrowserRouterTest, RemoveHandlerCancelsItsQueriesAndTellsThePage) {
  query(1, 1, "only-a", true);
  query(1, 2, "only-b");
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback = a_.kept[1];
  takeLog();
  cef_test_driver::ClearRecords();
  EXPECT_TRUE(router_->RemoveHandler(&a_));
  EXPECT_EQ(takeLog(), (Lines{"a canceled 1"}));
  callback->Success("after the cancel");
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeAnswers(), (Lines{"main 1,1 failed -1 The query has been canceled"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, &b_), 1);
}

// OnBeforeClose and OnRenderProcessTerminated: "Handler::OnQueryCanceled will be called. No JavaScript
// callbacks will be executed".
TEST_F(BrowserRouterTest, CloseAndRenderProcessEndCancelWithoutAWordToThePage) {
  query(1, 1, "keep", true);
  query(1, 2, "keep");
  ASSERT_TRUE(cef_test_driver::CrashRenderProcess(browser_->GetIdentifier(), TS_PROCESS_CRASHED));
  ASSERT_TRUE(runUntil([&] { return client_->terminated == 1; }));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  Lines log = takeLog();
  EXPECT_EQ(Lines(log.end() - 2, log.end()), (Lines{"b canceled 1", "b canceled 2"}));

  browser_->GetMainFrame()->LoadURL("http://a.test/framed");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  main_ = browser_->GetMainFrame()->GetIdentifier();
  query(1, 3, "keep");
  takeLog();
  browser_->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeLog(), (Lines{"b canceled 3"}));
  EXPECT_TRUE(answers().empty());
}

// OnBeforeBrowse: "If |frame| is the main frame then any pending queries associated with |browser|
// will be canceled and Handler::OnQueryCanceled will be called. No JavaScript callbacks will be
// executed"; a sub-frame's navigation cancels nothing (its render side cancels what its context had).
TEST_F(BrowserRouterTest, OnlyAMainFrameNavigationCancels) {
  query(1, 1, "keep");
  query(2, 2, "keep", true, child_);
  EXPECT_EQ(b_.frames[2], child_) << "the handler gets the frame the query came from";
  takeLog();
  ASSERT_TRUE(cef_test_driver::NavigateFrame(browser_->GetIdentifier(), child_, "http://a.test/", false));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(router_->GetPendingCount(browser_, nullptr), 2);
  EXPECT_TRUE(takeLog().empty());

  browser_->GetMainFrame()->LoadURL("http://a.test/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(router_->GetPendingCount(browser_, nullptr), 0);
  Lines log = takeLog();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Lines{"b canceled 1", "b canceled 2"}));
  EXPECT_TRUE(answers().empty());
}

// The render side's cancel message ends one request of a context, or with request id 0 every request
// of the context (OnContextReleased); the handler hears, the page does not (it asked).
TEST_F(BrowserRouterTest, TheRenderSidesCancelEndsOneRequestOrTheWholeContext) {
  query(1, 1, "keep");
  query(1, 2, "keep", true);
  query(1, 3, "keep");
  query(2, 4, "keep");
  takeLog();
  cancel(1, 2);
  EXPECT_EQ(takeLog(), (Lines{"b canceled 2"}));
  cancel(1, 9);
  cancel(3, 0);
  EXPECT_TRUE(takeLog().empty()) << "nothing of that request or context";
  cancel(1, 0);
  EXPECT_EQ(takeLog(), (Lines{"b canceled 1", "b canceled 3"}));
  EXPECT_EQ(router_->GetPendingCount(browser_, &b_), 1);
  EXPECT_TRUE(answers().empty());
}

// GetPendingCount "for the specified |browser| and/or |handler|. Either or both values may be empty",
// and each router counts its own.
TEST_F(BrowserRouterTest, PendingCountsByBrowserAndHandler) {
  CefRefPtr<CefBrowser> other = open("http://b.test/");
  ASSERT_TRUE(other);
  query(1, 1, "only-a");
  query(1, 2, "only-a", true);
  query(1, 3, "only-b");
  query(1, 4, "only-a", false, 0, other);
  query(1, 5, "only-app", false, 0, nullptr, "appQueryMsg");
  struct Case {
    CefRefPtr<CefBrowser> browser;
    CefMessageRouterBrowserSide::Handler* handler;
    int count;
  } cases[] = {{nullptr, nullptr, 4}, {browser_, nullptr, 3}, {other, nullptr, 1}, {nullptr, &a_, 3},
               {nullptr, &b_, 1},     {browser_, &a_, 2},     {other, &b_, 0}};
  for (const Case& c : cases) EXPECT_EQ(router_->GetPendingCount(c.browser, c.handler), c.count);
  EXPECT_EQ(app_router_->GetPendingCount(nullptr, nullptr), 1);
  EXPECT_EQ(app_router_->GetPendingCount(browser_, &app_), 1);
  EXPECT_EQ(app_router_->GetPendingCount(browser_, &a_), 0);
  other->GetHost()->CloseBrowser(true);
}

// Callback: "It is a runtime error to destroy a Callback object associated with an uncanceled query
// without first executing one of the callback methods", and persistent queries need Failure; counted
// for the test driver. Releasing after the end or after a cancel is no error.
TEST_F(BrowserRouterTest, ACallbackReleasedWhilePendingWithoutAFinalAnswerIsCounted) {
  struct Case {
    const char* what;
    bool persistent;
    std::function<void(CefRefPtr<CefMessageRouterBrowserSide::Callback>, CefRefPtr<CefMessageRouterBrowserSide>)>
        before_release;
    int counted;
  } cases[] = {
      {"unanswered", false, [](auto, auto) {}, 1},
      {"answered", false, [](auto c, auto) { c->Success("x"); }, 0},
      {"failed", false, [](auto c, auto) { c->Failure(1, "x"); }, 0},
      {"persistent with successes only", true, [](auto c, auto) { c->Success("x"); }, 1},
      {"persistent ended", true, [](auto c, auto) { c->Failure(1, "x"); }, 0},
      {"cancelled", true, [](auto, auto router) { router->CancelPending(nullptr, nullptr); }, 0},
  };
  int request = 0;
  for (const Case& c : cases) {
    const int before = sinceSetUp(cef_test_driver::kUnansweredRouterQueries);
    query(1, ++request, "keep", c.persistent);
    ASSERT_EQ(b_.kept.size(), 1u) << c.what;
    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback = b_.kept.begin()->second;
    b_.kept.clear();
    c.before_release(callback, router_);
    ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    callback = nullptr;
    EXPECT_EQ(sinceSetUp(cef_test_driver::kUnansweredRouterQueries) - before, c.counted) << c.what;
    router_->CancelPending(nullptr, nullptr);
  }
  // One taken and released at once in OnQuery; one declined by every handler (the router ends it).
  query(1, ++request, "drop");
  query(1, ++request, "nobody");
  unansweredOnPurpose_ = 3;
}

// AddHandler, RemoveHandler, GetPendingCount and OnProcessMessageReceived must be called on the UI
// thread: elsewhere they do nothing (false, 0) and are counted for the test driver.
TEST_F(BrowserRouterTest, CallsOffTheUIThreadDoNothingAndAreCounted) {
  query(1, 1, "only-a");
  router_test::RecordingHandler c("c", &log_);
  std::string results;
  onIoThread([&] {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("cefQueryCancelMsg");
    m->GetArgumentList()->SetInt(0, 1);
    m->GetArgumentList()->SetInt(1, 1);
    results = std::to_string(router_->AddHandler(&c, true)) + std::to_string(router_->RemoveHandler(&a_)) +
              std::to_string(router_->GetPendingCount(nullptr, nullptr)) +
              std::to_string(router_->OnProcessMessageReceived(browser_, browser_->GetMainFrame(), PID_RENDERER, m));
  });
  EXPECT_EQ(results, "0000");
  offThreadOnPurpose_ = 4;
  EXPECT_EQ(sinceSetUp(cef_test_driver::kRouterCallsOffThread), 4);
  EXPECT_EQ(router_->GetPendingCount(nullptr, &a_), 1) << "a is still there, with its query";
  EXPECT_FALSE(router_->RemoveHandler(&c)) << "c was not added";
}

// The render process is not trusted: a message of the router's that is not as its render side builds
// it is taken (it is the router's) and dropped; other messages are not the router's.
TEST_F(BrowserRouterTest, MalformedMessagesOfTheRouterAreDropped) {
  auto message = [](const std::string& name, std::function<void(CefRefPtr<CefListValue>)> fill) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    fill(m->GetArgumentList());
    return m;
  };
  const std::vector<CefRefPtr<CefProcessMessage>> malformed = {
      message("cefQueryMsg", [](auto) {}),
      message("cefQueryMsg",
              [](auto a) {
                a->SetInt(0, 1);
                a->SetInt(1, 1);
                a->SetString(2, "keep");
              }),
      message("cefQueryMsg",
              [](auto a) {
                a->SetInt(0, 1);
                a->SetInt(1, 1);
                a->SetString(2, "keep");
                a->SetString(3, "yes");
              }),
      message("cefQueryMsg",
              [](auto a) {
                a->SetString(0, "1");
                a->SetInt(1, 1);
                a->SetString(2, "keep");
                a->SetBool(3, false);
              }),
      message("cefQueryMsg",
              [](auto a) {
                a->SetInt(0, 1);
                a->SetInt(1, 1);
                a->SetString(2, "keep");
                a->SetBool(3, false);
                a->SetInt(4, 0);
              }),
      message("cefQueryMsg",
              [](auto a) {
                a->SetInt(0, 1);
                a->SetInt(1, 1);
                a->SetInt(2, 5);
                a->SetBool(3, true);
              }),
      message("cefQueryCancelMsg", [](auto a) { a->SetInt(0, 1); }),
      message("cefQueryCancelMsg",
              [](auto a) {
                a->SetInt(0, 1);
                a->SetDouble(1, 1.0);
              }),
  };
  query(1, 1, "keep");
  takeLog();
  client_->routed.clear();
  for (const auto& m : malformed) send(m, 0, nullptr);
  EXPECT_EQ(client_->routed.size(), malformed.size()) << "each was the router's";
  EXPECT_TRUE(takeLog().empty()) << "no handler heard of any";
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 1);
  client_->received.clear();
  send(message("cefQuery", [](auto a) { a->SetInt(0, 1); }), 0, nullptr);
  EXPECT_EQ(client_->received.size(), 1u) << "not the router's";
}

}  // namespace
