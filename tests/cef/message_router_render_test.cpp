// The message router end to end, as CEF's wrapper/cef_message_router.h documents it: page script in a
// real render process calls window.cefQuery and window.cefQueryCancel, which the render side
// (message_router_render_app.cpp) installs, and the browser side's handlers answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "message_router_fixture.h"

namespace {

using router_test::kWaitMs;
typedef std::vector<std::string> Lines;

// The page's callbacks note what they get in "log" and count themselves in "answers".
constexpr char kPageScript[] =
    "var answers = 0; var log = [];\n"
    "function ask(request, persistent, query) {\n"
    "  return (query || cefQuery)({request: request, persistent: !!persistent,\n"
    "    onSuccess: function (r) { answers++; log.push('ok ' + r); },\n"
    "    onFailure: function (c, m) { answers++; log.push('fail ' + c + ' ' + m); }});\n"
    "}\n";

class RenderRouterTest : public router_test::RouterTest {
 protected:
  void SetUp() override {
    RouterTest::SetUp();
    cef_test_driver::Page page;
    page.script = kPageScript;
    cef_test_driver::DefinePage("http://r.test/", page);
    page.sub_frames = {{"child", "http://r.test/"}};
    cef_test_driver::DefinePage("http://r.test/framed", page);
    browser_ = open("http://r.test/framed");
    ASSERT_TRUE(browser_);
    main_ = browser_->GetMainFrame()->GetIdentifier();
    ASSERT_TRUE(browser_->GetFrame("child"));
    child_ = browser_->GetFrame("child")->GetIdentifier();
  }
  void TearDown() override {
    browser_ = nullptr;
    RouterTest::TearDown();
  }

  // Runs code in a frame's document (0: the main frame): its result as JSON, or "threw: <message>".
  std::string eval(const std::string& code, int64 frame_id = 0) {
    std::string result;
    const bool ok = cef_test_driver::EvaluateInFrame(browser_->GetIdentifier(), frame_id, code, &result, kWaitMs);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));  // what the code sent, and the answers
    return (ok ? "" : "threw: ") + result;
  }
  // The render app's reply to name (see message_router_render_app.cpp).
  CefRefPtr<CefListValue> ask(const std::string& name, const Lines& args = {}) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create(name);
    for (size_t i = 0; i < args.size(); ++i) m->GetArgumentList()->SetString(i, args[i]);
    client_->received.clear();
    browser_->GetMainFrame()->SendProcessMessage(PID_RENDERER, m);
    if (!runUntil([&] { return !client_->received.empty(); })) return CefListValue::Create();
    CefRefPtr<CefProcessMessage> reply = client_->received.front();
    client_->received.clear();
    EXPECT_EQ(reply->GetName(), name + "-reply");
    return reply->GetArgumentList();
  }
  // GetContextCount in the render process: (null, null), (browser, null), then per frame name ("":
  // the main frame) (null, its context), (browser, its context).
  std::vector<int> counts(const Lines& frames) {
    CefRefPtr<CefListValue> reply = ask("router-count", frames);
    std::vector<int> out;
    for (size_t i = 0; i < reply->GetSize(); ++i) out.push_back(reply->GetInt(i));
    return out;
  }
  Lines renderLog() {
    CefRefPtr<CefListValue> reply = ask("router-log");
    Lines out;
    for (size_t i = 0; i < reply->GetSize(); ++i) out.push_back(reply->GetString(i).ToString());
    return out;
  }
  Lines takeLog() {
    Lines out;
    out.swap(log_);
    return out;
  }
  Lines takeRouted() {
    Lines out;
    out.swap(client_->routed);
    return out;
  }

  CefRefPtr<CefBrowser> browser_;
  int64 main_ = 0;
  int64 child_ = 0;
};

// OnContextCreated "Registers the JavaScripts functions with the new context": both pairs, each
// read-only, not enumerable and not deletable.
TEST_F(RenderRouterTest, EveryContextGetsTheFunctionsReadOnlyHiddenAndUndeletable) {
  const std::string descriptors =
      "['cefQuery', 'cefQueryCancel', 'appQuery', 'appQueryCancel'].map(function (n) {\n"
      "  var d = Object.getOwnPropertyDescriptor(globalThis, n);\n"
      "  return typeof d.value + ' ' + [d.writable, d.enumerable, d.configurable].join();\n"
      "})";
  const std::string expected =
      "[\"function false,false,false\",\"function false,false,false\",\"function false,false,false\","
      "\"function false,false,false\"]";
  EXPECT_EQ(eval(descriptors), expected);
  EXPECT_EQ(eval(descriptors, child_), expected) << "a sub-frame's context too";
  EXPECT_EQ(eval("Object.keys(globalThis).filter(function (k) { return /Query/.test(k); })"), "[]");
  EXPECT_EQ(eval("cefQuery = 1; delete cefQuery; typeof cefQuery"), "\"function\"");
  EXPECT_EQ(eval("'use strict'; cefQuery = 1"), "threw: Uncaught TypeError: \"cefQuery\" is read-only");
}

// The query function's and the cancel function's argument checks, with CEF's exception texts; nothing
// reaches the browser side.
TEST_F(RenderRouterTest, BadArgumentsThrowCEFsTextsAndSendNothing) {
  struct Case {
    const char* code;
    const char* thrown;
  } cases[] = {
      {"cefQuery()", "Invalid arguments; expecting a single object"},
      {"cefQuery('x')", "Invalid arguments; expecting a single object"},
      {"cefQuery({request: 'x'}, {})", "Invalid arguments; expecting a single object"},
      {"cefQuery({})", "Invalid arguments; object member 'request' is required and must have type string"},
      {"cefQuery({request: 1})", "Invalid arguments; object member 'request' is required and must have type string"},
      {"cefQuery({request: 'x', onSuccess: 1})", "Invalid arguments; object member 'onSuccess' must have type function"},
      {"cefQuery({request: 'x', onSuccess: null})",
       "Invalid arguments; object member 'onSuccess' must have type function"},
      {"cefQuery({request: 'x', onFailure: 'f'})",
       "Invalid arguments; object member 'onFailure' must have type function"},
      {"cefQuery({request: 'x', persistent: 1})",
       "Invalid arguments; object member 'persistent' must have type boolean"},
      {"appQuery({request: 'x', persistent: 'true'})",
       "Invalid arguments; object member 'persistent' must have type boolean"},
      {"cefQueryCancel()", "Invalid arguments; expecting a single integer"},
      {"cefQueryCancel('1')", "Invalid arguments; expecting a single integer"},
      {"cefQueryCancel(1.5)", "Invalid arguments; expecting a single integer"},
      {"cefQueryCancel(1, 2)", "Invalid arguments; expecting a single integer"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eval(c.code), std::string("threw: Uncaught Error: ") + c.thrown) << c.code;
  EXPECT_EQ(eval("try { cefQuery(); } catch (e) { e instanceof Error }"), "true");
  EXPECT_TRUE(takeRouted().empty());
  EXPECT_TRUE(takeLog().empty());
  EXPECT_EQ(counts({""}), (std::vector<int>{0, 0, 0, 0}));
}

// Request ids count from 1 per render-side router; the query goes through its context's frame, with
// the context's id (one per context that queried).
TEST_F(RenderRouterTest, RequestIdsCountFromOneAndTheQueryGoesThroughItsFrame) {
  EXPECT_EQ(eval("[ask('keep-1'), ask('keep-2', true)]"), "[1,2]");
  EXPECT_EQ(eval("ask('keep-3')", child_), "3");
  EXPECT_EQ(eval("ask('only-app', false, appQuery)"), "1") << "the other router counts its own";
  EXPECT_EQ(takeRouted(), (Lines{"cefQueryMsg 1,1,?,?", "cefQueryMsg 1,2,?,?", "cefQueryMsg 2,3,?,?",
                                 "appQueryMsg 1,1,?,?"}));
  EXPECT_EQ(takeLog(), (Lines{"b query 1 keep-1", "b query 2 keep-2 persistent", "b query 3 keep-3",
                              "app query 1 only-app"}));
  EXPECT_EQ(b_.frames[1], main_);
  EXPECT_EQ(b_.frames[3], child_);
  EXPECT_EQ(router_->GetPendingCount(browser_, &b_), 3);
}

// "This will result in asynchronous execution of the associated JavaScript callback in the renderer
// process": posted to the render thread, run in the query's context; a persistent query hears every
// Success until a Failure.
TEST_F(RenderRouterTest, AnswersRunAsOnSuccessAndOnFailureInTheQuerysContextLater) {
  EXPECT_EQ(eval("ask('echo:hi'); ask('fail:no'); ask('echo:x', false, appQuery); answers"), "0");
  EXPECT_EQ(eval("log"), "[\"ok b hi\",\"fail 7 b no\",\"ok app x\"]");
  // Inside the context: a callback can query again.
  eval("cefQuery({request: 'echo:first', onSuccess: function (r) {\n"
       "  log.push(r); cefQuery({request: 'echo:second', onSuccess: function (r) { log.push(r); }});\n"
       "}})");
  EXPECT_EQ(eval("log.slice(3)"), "[\"b first\",\"b second\"]");

  EXPECT_EQ(eval("ask('keep', true)", child_), "5");
  ASSERT_EQ(b_.kept.size(), 1u);
  CefRefPtr<CefMessageRouterBrowserSide::Callback> callback = b_.kept.begin()->second;
  callback->Success("t1");
  callback->Success("t2");
  callback->Failure(3, "end");
  callback->Success("after the end");
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(eval("log", child_), "[\"ok t1\",\"ok t2\",\"fail 3 end\"]");
  EXPECT_EQ(counts({"", "child"}), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  b_.kept.clear();

  const Lines render = renderLog();
  EXPECT_EQ(std::count(render.begin(), render.end(), "an answer ran inside OnProcessMessageReceived"), 0);
  EXPECT_EQ(std::count(render.begin(), render.end(), "router 0 took cefQueryMsg"), 7);
  EXPECT_EQ(std::count(render.begin(), render.end(), "router 1 took appQueryMsg"), 1);
}

// cefQueryCancel drops the request (its callbacks do not run) and tells the browser side, whose
// handler hears OnQueryCanceled; true only for a pending request of this context.
TEST_F(RenderRouterTest, CefQueryCancelDropsTheRequestAndTellsTheBrowserSide) {
  EXPECT_EQ(eval("var id = ask('keep', true); id"), "1");
  EXPECT_EQ(eval("ask('keep')", child_), "2");
  takeRouted();
  EXPECT_EQ(eval("cefQueryCancel(2)"), "false") << "another context's request";
  EXPECT_EQ(eval("[cefQueryCancel(0), cefQueryCancel(12345), cefQueryCancel(id), cefQueryCancel(id)]"),
            "[false,false,true,false]");
  EXPECT_EQ(takeRouted(), (Lines{"cefQueryCancelMsg 1,1"}));
  EXPECT_EQ(takeLog(), (Lines{"b query 1 keep persistent", "b query 2 keep", "b canceled 1"}));
  EXPECT_EQ(router_->GetPendingCount(browser_, nullptr), 1);

  // An answer still on its way when the page cancelled finds nothing to run.
  CefRefPtr<CefProcessMessage> late = CefProcessMessage::Create("cefQueryMsg");
  late->GetArgumentList()->SetInt(0, 1);
  late->GetArgumentList()->SetInt(1, 1);
  late->GetArgumentList()->SetBool(2, true);
  late->GetArgumentList()->SetString(3, "late");
  browser_->GetMainFrame()->SendProcessMessage(PID_RENDERER, late);
  EXPECT_EQ(eval("[answers, log.length]"), "[0,0]");
  EXPECT_EQ(counts({"", "child"}), (std::vector<int>{1, 1, 0, 0, 1, 1}));
}

// OnContextReleased: "Any pending queries associated with the released context will be canceled and
// Handler::OnQueryCanceled will be called in the browser process" — one cancel for the context, sent
// only when it had any.
TEST_F(RenderRouterTest, AReleasedContextCancelsItsQueriesWithOneMessage) {
  eval("ask('keep', true); ask('keep', true)");
  eval("ask('keep')", child_);
  takeLog();
  takeRouted();
  ASSERT_TRUE(cef_test_driver::NavigateFrame(browser_->GetIdentifier(), child_, "http://r.test/", false));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeRouted(), (Lines{"cefQueryCancelMsg 2,0"}));
  EXPECT_EQ(takeLog(), (Lines{"b canceled 3"}));
  EXPECT_EQ(router_->GetPendingCount(browser_, nullptr), 2);
  EXPECT_EQ(counts({"", "child"}), (std::vector<int>{2, 2, 2, 2, 0, 0})) << "the child's new context has none";
  eval("ask('echo:answered')", child_);
  EXPECT_EQ(eval("log", child_), "[\"ok b answered\"]");
  takeLog();
  takeRouted();

  // The main frame's navigation cancels on the browser side first (silently); the context then sends
  // its cancel, which finds nothing; the child's new context has nothing left to cancel.
  browser_->GetMainFrame()->LoadURL("http://r.test/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(takeRouted(), (Lines{"cefQueryCancelMsg 1,0"}));
  Lines log = takeLog();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (Lines{"b canceled 1", "b canceled 2"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  EXPECT_EQ(counts({""}), (std::vector<int>{0, 0, 0, 0}));

  // A context whose queries were all answered sends no cancel as it goes.
  eval("ask('echo:again')");
  EXPECT_EQ(eval("log"), "[\"ok b again\"]");
  takeRouted();
  browser_->GetMainFrame()->LoadURL("http://r.test/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(takeRouted().empty());
}

// GetPendingCount (here GetContextCount) "for the specified |browser| and/or |context|. Either or both
// values may be empty"; answered non-persistent queries leave, persistent ones stay.
TEST_F(RenderRouterTest, RenderSideCountsByBrowserAndContext) {
  eval("ask('keep', true); ask('keep')");
  eval("ask('keep'); ask('keep', false, appQuery)", child_);
  EXPECT_EQ(counts({"", "child"}), (std::vector<int>{3, 3, 2, 2, 1, 1}));
  for (auto& kept : b_.kept) kept.second->Success("done");
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(eval("log"), "[\"ok done\",\"ok done\"]");
  EXPECT_EQ(counts({"", "child"}), (std::vector<int>{1, 1, 1, 1, 0, 0}));
  for (auto& kept : b_.kept) kept.second->Failure(1, "end");
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  b_.kept.clear();
  EXPECT_EQ(counts({""}), (std::vector<int>{0, 0, 0, 0}));
}

// "The methods of this class must be called on the render process main thread": elsewhere they do
// nothing (0, false) and are counted for the test driver in the render process.
TEST_F(RenderRouterTest, RenderSideCallsOffTheRenderThreadDoNothingAndAreCounted) {
  eval("ask('keep', true)");
  CefRefPtr<CefListValue> reply = ask("router-off-thread");
  EXPECT_EQ(reply->GetString(0), "0 not handled");
  renderOffThreadOnPurpose_ = 4;
  EXPECT_EQ(counts({""}), (std::vector<int>{1, 1, 1, 1})) << "the context was not released";
  EXPECT_EQ(takeRouted(), (Lines{"cefQueryMsg 1,1,?,?"})) << "and sent no cancel";
}

// The render side takes its answer message whatever it carries, and runs nothing for one that is not
// as the browser side builds it.
TEST_F(RenderRouterTest, MalformedAnswersAreTakenAndDropped) {
  eval("ask('keep', true)");
  auto answer = [&](std::function<void(CefRefPtr<CefListValue>)> fill) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("cefQueryMsg");
    fill(m->GetArgumentList());
    browser_->GetMainFrame()->SendProcessMessage(PID_RENDERER, m);
  };
  answer([](auto a) {
    a->SetInt(0, 1);
    a->SetInt(1, 1);
    a->SetBool(2, true);
  });
  answer([](auto a) {
    a->SetInt(0, 1);
    a->SetInt(1, 1);
    a->SetBool(2, true);
    a->SetInt(3, 5);
  });
  answer([](auto a) {
    a->SetInt(0, 1);
    a->SetInt(1, 1);
    a->SetBool(2, false);
    a->SetString(3, "code");
    a->SetString(4, "text");
  });
  answer([](auto a) {
    a->SetString(0, "1");
    a->SetInt(1, 1);
    a->SetBool(2, true);
    a->SetString(3, "text");
  });
  EXPECT_EQ(eval("[answers, log.length]"), "[0,0]");
  const Lines render = renderLog();
  EXPECT_EQ(std::count(render.begin(), render.end(), "router 0 took cefQueryMsg"), 4);
  EXPECT_EQ(counts({""}), (std::vector<int>{1, 1, 1, 1})) << "the request is still pending";
  answer([](auto a) {
    a->SetInt(0, 1);
    a->SetInt(1, 1);
    a->SetBool(2, true);
    a->SetString(3, "well formed");
  });
  EXPECT_EQ(eval("log"), "[\"ok well formed\"]");
}

}  // namespace
