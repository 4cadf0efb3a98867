// The message router bridge: the browser-side router wrapper made by the service, with a host's query
// handler, over browsers of the CEF stand-in whose render processes send the render side's queries;
// the handler adapter's refusal of frames the URL block policy restricts; the query callback; and the
// service's router slots with their configuration.
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/message_router.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_service.h"
#include "host_application.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_process_message.h"
#include "ready_service.h"
#include "suite_install.h"
#include "test_cef_objects.h"
#include "test_router_handler.h"
#include "testing/cef_test_driver.h"
#include "tests/core/render_process_frames.h"
#include "urlblock/XJSCefUrlBlockManager.h"

namespace {

using Lines = std::vector<std::string>;
constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

template <class Interface, class Cef>
XJSComPtr<Interface> wrappedBy(HRESULT (*wrap)(CefRefPtr<Cef>, Interface**), CefRefPtr<Cef> object) {
  XJSComPtr<Interface> wrapper;
  wrap(object, wrapper.put());
  return wrapper;
}

// An out-pointer's value before a call that must leave it alone.
template <class I>
I* untouchedRouter() {
  return reinterpret_cast<I*>(static_cast<uintptr_t>(0x5a5a));
}

// Records a decision of the URL block policy for frame: restricted at block level 3, whatever the
// host's level, unless the suite trusts the host.
void restrict(int browserId, CefRefPtr<CefFrame> frame) {
  XJSComPtr<IJSApiCefFrame> hostFrame = wrappedBy(wrapCefFrame, frame);
  ASSERT_NE(processUrlBlockManager()->CheckUrl(3, hostFrame->GetURL(), browserId, hostFrame.get(), frame->IsMain(),
                                               QString()),
            URL_BLOCK_REASON_NONE);
}

// A browser client that hands the browser-side router the events CEF's header names, as a host does
// through the router's host-facing interface.
class RouterClient : public CefClient, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { created.push_back(browser); }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    if (router) router->OnBeforeClose(wrappedBy(wrapCefBrowser, browser).get());
    for (auto it = created.begin(); it != created.end(); ++it) {
      if ((*it)->IsSame(browser)) {
        created.erase(it);
        break;
      }
    }
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest>, bool,
                      bool) override {
    if (router) router->OnBeforeBrowse(wrappedBy(wrapCefBrowser, browser).get(), wrappedBy(wrapCefFrame, frame).get());
    return false;
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    const bool routed = router && router->OnProcessMessageReceived(wrappedBy(wrapCefBrowser, browser).get(),
                                                                   wrappedBy(wrapCefFrame, frame).get(), source,
                                                                   wrappedBy(wrapCefProcessMessage, message).get());
    if (!routed) others.push_back(message->GetName().ToString());
    return routed;
  }

  IJSApiCefMessageRouterBrowserSide* router = nullptr;  // the test's, borrowed
  std::vector<CefRefPtr<CefBrowser>> created;
  Lines others;  // the names of the messages no router took

 private:
  IMPLEMENT_REFCOUNTING(RouterClient);
};

class RouterBridge : public ReadyServiceTest {
 protected:
  void SetUp() override {
    hostApplication();  // the online check of the policy answers at once
    ASSERT_NO_FATAL_FAILURE(ReadyServiceTest::SetUp());
    cef_test_driver::ClearPages();
    cef_test_driver::ClearRecords();
    counts_ = cef_test_driver::LiveObjects();
    const JSApiCefMessageRouterConfig config{QStringLiteral("cefQuery"), QStringLiteral("cefQueryCancel")};
    ASSERT_EQ(service_->CreateMessageRouterBrowserSide(&config, router_.put()), S_OK);
    ASSERT_TRUE(router_);
    client_ = new RouterClient;
    client_->router = router_.get();

    cef_test_driver::Page page;
    page.sub_frames = {{"child", "https://free.test/child"}, {"blank", "about:blank"}};
    cef_test_driver::DefinePage("https://free.test/", page);
    cef_test_driver::DefinePage("https://restricted.test/", page);
    cef_test_driver::DefinePage("https://free.test/child", cef_test_driver::Page());
    cef_test_driver::DefinePage("https://free.test/next", cef_test_driver::Page());
  }
  void TearDown() override {
    handler_.releaseKept();
    other_.releaseKept();
    if (client_) {
      for (CefRefPtr<CefBrowser> browser : std::vector<CefRefPtr<CefBrowser>>(client_->created)) {
        processUrlBlockManager()->RemoveBrowser(browser->GetIdentifier());  // as the library's client does
        browser->GetHost()->CloseBrowser(true);
      }
      EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
      client_->router = nullptr;
    }
    router_.reset();
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    EXPECT_EQ(sinceSetUp(cef_test_driver::kUnansweredRouterQueries), unansweredOnPurpose_);
    EXPECT_EQ(sinceSetUp(cef_test_driver::kRouterCallsOffThread), offThreadOnPurpose_);
    EXPECT_EQ(handler_.refs(), 1u) << "the router holds no reference to its handlers";
    EXPECT_EQ(other_.refs(), 1u);
    client_ = nullptr;
    ReadyServiceTest::TearDown();
  }

  int sinceSetUp(const char* kind) {
    return cef_test_driver::CountOf(cef_test_driver::LiveObjects(), kind) - cef_test_driver::CountOf(counts_, kind);
  }
  CefRefPtr<CefBrowser> open(const std::string& url) {
    CefWindowInfo info;
    CefBrowserSettings settings;
    CefRefPtr<CefBrowser> browser =
        CefBrowserHost::CreateBrowserSync(info, client_.get(), url, settings, nullptr, nullptr);
    EXPECT_TRUE(browser);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
    return browser;
  }
  // The render side's query from frame (its context 1), and what follows it here.
  void query(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int requestId, const std::string& request,
             bool persistent = false) {
    CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("cefQueryMsg");
    m->GetArgumentList()->SetInt(0, 1);
    m->GetArgumentList()->SetInt(1, requestId);
    m->GetArgumentList()->SetString(2, request);
    m->GetArgumentList()->SetBool(3, persistent);
    ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(browser->GetIdentifier(), frame->GetIdentifier(), m));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  }
  // The router's answers to the page since the last look: "<request> ok <text>", "<request> fail <code> <text>".
  static Lines answers() {
    Lines out;
    for (const cef_test_driver::RenderMessage& sent : cef_test_driver::MessagesToRenderer()) {
      if (sent.message->GetName() != "cefQueryMsg") continue;
      CefRefPtr<CefListValue> a = sent.message->GetArgumentList();
      std::string line = std::to_string(a->GetInt(1));
      line += a->GetBool(2) ? " ok " + a->GetString(3).ToString()
                            : " fail " + std::to_string(a->GetInt(3)) + " " + a->GetString(4).ToString();
      out.push_back(line);
    }
    cef_test_driver::ClearRecords();
    return out;
  }
  // The CEF router behind the wrapper, with a reference of the test's.
  CefRefPtr<CefMessageRouterBrowserSide> cefRouter() const {
    return static_cast<XJSMessageRouterBrowserSide*>(router_.get())->GetCefObject();
  }

  XJSComPtr<IJSApiCefMessageRouterBrowserSide> router_;
  CefRefPtr<RouterClient> client_;
  TestRouterHandler handler_;
  TestRouterHandler other_;
  int unansweredOnPurpose_ = 0;
  int offThreadOnPurpose_ = 0;
  cef_test_driver::ObjectCounts counts_;
};

const char kCanceled[] = " fail -1 The query has been canceled";

TEST_F(RouterBridge, OneAdapterPerHandlerAndNoReferenceToIt) {
  EXPECT_FALSE(router_->AddHandler(nullptr, false)) << "CEF is never given a null handler";
  EXPECT_FALSE(router_->RemoveHandler(&handler_)) << "never added";
  EXPECT_EQ(router_->GetPendingCount(nullptr, &handler_), 0);
  EXPECT_EQ(router_->CancelPending(nullptr, &handler_), S_OK);
  EXPECT_TRUE(router_->AddHandler(&handler_, false));
  EXPECT_FALSE(router_->AddHandler(&handler_, true)) << "the same adapter: CEF has it already";
  EXPECT_EQ(handler_.refs(), 1u);
  EXPECT_TRUE(router_->RemoveHandler(&handler_));
  EXPECT_FALSE(router_->RemoveHandler(&handler_));
  EXPECT_TRUE(router_->AddHandler(&handler_, false)) << "a new adapter after the removal";

  // The order of handlers is CEF's: one added first is asked first.
  ASSERT_TRUE(router_->AddHandler(&other_, true));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  query(browser, browser->GetMainFrame(), 1, "echo:x");
  EXPECT_EQ(other_.takeLog(), (Lines{"query 1 echo:x main"}));
  EXPECT_TRUE(handler_.takeLog().empty()) << "the first handler took it";
  EXPECT_EQ(answers(), (Lines{"1 ok x"}));
}

TEST_F(RouterBridge, TheHostsHandlerAnswersNowOrLaterAndThePageHearsIt) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  CefRefPtr<CefFrame> child = browser->GetFrame("child");
  ASSERT_TRUE(child);

  query(browser, browser->GetMainFrame(), 1, "echo:first");
  query(browser, child, 2, "fail:second");
  query(browser, browser->GetMainFrame(), 3, "keep");
  query(browser, browser->GetMainFrame(), 4, "declined");
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 1 echo:first main", "query 2 fail:second sub 'child'", "query 3 keep main",
                                       "query 4 declined main"}));
  EXPECT_EQ(handler_.browsers, (std::vector<int>(4, browser->GetIdentifier())));
  EXPECT_EQ(answers(), (Lines{"1 ok first", "2 fail 7 second", std::string("4") + kCanceled}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, &handler_), 1);
  XJSComPtr<IJSApiCefBrowser> wrapped = wrappedBy(wrapCefBrowser, browser);
  EXPECT_EQ(router_->GetPendingCount(wrapped.get(), nullptr), 1);

  // Later, from another thread: CEF posts the answer to the page.
  IJSApiCefMessageRouterBrowserSideCallback* later = handler_.callbackOf(3);
  ASSERT_NE(later, nullptr);
  std::thread([later] { EXPECT_EQ(later->Success(QString::fromUtf8("l\u00e4ter")), S_OK); }).join();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(answers(), (Lines{"3 ok l\u00e4ter"}));
  EXPECT_EQ(later->Success("again"), S_OK);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(answers().empty()) << "a query takes one answer";
  handler_.release(3);
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

TEST_F(RouterBridge, APersistentQueryTakesAnswersUntilItFails) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  query(browser, browser->GetMainFrame(), 5, "keep", true);
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 1 keep persistent main"}));
  IJSApiCefMessageRouterBrowserSideCallback* callback = handler_.callbackOf(1);
  ASSERT_NE(callback, nullptr);
  for (const char* text : {"one", "two", "three"}) callback->Success(text);
  callback->Failure(-2, "done");
  callback->Success("after the end");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(answers(), (Lines{"5 ok one", "5 ok two", "5 ok three", "5 fail -2 done"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
}

// The callback wrapper holds CEF's callback until the host lets go of it: a host that drops the
// callback of a query it took, without answering, is what CEF calls an error (the stand-in counts it),
// whether at once or later.
TEST_F(RouterBridge, TheCallbackGoesWhenTheHostLetsGoOfIt) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  query(browser, browser->GetMainFrame(), 1, "drop");
  EXPECT_EQ(sinceSetUp(cef_test_driver::kUnansweredRouterQueries), 1) << "released with the host's call";
  query(browser, browser->GetMainFrame(), 2, "keep");
  EXPECT_EQ(sinceSetUp(cef_test_driver::kUnansweredRouterQueries), 1) << "the host holds it";
  handler_.release(2);
  EXPECT_EQ(sinceSetUp(cef_test_driver::kUnansweredRouterQueries), 2) << "the host let go of it";
  unansweredOnPurpose_ = 2;
  EXPECT_TRUE(answers().empty()) << "the page still waits: its queries are pending";
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 2);
}

// Cancelled queries: the handler hears of each; the page hears only of CancelPending and RemoveHandler,
// and only a main-frame navigation cancels.
TEST_F(RouterBridge, CancelledQueriesReachTheHostAndThePageAsCEFSays) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  ASSERT_TRUE(router_->AddHandler(&other_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  XJSComPtr<IJSApiCefBrowser> wrapped = wrappedBy(wrapCefBrowser, browser);
  query(browser, browser->GetMainFrame(), 1, "keep");
  query(browser, browser->GetMainFrame(), 2, "keep");
  handler_.takeLog();

  TestRouterHandler never;  // never added: it has no adapter
  EXPECT_EQ(router_->CancelPending(wrapped.get(), &other_), S_OK) << "another handler's: nothing";
  EXPECT_EQ(router_->CancelPending(wrapped.get(), &never), S_OK) << "a handler never added: nothing";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(handler_.takeLog().empty());
  EXPECT_TRUE(answers().empty());
  EXPECT_EQ(router_->GetPendingCount(wrapped.get(), &handler_), 2);
  EXPECT_EQ(router_->GetPendingCount(wrapped.get(), &other_), 0);
  EXPECT_EQ(router_->GetPendingCount(wrapped.get(), &never), 0) << "CEF is not asked for every handler's";
  EXPECT_EQ(router_->CancelPending(wrapped.get(), &handler_), S_OK);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 1 main", "canceled 2 main"}));
  EXPECT_EQ(answers(), (Lines{std::string("1") + kCanceled, std::string("2") + kCanceled}));

  query(browser, browser->GetMainFrame(), 3, "keep");
  query(browser, browser->GetFrame("child"), 4, "keep");
  ASSERT_TRUE(cef_test_driver::NavigateFrame(browser->GetIdentifier(), browser->GetFrame("child")->GetIdentifier(),
                                             "https://free.test/next", true));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(router_->GetPendingCount(wrapped.get(), &handler_), 2) << "a sub-frame's navigation cancels nothing";
  handler_.takeLog();
  ASSERT_TRUE(cef_test_driver::NavigateFrame(browser->GetIdentifier(), browser->GetMainFrame()->GetIdentifier(),
                                             "https://free.test/next", true));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 3 main", "canceled 4 sub 'child'"}));
  EXPECT_TRUE(answers().empty()) << "the page is gone";
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);

  // RemoveHandler tells the page first.
  query(browser, browser->GetMainFrame(), 5, "keep");
  handler_.takeLog();
  EXPECT_TRUE(router_->RemoveHandler(&handler_));
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 5 main"}));
  EXPECT_EQ(answers(), (Lines{std::string("5") + kCanceled}));
}

// The end of a browser, closed or its render process gone, cancels that browser's queries only; each
// browser counts its own.
TEST_F(RouterBridge, ABrowsersEndCancelsItsOwnQueries) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> first = open("https://free.test/");
  CefRefPtr<CefBrowser> second = open("https://free.test/");
  ASSERT_TRUE(first && second);
  XJSComPtr<IJSApiCefBrowser> firstWrapped = wrappedBy(wrapCefBrowser, first);
  XJSComPtr<IJSApiCefBrowser> secondWrapped = wrappedBy(wrapCefBrowser, second);
  query(first, first->GetMainFrame(), 1, "keep");
  query(second, second->GetMainFrame(), 1, "keep");
  query(second, second->GetMainFrame(), 2, "keep");
  handler_.takeLog();
  EXPECT_EQ(router_->GetPendingCount(firstWrapped.get(), &handler_), 1);
  EXPECT_EQ(router_->GetPendingCount(secondWrapped.get(), nullptr), 2);

  EXPECT_EQ(router_->OnRenderProcessTerminated(firstWrapped.get()), S_OK);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 1 main"}));
  EXPECT_EQ(router_->GetPendingCount(firstWrapped.get(), nullptr), 0);
  EXPECT_EQ(router_->GetPendingCount(secondWrapped.get(), nullptr), 2) << "another browser's stay";

  // The client hands the router OnBeforeClose.
  second->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 2 main", "canceled 3 main"}));
  EXPECT_EQ(router_->GetPendingCount(nullptr, nullptr), 0);
  EXPECT_TRUE(answers().empty()) << "no page is left to hear of it";
}

// Released where it is used, the router's adapters leave it at once: the pages of pending queries hear
// they were cancelled, the handlers too, and CEF's router goes with the last callback.
TEST_F(RouterBridge, ReleasedOnTheUIThreadItsAdaptersLeaveTheRouterAtOnce) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  query(browser, browser->GetMainFrame(), 1, "keep");
  handler_.takeLog();
  CefRefPtr<CefMessageRouterBrowserSide> router = cefRouter();
  client_->router = nullptr;
  router_.reset();
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 1 main"}));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(answers(), (Lines{std::string("1") + kCanceled}));
  EXPECT_EQ(router->GetPendingCount(nullptr, nullptr), 0);
  EXPECT_TRUE(router->HasOneRef()) << "only the test holds CEF's router";
}

// Released on another thread, the adapters leave the router on the UI thread later, without calling
// the host, whose handlers may be gone by then.
TEST_F(RouterBridge, ReleasedElsewhereItsAdaptersLeaveTheRouterOnTheUIThreadWithoutTheHost) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  query(browser, browser->GetMainFrame(), 1, "keep");
  query(browser, browser->GetMainFrame(), 2, "keep");
  handler_.takeLog();
  handler_.release(2);  // an unanswered callback the host let go of
  unansweredOnPurpose_ = 1;
  CefRefPtr<CefMessageRouterBrowserSide> router = cefRouter();
  client_->router = nullptr;
  IJSApiCefMessageRouterBrowserSide* last = router_.detach();
  std::thread([last] { EXPECT_EQ(last->Release(), 0u); }).join();
  EXPECT_EQ(router->GetPendingCount(nullptr, nullptr), 2) << "nothing happened off the UI thread";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(answers(), (Lines{std::string("1") + kCanceled, std::string("2") + kCanceled}));
  EXPECT_TRUE(handler_.takeLog().empty()) << "the host is not called once it let go of the router";
  EXPECT_EQ(router->GetPendingCount(nullptr, nullptr), 0);
  handler_.releaseKept();
  EXPECT_TRUE(router->HasOneRef());
}

// CEF refuses RemoveHandler off its UI thread and keeps the adapter: so does the wrapper, which can then
// remove it on the UI thread.
TEST_F(RouterBridge, ARemovalCEFRefusesOffTheUIThreadKeepsTheAdapter) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  query(browser, browser->GetMainFrame(), 1, "keep");
  IJSApiCefMessageRouterBrowserSide* router = router_.get();
  std::thread([this, router] { EXPECT_FALSE(router->RemoveHandler(&handler_)); }).join();
  offThreadOnPurpose_ = 1;
  EXPECT_EQ(router_->GetPendingCount(nullptr, &handler_), 1) << "its adapter is still CEF's, with its query";
  query(browser, browser->GetMainFrame(), 2, "echo:still");
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 1 keep main", "query 2 echo:still main"}));
  EXPECT_EQ(answers(), (Lines{"2 ok still"}));
  EXPECT_TRUE(router_->RemoveHandler(&handler_));
  EXPECT_EQ(handler_.takeLog(), (Lines{"canceled 1 main"}));
  EXPECT_EQ(answers(), (Lines{std::string("1") + kCanceled}));
}

TEST_F(RouterBridge, OnlyTheRoutersOwnMessagesAreTaken) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://free.test/");
  ASSERT_TRUE(browser);
  CefRefPtr<CefProcessMessage> other = CefProcessMessage::Create("otherMsg");
  ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(browser->GetIdentifier(),
                                                           browser->GetMainFrame()->GetIdentifier(), other));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_EQ(client_->others, (Lines{"otherMsg"}));
  EXPECT_FALSE(router_->OnProcessMessageReceived(nullptr, nullptr, PID_RENDERER, nullptr));
  query(browser, browser->GetMainFrame(), 1, "echo:x");
  EXPECT_EQ(client_->others, (Lines{"otherMsg"}));
}

// A query from a page the policy restricts, or from a host-less child of it, never reaches the host;
// the page hears CEF's answer for a query nobody takes. A child with a web host of its own is judged
// by itself.
TEST_F(RouterBridge, QueriesOfARestrictedPageAndItsHostlessChildrenNeverReachTheHost) {
  ASSERT_TRUE(router_->AddHandler(&handler_, false));
  CefRefPtr<CefBrowser> browser = open("https://restricted.test/");
  ASSERT_TRUE(browser);
  ASSERT_NO_FATAL_FAILURE(restrict(browser->GetIdentifier(), browser->GetMainFrame()));
  query(browser, browser->GetMainFrame(), 1, "echo:main");
  query(browser, browser->GetFrame("blank"), 2, "echo:blank");
  query(browser, browser->GetFrame("child"), 3, "echo:child");
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 3 echo:child sub 'child'"})) << "CEF numbered the refused ones too";
  EXPECT_EQ(answers(), (Lines{std::string("1") + kCanceled, std::string("2") + kCanceled, "3 ok child"}));
}

// The adapter alone, over frames of the test's making: which frames the policy lets through to the
// host, and what the host gets.
class QueryAdapter : public ::testing::Test {
 protected:
  void SetUp() override {
    hostApplication();
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), false, false, &service_);
    ASSERT_NE(service_, nullptr);
  }
  void TearDown() override {
    processUrlBlockManager()->RemoveBrowser(kBrowser);
    if (service_) service_->Release();
  }
  // Whether a query from frame (of its browser) reached the host; the callback is the test's, and the
  // host must have let go of it.
  bool reaches(CefRefPtr<CefFrame> frame) {
    CefRefPtr<TestCefMessageRouterBrowserSideCallback> callback = new TestCefMessageRouterBrowserSideCallback;
    const size_t before = handler_.log.size();
    // CEF asks with the frame's own browser.
    CefRefPtr<CefBrowser> browser = frame ? frame->GetBrowser() : browser_.get();
    const bool taken = adapter_.OnQuery(browser, frame, 9, "echo:x", false, callback.get());
    EXPECT_TRUE(callback->HasOneRef()) << "the callback wrapper went with the host's call";
    EXPECT_EQ(taken, handler_.log.size() > before);
    return taken;
  }

  static constexpr int kBrowser = 61;
  // Far from the stand-in's own frames: the policy's decisions are kept by frame identifier.
  static constexpr int64 kFrames = 7000000;
  fpsuite::SuiteInstall install_;
  IJSApiCefService* service_ = nullptr;
  TestRouterHandler handler_;
  XJSCefMessageRouterBrowserSideHandler adapter_{&handler_};
  CefRefPtr<PageBrowser> browser_ = new PageBrowser(kBrowser);
};

TEST_F(QueryAdapter, AFrameReachesTheHostUnlessThePolicyRestrictsItOrItsPage) {
  CefRefPtr<PageFrame> restricted = new PageFrame(browser_, kFrames + 1, "https://restricted.test/");
  CefRefPtr<PageFrame> free = new PageFrame(browser_, kFrames + 2, "https://free.test/");
  ASSERT_NO_FATAL_FAILURE(restrict(kBrowser, restricted.get()));
  struct Case {
    const char* what;
    CefRefPtr<CefFrame> frame;
    bool reaches;
  } cases[] = {
      {"a free page", free, true},
      {"a restricted page", restricted, false},
      {"about:blank in it", new PageFrame(browser_, kFrames + 3, "about:blank", restricted), false},
      {"about:srcdoc in it", new PageFrame(browser_, kFrames + 4, "about:srcdoc", restricted), false},
      {"data: in it", new PageFrame(browser_, kFrames + 5, "data:text/html,x", restricted), false},
      {"blank in blank in it",
       new PageFrame(browser_, kFrames + 7, "about:blank",
                     new PageFrame(browser_, kFrames + 6, "about:blank", restricted)),
       false},
      {"a free page in it", new PageFrame(browser_, kFrames + 8, "https://free.test/framed", restricted), true},
      {"about:blank in a free page", new PageFrame(browser_, kFrames + 9, "about:blank", free), true},
      {"another frame of the restricted host", new PageFrame(browser_, kFrames + 12, "https://restricted.test/x"),
       false},
      {"the restricted host in another browser",
       new PageFrame(new PageBrowser(kBrowser + 1), kFrames + 13, "https://restricted.test/x"), true},
      {"an empty URL", new PageFrame(browser_, kFrames + 10, ""), false},
      {"a URL the browser cannot read", new PageFrame(browser_, kFrames + 11, "https://[::1/"), false},
      {"no frame", nullptr, false},
  };
  for (const Case& c : cases) EXPECT_EQ(reaches(c.frame), c.reaches) << c.what;
}

TEST_F(QueryAdapter, TheHostGetsTheQueryAndCanBeDetached) {
  CefRefPtr<PageFrame> main = new PageFrame(browser_, kFrames + 1, "https://free.test/");
  CefRefPtr<TestCefMessageRouterBrowserSideCallback> callback = new TestCefMessageRouterBrowserSideCallback;
  EXPECT_TRUE(adapter_.OnQuery(browser_.get(), main.get(), -5, "keep\u00e9", true, callback.get()));
  EXPECT_EQ(handler_.takeLog(), (Lines{"query -5 keep\u00e9 persistent main"}));
  EXPECT_EQ(handler_.browsers, (std::vector<int>{kBrowser}));
  EXPECT_FALSE(callback->HasOneRef()) << "the host keeps it";
  handler_.release(-5);
  EXPECT_TRUE(callback->HasOneRef());
  EXPECT_FALSE(adapter_.OnQuery(browser_.get(), main.get(), 1, "echo:x", false, nullptr)) << "the host declines";
  adapter_.OnQueryCanceled(browser_.get(), main.get(), 3);
  EXPECT_EQ(handler_.takeLog(), (Lines{"query 1 echo:x main no callback", "canceled 3 main"}));

  adapter_.Detach();
  EXPECT_FALSE(adapter_.OnQuery(browser_.get(), main.get(), 2, "echo:x", false, callback.get()));
  adapter_.OnQueryCanceled(browser_.get(), main.get(), 2);
  EXPECT_TRUE(handler_.log.empty()) << "a detached adapter calls no host";
  EXPECT_EQ(handler_.refs(), 1u);
}

// Without a service there is no policy to ask: only a URL the browser cannot read is refused.
TEST_F(QueryAdapter, WithoutAServiceOnlyAnUnreadableURLIsRefused) {
  CefRefPtr<PageFrame> restricted = new PageFrame(browser_, kFrames + 1, "https://restricted.test/");
  ASSERT_NO_FATAL_FAILURE(restrict(kBrowser, restricted.get()));
  EXPECT_EQ(service_->Release(), 0u);
  service_ = nullptr;
  EXPECT_TRUE(reaches(restricted.get()));
  EXPECT_FALSE(reaches(new PageFrame(browser_, kFrames + 2, "")));
  EXPECT_FALSE(reaches(nullptr));
}

// The service's router slots: CEF's defaults with both names the record's, also when empty, in which
// case CEF makes no router and nothing is written.
class RouterSlots : public ReadyServiceTest {};

TEST_F(RouterSlots, MakeARouterForTwoDistinctNamesOnly) {
  struct Case {
    const char* query;
    const char* cancel;
    bool made;
  } cases[] = {
      {"cefQuery", "cefQueryCancel", true}, {"appQuery", "appCancel", true}, {"", "cefQueryCancel", false},
      {"cefQuery", "", false},              {"", "", false},                 {"same", "same", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + "/" + c.cancel);
    const JSApiCefMessageRouterConfig config{QString::fromLatin1(c.query), QString::fromLatin1(c.cancel)};
    IJSApiCefMessageRouterBrowserSide* browserSide = untouchedRouter<IJSApiCefMessageRouterBrowserSide>();
    IJSApiCefMessageRouterRendererSide* renderSide = untouchedRouter<IJSApiCefMessageRouterRendererSide>();
    EXPECT_EQ(service_->CreateMessageRouterBrowserSide(&config, &browserSide), S_OK);
    EXPECT_EQ(service_->CreateMessageRouterRendererSide(&config, &renderSide), S_OK);
    EXPECT_EQ(browserSide != untouchedRouter<IJSApiCefMessageRouterBrowserSide>(), c.made);
    EXPECT_EQ(renderSide != untouchedRouter<IJSApiCefMessageRouterRendererSide>(), c.made);
    if (!c.made) continue;
    EXPECT_EQ(browserSide->Release(), 0u);
    EXPECT_EQ(renderSide->Release(), 0u);
  }
  IJSApiCefMessageRouterBrowserSide* none = nullptr;
  EXPECT_EQ(service_->CreateMessageRouterBrowserSide(nullptr, &none), E_POINTER);
  EXPECT_EQ(none, nullptr);
  IJSApiCefMessageRouterRendererSide* noRenderSide = nullptr;
  EXPECT_EQ(service_->CreateMessageRouterRendererSide(nullptr, &noRenderSide), E_POINTER);
  EXPECT_EQ(noRenderSide, nullptr);
}

// The browser side's own message names are the configuration's: a router of other names leaves CEF's
// default messages alone.
TEST_F(RouterSlots, TheConfiguredNamesAreTheRoutersMessages) {
  const JSApiCefMessageRouterConfig config{QStringLiteral("appQuery"), QStringLiteral("appQueryCancel")};
  XJSComPtr<IJSApiCefMessageRouterBrowserSide> router;
  ASSERT_EQ(service_->CreateMessageRouterBrowserSide(&config, router.put()), S_OK);
  ASSERT_TRUE(router);
  CefRefPtr<CefBrowser> browser = new NumberedCefBrowser(3);
  CefRefPtr<CefFrame> frame = new NumberedCefFrame(4, true);
  XJSComPtr<IJSApiCefBrowser> hostBrowser = wrappedBy(wrapCefBrowser, browser);
  XJSComPtr<IJSApiCefFrame> hostFrame = wrappedBy(wrapCefFrame, frame);
  for (const char* name : {"cefQueryMsg", "appQueryMsg", "appQueryCancelMsg"}) {
    // Not as the render side builds them (no arguments): CEF takes its own and drops them.
    XJSComPtr<IJSApiCefProcessMessage> message = wrappedBy(wrapCefProcessMessage, CefProcessMessage::Create(name));
    EXPECT_EQ(router->OnProcessMessageReceived(hostBrowser.get(), hostFrame.get(), PID_RENDERER, message.get()),
              std::string(name) != "cefQueryMsg")
        << name;
  }
}

}  // namespace
