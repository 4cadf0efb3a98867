// The browser client's own parts: its factories and getters, the performance events it sends per
// event, popups, and the load events of real navigations of the CEF stand-in.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "bridge/values.h"
#include "bridge/wrapper_factories.h"
#include "core/XCefClient.h"
#include "core/XFrameport.h"
#include "host_application.h"
#include "include/cef_browser.h"
#include "include/cef_values.h"
#include "recording_host_client.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/perf_report_sender.h"
#include "suite_install.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/cef/cef_fixture.h"
#include "tests/urlblock/urlblock_test_support.h"
#include "urlblock/XJSCefUrlBlockManager.h"

// Readable QStrings in the test's messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A client that also writes down every performance event it sends, as "event {params}"; with a
// sequence, also among that host client's calls as "perf event {params}", where it came between them.
class PerfRecordingClient : public XCefClient {
 public:
  using XCefClient::XCefClient;
  void UpdateCefPerfTiming(IJSApiCefBrowser* browser, int event, const QVariantMap& params) override {
    const QString json = QString::fromUtf8(QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact));
    events.push_back(QString::number(event) + (browser ? "" : " nobrowser") + " " + json);
    if (sequence) sequence->note("perf " + events.back());
    XCefClient::UpdateCefPerfTiming(browser, event, params);
  }
  QStringList events;
  RecordingHostClient* sequence = nullptr;
};

class MainFrame : public TestCefFrame {
 public:
  bool IsMain() override { return true; }
  bool IsValid() override { return true; }
  CefString GetURL() override { return "http://main/"; }
};

class BrowserWithMainFrame : public TestCefBrowser {
 public:
  CefRefPtr<CefFrame> GetMainFrame() override { return main_; }
  CefRefPtr<CefFrame> main_ = new MainFrame;
};

class ClientEvents : public CefProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid());
    install_.setConfig("xcmc/switches/SupportCefPerfReport", true);
    CefProcessTest::SetUp();
    client_ = new PerfRecordingClient(&host_, std::make_unique<XJSCefPerfManager>(false, XJSPerfClock::system(), sendPerfReport));
  }
  void TearDown() override {
    client_ = nullptr;
    host_.releaseKept();
    EXPECT_EQ(host_.refs(), 1u);
    CefProcessTest::TearDown();
  }

  fpsuite::SuiteInstall install_;
  RecordingHostClient host_;
  CefRefPtr<PerfRecordingClient> client_;
};

TEST_F(ClientEvents, WrapHostClientMakesANewClientPerCallWithTwoReferencesEach) {
  EXPECT_FALSE(wrapHostClient(nullptr));
  CefRefPtr<CefClient> first = wrapHostClient(&host_);
  EXPECT_EQ(host_.refs(), 5u) << "the test client's two, the first client's two";
  CefRefPtr<CefClient> second = wrapHostClient(&host_);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(first->HasOneRef());
  EXPECT_EQ(host_.refs(), 7u);
  first = nullptr;
  EXPECT_EQ(host_.refs(), 5u);
  second = nullptr;
  EXPECT_EQ(host_.refs(), 3u);
}

class ForeignClient : public CefClient {
  IMPLEMENT_REFCOUNTING(ForeignClient);
};

TEST_F(ClientEvents, UnwrapHostClientHandsOutTheHostClientOfALibraryClientOnly) {
  IJSApiCefClient* out = nullptr;
  EXPECT_EQ(unwrapHostClient(client_.get(), &out), S_OK);
  EXPECT_EQ(out, &host_);
  EXPECT_EQ(host_.refs(), 4u) << "one reference for the caller";
  out->Release();

  IJSApiCefClient* untouched = reinterpret_cast<IJSApiCefClient*>(0x1);
  CefRefPtr<CefClient> foreign = new ForeignClient;
  EXPECT_EQ(unwrapHostClient(foreign, &untouched), S_OK);
  EXPECT_EQ(untouched, reinterpret_cast<IJSApiCefClient*>(0x1));
  EXPECT_TRUE(foreign->HasOneRef()) << "the passed reference is given back";
}

TEST_F(ClientEvents, TheFourteenHandlersAreTheClientItselfAndTheOthersNone) {
  CefClient* client = client_.get();
  EXPECT_EQ(client->GetContextMenuHandler().get(), static_cast<CefContextMenuHandler*>(client_.get()));
  EXPECT_EQ(client->GetDialogHandler().get(), static_cast<CefDialogHandler*>(client_.get()));
  EXPECT_EQ(client->GetDisplayHandler().get(), static_cast<CefDisplayHandler*>(client_.get()));
  EXPECT_EQ(client->GetDownloadHandler().get(), static_cast<CefDownloadHandler*>(client_.get()));
  EXPECT_EQ(client->GetDragHandler().get(), static_cast<CefDragHandler*>(client_.get()));
  EXPECT_EQ(client->GetFindHandler().get(), static_cast<CefFindHandler*>(client_.get()));
  EXPECT_EQ(client->GetFocusHandler().get(), static_cast<CefFocusHandler*>(client_.get()));
  EXPECT_EQ(client->GetPermissionHandler().get(), static_cast<CefPermissionHandler*>(client_.get()));
  EXPECT_EQ(client->GetJSDialogHandler().get(), static_cast<CefJSDialogHandler*>(client_.get()));
  EXPECT_EQ(client->GetKeyboardHandler().get(), static_cast<CefKeyboardHandler*>(client_.get()));
  EXPECT_EQ(client->GetLifeSpanHandler().get(), static_cast<CefLifeSpanHandler*>(client_.get()));
  EXPECT_EQ(client->GetLoadHandler().get(), static_cast<CefLoadHandler*>(client_.get()));
  EXPECT_EQ(client->GetRenderHandler().get(), static_cast<CefRenderHandler*>(client_.get()));
  EXPECT_EQ(client->GetRequestHandler().get(), static_cast<CefRequestHandler*>(client_.get()));
  EXPECT_FALSE(client->GetAudioHandler());
  EXPECT_FALSE(client->GetCommandHandler());
  EXPECT_FALSE(client->GetFrameHandler());
  EXPECT_FALSE(client->GetPrintHandler());
  EXPECT_FALSE(client->GetCustomHandler());
  // A handler pointer holds the one count of the whole object.
  CefRefPtr<CefLoadHandler> load = client->GetLoadHandler();
  EXPECT_FALSE(client_->HasOneRef());
  load = nullptr;
  EXPECT_TRUE(client_->HasOneRef());
}

struct PerfCase {
  const char* name;
  std::function<void(XCefClient&)> event;
  QStringList expected;
};

TEST_F(ClientEvents, EachEventSendsItsPerformanceEvent) {
  CefRefPtr<CefBrowser> browser = new BrowserWithMainFrame;
  CefRefPtr<CefBrowser> noMain = new TestCefBrowser;
  CefRefPtr<CefFrame> main = new MainFrame;
  CefRefPtr<CefFrame> sub = new TestCefFrame;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://next/");
  host_.answers.text = "A";
  host_.answers.flag = true;
  const QString identity =
      R"("appId":"A","browserId":0,"containerName":"A","isCreatedByJSApi":true,"isOsr":true,"isUseJSApi":true)";
  const std::vector<PerfCase> cases = {
      {"loading", [&](XCefClient& c) { c.OnLoadingStateChange(browser, true, false, false); }, {"4 {}"}},
      {"loaded", [&](XCefClient& c) { c.OnLoadingStateChange(browser, false, false, false); },
       {R"(12 {"url":"http://main/"})"}},
      {"loaded without a main frame", [&](XCefClient& c) { c.OnLoadingStateChange(noMain, false, false, false); },
       {"12 {}"}},
      {"load start", [&](XCefClient& c) { c.OnLoadStart(browser, main, TT_LINK); }, {"6 {}"}},
      {"sub-frame load start", [&](XCefClient& c) { c.OnLoadStart(browser, sub, TT_LINK); }, {}},
      {"load end", [&](XCefClient& c) { c.OnLoadEnd(browser, main, 203); }, {R"(7 {"httpCode":203})"}},
      {"sub-frame load end", [&](XCefClient& c) { c.OnLoadEnd(browser, sub, 200); }, {}},
      {"load error", [&](XCefClient& c) { c.OnLoadError(browser, main, ERR_FAILED, "x", "http://f/"); },
       {R"(8 {"errorCode":-2})"}},
      {"sub-frame load error", [&](XCefClient& c) { c.OnLoadError(browser, sub, ERR_FAILED, "x", "http://f/"); }, {}},
      {"render view ready", [&](XCefClient& c) { c.OnRenderViewReady(browser); }, {"9 {}"}},
      {"document available", [&](XCefClient& c) { c.OnDocumentAvailableInMainFrame(browser); }, {"10 {}"}},
      {"render process gone", [&](XCefClient& c) { c.OnRenderProcessTerminated(browser, TS_PROCESS_CRASHED); },
       {"13 {}"}},
      {"created", [&](XCefClient& c) { c.OnAfterCreated(browser); },
       {"3 {" + identity + R"(,"traceId":"A"})"}},
      {"main-frame navigation", [&](XCefClient& c) { c.OnBeforeBrowse(browser, main, request, false, false); },
       {R"(5 {"appId":"A","browserId":0,"containerName":"A","isCreatedByJSApi":true,"isForbidden":true,"isOsr":true,)"
        R"("isUseJSApi":true,"traceId":"A","url":"http://next/"})"}},
      {"sub-frame navigation", [&](XCefClient& c) { c.OnBeforeBrowse(browser, sub, request, false, false); }, {}},
      {"focus", [&](XCefClient& c) { c.OnGotFocus(browser); }, {}},
  };
  for (const PerfCase& test : cases) {
    SCOPED_TRACE(test.name);
    client_->events.clear();
    test.event(*client_);
    EXPECT_EQ(client_->events, test.expected);
  }
}

// One record of the host's calls and the performance events: the load events and a navigation call
// the host first, the page-life events and a crash send their performance event first, and a new
// browser's questions come before its event, the host's notice after it.
TEST_F(ClientEvents, TheOrderOfHostCallAndPerformanceEvent) {
  CefRefPtr<CefBrowser> browser = new BrowserWithMainFrame;
  CefRefPtr<CefFrame> main = new MainFrame;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://next/");
  const std::vector<PerfCase> cases = {
      {"loading", [&](XCefClient& c) { c.OnLoadingStateChange(browser, true, false, false); },
       {"OnLoadingStateChange(@, true, false, false)", "perf 4 {}"}},
      {"loaded", [&](XCefClient& c) { c.OnLoadingStateChange(browser, false, true, false); },
       {"OnLoadingStateChange(@, false, true, false)", R"(perf 12 {"url":"http://main/"})"}},
      {"load start", [&](XCefClient& c) { c.OnLoadStart(browser, main, TT_LINK); },
       {"OnLoadStart(@, @, 0)", "perf 6 {}"}},
      {"load end", [&](XCefClient& c) { c.OnLoadEnd(browser, main, 204); },
       {"OnLoadEnd(@, @, 204)", R"(perf 7 {"httpCode":204})"}},
      {"load error", [&](XCefClient& c) { c.OnLoadError(browser, main, ERR_FAILED, "x", "http://f/"); },
       {"OnLoadError(@, @, -2, 'x', 'http://f/')", R"(perf 8 {"errorCode":-2})"}},
      {"main-frame navigation", [&](XCefClient& c) { c.OnBeforeBrowse(browser, main, request, true, false); },
       {"GetUrlBlockLevel(*0)", "GetAppId(*'')", "OnBeforeBrowse(@, @, @, true, false, *false)", "GetTraceId(*'')",
        "GetContainerInfo(*'', *false, *false, *false)",
        R"(perf 5 {"appId":"","browserId":0,"containerName":"","isCreatedByJSApi":false,"isForbidden":false,)"
        R"("isOsr":false,"isUseJSApi":false,"traceId":"","url":"http://next/"})"}},
      {"render view ready", [&](XCefClient& c) { c.OnRenderViewReady(browser); },
       {"perf 9 {}", "OnRenderViewReady(@)"}},
      {"document available", [&](XCefClient& c) { c.OnDocumentAvailableInMainFrame(browser); },
       {"perf 10 {}", "OnDocumentAvailableInMainFrame(@)"}},
      {"render process gone", [&](XCefClient& c) { c.OnRenderProcessTerminated(browser, TS_PROCESS_CRASHED); },
       {"perf 13 {}", QString("OnRenderProcessTerminated(@, %1)").arg(int(TS_PROCESS_CRASHED))}},
      {"created", [&](XCefClient& c) { c.OnAfterCreated(browser); },
       {"GetAppId(*'')", "GetTraceId(*'')", "GetContainerInfo(*'', *false, *false, *false)",
        R"(perf 3 {"appId":"","browserId":0,"containerName":"","isCreatedByJSApi":false,"isOsr":false,)"
        R"("isUseJSApi":false,"traceId":""})",
        "OnAfterCreated(@)"}},
  };
  client_->sequence = &host_;
  for (const PerfCase& test : cases) {
    SCOPED_TRACE(test.name);
    host_.clearCalls();
    test.event(*client_);
    EXPECT_EQ(host_.calls(), test.expected);
  }
  client_->sequence = nullptr;
}

TEST_F(ClientEvents, APerformanceEventReachesTheClientsRecord) {
  fpsuite::SuiteInstall install;
  CefRefPtr<CefBrowser> browser = new BrowserWithMainFrame;
  CefRefPtr<XCefClient> client = new XCefClient(&host_, std::make_unique<XJSCefPerfManager>(true, XJSPerfClock::system(), sendPerfReport));
  host_.answers.text = "app";
  client->OnAfterCreated(browser);
  EXPECT_NE(client->perfManager()->current().after_created, 0);
  EXPECT_EQ(client->perfManager()->current().app_id, "app");
  client->ResetCefPerfTiming();
  EXPECT_EQ(client->perfManager()->current().after_created, 0);
  client->SetPerfReportRate(0);
  EXPECT_TRUE(client->perfManager()->isDisabled());

  // Without a manager the events still reach the host, and the record's operations do nothing.
  CefRefPtr<XCefClient> bare = new XCefClient(&host_, nullptr);
  host_.clearCalls();
  bare->OnLoadStart(browser, browser->GetMainFrame(), TT_LINK);
  bare->ResetCefPerfTiming();
  bare->SetPerfReportRate(5);
  EXPECT_EQ(host_.callsOf("OnLoadStart"), QStringList{"OnLoadStart(@, @, 0)"});
}

TEST_F(ClientEvents, APopupGetsANewClientAndTheHostsOutValues) {
  CefRefPtr<CefBrowser> browser = new BrowserWithMainFrame;
  CefRefPtr<CefFrame> main = new MainFrame;
  RecordingHostClient popupHost;
  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  IJSApiCefDictionaryValue* hostDictionary = nullptr;
  wrapCefDictionaryValue(dictionary, &hostDictionary);
  host_.answers.client = &popupHost;
  host_.answers.extraInfo = hostDictionary;

  CefPopupFeatures features;
  features.x = 10;
  features.xSet = 1;
  CefWindowInfo windowInfo;
  windowInfo.x = 99;
  CefBrowserSettings settings;
  CefRefPtr<CefClient> client = new ForeignClient;
  CefRefPtr<CefDictionaryValue> extraInfo = CefDictionaryValue::Create();
  bool noJavascriptAccess = false;
  EXPECT_FALSE(client_->OnBeforePopup(browser, main, "http://popup/", "win", WOD_NEW_POPUP, true, features, windowInfo,
                                      client, settings, extraInfo, &noJavascriptAccess));
  EXPECT_EQ(host_.callsOf("OnBeforePopup"),
            QStringList{"OnBeforePopup(@, @, 'http://popup/', 'win', 5, true, {10,1,0,0,0,0,0,0}, ptr, *null, ptr, "
                        "*null, *false, *false)"});
  auto* popupClient = dynamic_cast<XCefClient*>(client.get());
  ASSERT_TRUE(popupClient);
  EXPECT_EQ(popupClient->hostClient(), &popupHost);
  EXPECT_EQ(popupHost.refs(), 3u) << "the host's out reference is released";
  EXPECT_EQ(windowInfo.x, 0) << "the host's window record, converted";
  EXPECT_TRUE(extraInfo && extraInfo->IsSame(dictionary));
  EXPECT_NE(popupClient->perfManager()->current().before_popup, 0) << "the popup's record starts at the decision";
  EXPECT_TRUE(client_->events.isEmpty()) << "the opener's record has no popup event";
  client = nullptr;
  EXPECT_EQ(popupHost.refs(), 1u);

  // A popup the host lets open without a client of its own keeps the opener's host client behind a
  // library client; a popup the host cancels gets no popup event.
  host_.answers.client = nullptr;
  host_.answers.flag = true;
  EXPECT_TRUE(client_->OnBeforePopup(browser, main, "http://popup/", "", WOD_NEW_POPUP, false, features, windowInfo,
                                     client, settings, extraInfo, &noJavascriptAccess));
  popupClient = dynamic_cast<XCefClient*>(client.get());
  ASSERT_TRUE(popupClient);
  EXPECT_EQ(popupClient->hostClient(), &host_);
  EXPECT_EQ(popupClient->perfManager()->current().before_popup, 0);
  EXPECT_TRUE(noJavascriptAccess) << "CEF's own flag, as the host left it";
  client = nullptr;
  hostDictionary->Release();
}

// The popup's record starts at the decision only when the host lets the popup open from the opener's
// main frame; the opener's own record hears nothing of it.
TEST_F(ClientEvents, OnlyAPopupOpenedFromTheMainFrameStartsItsRecordAtTheDecision) {
  CefRefPtr<CefBrowser> browser = new BrowserWithMainFrame;
  struct Case {
    const char* opener;
    CefRefPtr<CefFrame> frame;
    bool cancelled;
    bool started;
  };
  const Case cases[] = {
      {"the main frame", new MainFrame, false, true},
      {"a sub-frame", new TestCefFrame, false, false},
      {"no frame", nullptr, false, false},
      {"the main frame, cancelled by the host", new MainFrame, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opener);
    host_.answers.flag = c.cancelled;
    CefPopupFeatures features;
    CefWindowInfo windowInfo;
    CefBrowserSettings settings;
    CefRefPtr<CefClient> client;
    CefRefPtr<CefDictionaryValue> extraInfo;
    bool noJavascriptAccess = false;
    EXPECT_EQ(client_->OnBeforePopup(browser, c.frame, "http://popup/", "", WOD_NEW_POPUP, true, features,
                                     windowInfo, client, settings, extraInfo, &noJavascriptAccess),
              c.cancelled);
    auto* popupClient = dynamic_cast<XCefClient*>(client.get());
    ASSERT_NE(popupClient, nullptr);
    ASSERT_NE(popupClient->perfManager(), nullptr);
    EXPECT_EQ(popupClient->perfManager()->current().before_popup > 0, c.started);
    EXPECT_TRUE(client_->events.isEmpty());
    client = nullptr;
    host_.releaseKept();
  }
}

// A browser whose host has a window of the stand-in's.
class WindowedHost : public TestCefBrowserHost {
 public:
  explicit WindowedHost(HWND window) : window_(window) {}
  CefWindowHandle GetWindowHandle() override { return window_; }

 private:
  const HWND window_;
};
class BrowserInWindow : public TestCefBrowser {
 public:
  explicit BrowserInWindow(HWND window) : host_(new WindowedHost(window)) {}
  CefRefPtr<CefBrowserHost> GetHost() override { return host_; }

 private:
  const CefRefPtr<CefBrowserHost> host_;
};

// A window of the calling thread's.
HWND newWindow() {
  return CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

// A host client that answers DoClose with the two answers it is given.
class ClosingHost : public RecordingHostClient {
 public:
  HRESULT DoClose(IJSApiCefBrowser* browser, bool* destroyWindow, bool* result) override {
    RecordingHostClient::DoClose(browser, destroyWindow, result);
    *destroyWindow = destroy;
    *result = closes;
    return S_OK;
  }
  bool destroy = false;  // the browser's window is to go at once
  bool closes = false;   // the host takes care of the close
};

// On CEF's UI thread (the test's), a window the host wants gone goes at once, and CEF then hears that
// the close is taken care of, whatever the host's own answer.
TEST_F(ClientEvents, DoCloseDestroysTheWindowAtOnceWhenTheHostAsksAndThenTellsCefTheCloseIsTakenCareOf) {
  ASSERT_TRUE(CefCurrentlyOn(TID_UI));
  struct Case {
    const char* host;
    bool destroy;
    bool closes;
    bool cefHears;
  };
  const Case cases[] = {
      {"leaves the close to CEF", false, false, false},
      {"closes the browser itself", false, true, true},
      {"wants the window gone", true, false, true},
      {"wants the window gone and closes itself", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    ClosingHost host;
    host.destroy = c.destroy;
    host.closes = c.closes;
    CefRefPtr<XCefClient> client = new XCefClient(&host, nullptr);
    const HWND window = newWindow();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(client->DoClose(new BrowserInWindow(window)), c.cefHears);
    EXPECT_EQ(IsWindow(window) == FALSE, c.destroy);
    EXPECT_EQ(host.calls(), QStringList{"DoClose(@, *false, *false)"});
    if (IsWindow(window)) DestroyWindow(window);
    client = nullptr;
    host.releaseKept();
    EXPECT_EQ(host.refs(), 1u);
  }
}

// A window belongs to the thread that made it, CEF's UI thread: asked from another thread, the client
// posts the destruction there, and the task holds the client until it has run.
TEST_F(ClientEvents, AWindowToDestroyOffTheUiThreadGoesThereInATaskThatHoldsTheClient) {
  ClosingHost host;
  host.destroy = true;
  CefRefPtr<XCefClient> client = new XCefClient(&host, nullptr);
  const HWND window = newWindow();
  ASSERT_TRUE(IsWindow(window));
  CefRefPtr<CefBrowser> browser = new BrowserInWindow(window);
  bool answer = false;
  std::thread other([&] {
    EXPECT_FALSE(CefCurrentlyOn(TID_UI));
    answer = client->DoClose(browser);
  });
  other.join();
  EXPECT_TRUE(answer);
  EXPECT_TRUE(IsWindow(window)) << "TID_UI, the test's thread, has run nothing since";
  client = nullptr;
  host.releaseKept();
  EXPECT_EQ(host.refs(), 3u) << "the posted task holds the client, which holds its two references";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_FALSE(IsWindow(window)) << "destroyed when TID_UI ran the task";
  EXPECT_EQ(host.refs(), 1u) << "the client went with the task";
  if (IsWindow(window)) DestroyWindow(window);
}

// The process's service, for the parts of the client that reach its registry and URL block manager.
// Hosts that no rule names go to the online check, which answers "unknown" at once: the network
// module is installed without a check service, in a process with the host's Qt application.
class ClientWithService : public ClientEvents {
 protected:
  void SetUp() override {
    hostApplication();
    urlblock_test::installNetworkModule(install_);
    ClientEvents::SetUp();
    service_ = new XJCXS_RefCountWarp<XFrameport>;
    xframeport_detail::setServiceInstance(service_);
  }
  void TearDown() override {
    service_->Release();
    ClientEvents::TearDown();
  }
  // Decides two navigations of one frame, so that the decision of the page it shows is kept while
  // the second is pending.
  XJSCefUrlBlockManager& keepADecision(int browserId, int64 frameId) {
    XJSCefUrlBlockManager& manager = *service_->GetUrlBlockManager();
    IJSApiCefFrame* frame = nullptr;
    wrapCefFrame(new NumberedCefFrame(frameId, true), &frame);
    EXPECT_EQ(manager.CheckUrl(2, "https://first.unknown.test/", browserId, frame, true, QString()), 3);
    EXPECT_EQ(manager.CheckUrl(2, "https://second.unknown.test/", browserId, frame, true, QString()), 3);
    frame->Release();
    EXPECT_EQ(manager.keptDecisionCount(), 1u);
    return manager;
  }

  XJCXS_RefCountWarp<XFrameport>* service_ = nullptr;
};

TEST_F(ClientWithService, ACommitOrAnErrorPageEndsTheKeptDecisionOfTheFrameAndACancelDoesNot) {
  CefRefPtr<CefBrowser> browser = new NumberedCefBrowser(41);
  CefRefPtr<CefFrame> frame = new NumberedCefFrame(7, true);
  XJSCefUrlBlockManager& manager = keepADecision(41, 7);
  client_->OnLoadStart(browser, frame, TT_LINK);
  EXPECT_EQ(manager.keptDecisionCount(), 0u);

  keepADecision(41, 7);
  client_->OnLoadError(browser, frame, ERR_ABORTED, "aborted", "https://second.unknown.test/");
  EXPECT_EQ(manager.keptDecisionCount(), 1u) << "a cancelled navigation leaves the page";
  client_->OnLoadError(browser, frame, ERR_NAME_NOT_RESOLVED, "no", "https://second.unknown.test/");
  EXPECT_EQ(manager.keptDecisionCount(), 0u);
  manager.RemoveBrowser(41);
}

TEST_F(ClientWithService, ALoadErrorOfADeniedFrameIsAccessDeniedAndOfARestrictedFrameKeepsItsCode) {
  XJSCefUrlBlockManager& manager = *service_->GetUrlBlockManager();
  CefRefPtr<CefBrowser> browser = new NumberedCefBrowser(45);
  struct Case {
    int level;
    int64 frameId;
    const char* url;
    int reason;
    int reported;
  } cases[] = {
      {0, 11, "https://denied.unknown.test/", URL_BLOCK_REASON_DENIED, ERR_ACCESS_DENIED},
      {2, 12, "https://restricted.unknown.test/", URL_BLOCK_REASON_RESTRICTED, ERR_ABORTED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    IJSApiCefFrame* frame = nullptr;
    wrapCefFrame(new NumberedCefFrame(c.frameId, true), &frame);
    EXPECT_EQ(manager.CheckUrl(c.level, c.url, 45, frame, true, QString()), c.reason);
    frame->Release();
    host_.clearCalls();
    client_->events.clear();
    // The cancelled navigation's error, with the host in another letter case than the decision's.
    QString failed = QString::fromUtf8(c.url).toUpper().replace("HTTPS", "https");
    client_->OnLoadError(browser, new NumberedCefFrame(c.frameId, true), ERR_ABORTED, "aborted", failed.toStdString());
    EXPECT_EQ(host_.callsOf("OnLoadError"),
              QStringList{QString("OnLoadError(@, @, %1, 'aborted', '%2')").arg(c.reported).arg(failed)});
    EXPECT_EQ(client_->events, QStringList{QString(R"(8 {"errorCode":%1})").arg(c.reported)});
  }
  manager.RemoveBrowser(45);
}

TEST_F(ClientWithService, ACreatedBrowserIsRegisteredAndTheHostHearsOfItsCloseOnlyWhenItLeavesTheRegistry) {
  CefRefPtr<CefBrowser> browser = new NumberedCefBrowser(42);
  CefRefPtr<CefBrowser> sameBrowser = new NumberedCefBrowser(42);
  client_->OnAfterCreated(browser);
  client_->OnAfterCreated(sameBrowser);
  EXPECT_EQ(service_->GetBrowserManager()->Get(42), sameBrowser);
  client_->OnBeforeClose(browser);
  EXPECT_EQ(host_.callsOf("OnBeforeClose"), QStringList{"OnBeforeClose(@)"})
      << "both registrations of the browser go at once";
  EXPECT_FALSE(service_->GetBrowserManager()->Get(42));
  client_->OnBeforeClose(browser);
  EXPECT_EQ(host_.callsOf("OnBeforeClose").size(), 1) << "a browser no longer registered is not closed twice";
}

// A browser object that is the same as itself only, so that two of one identifier can be registered.
class DistinctBrowser : public NumberedCefBrowser {
 public:
  using NumberedCefBrowser::NumberedCefBrowser;
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == this; }
};

// The close of a browser object drops every decision of the browser's identifier, kept ones too, even
// while the registry still holds another object of it and the host is not told yet.
TEST_F(ClientWithService, ClosingABrowserDropsTheDecisionsOfItsFramesWhetherOrNotTheHostIsTold) {
  XJSCefUrlBlockManager& manager = *service_->GetUrlBlockManager();
  const auto deny = [&](int browserId, int64 frameId) {
    IJSApiCefFrame* frame = nullptr;
    wrapCefFrame(new NumberedCefFrame(frameId, true), &frame);
    EXPECT_EQ(manager.CheckUrl(0, "https://denied.unknown.test/", browserId, frame, true, QString()),
              URL_BLOCK_REASON_DENIED);
    frame->Release();
  };
  deny(46, 13);
  deny(47, 14);
  keepADecision(46, 15);
  CefRefPtr<CefBrowser> first = new DistinctBrowser(46);
  CefRefPtr<CefBrowser> second = new DistinctBrowser(46);
  client_->OnAfterCreated(first);
  client_->OnAfterCreated(second);
  host_.clearCalls();

  client_->OnBeforeClose(first);
  EXPECT_TRUE(host_.callsOf("OnBeforeClose").isEmpty()) << "the registry still holds the second object";
  EXPECT_EQ(manager.GetFrameBlockReason(46, 13), URL_BLOCK_REASON_NONE);
  EXPECT_EQ(manager.GetFrameBlockReason(46, 15), URL_BLOCK_REASON_NONE);
  EXPECT_EQ(manager.keptDecisionCount(), 0u);
  EXPECT_EQ(manager.GetFrameBlockReason(47, 14), URL_BLOCK_REASON_DENIED) << "another browser's stay";

  deny(46, 13);
  client_->OnBeforeClose(second);
  EXPECT_EQ(host_.callsOf("OnBeforeClose"), QStringList{"OnBeforeClose(@)"});
  EXPECT_EQ(manager.GetFrameBlockReason(46, 13), URL_BLOCK_REASON_NONE);
  manager.RemoveBrowser(47);
}

TEST_F(ClientEvents, AStandaloneLoadHandlerForwardsAndLogsAndFeedsNoRecord) {
  EXPECT_FALSE(wrapHostLoadHandler(nullptr));
  CefRefPtr<CefLoadHandler> handler = wrapHostLoadHandler(&host_);
  EXPECT_EQ(host_.refs(), 4u);
  CefRefPtr<CefBrowser> browser = new NumberedCefBrowser(43);
  CefRefPtr<CefFrame> frame = new NumberedCefFrame(9, true);
  handler->OnLoadingStateChange(browser, true, true, false);
  handler->OnLoadStart(browser, frame, TT_FORM_SUBMIT);
  handler->OnLoadEnd(browser, frame, 500);
  handler->OnLoadError(browser, frame, ERR_TIMED_OUT, "late", "http://slow.test/");
  handler->OnLoadingStateChange(browser, false, true, false);
  EXPECT_EQ(host_.calls(), (QStringList{"OnLoadingStateChange(@, true, true, false)",
                                        QString("OnLoadStart(@, @, %1)").arg(int(TT_FORM_SUBMIT)),
                                        "OnLoadEnd(@, @, 500)",
                                        QString("OnLoadError(@, @, %1, 'late', 'http://slow.test/')").arg(int(ERR_TIMED_OUT)),
                                        "OnLoadingStateChange(@, false, true, false)"}));
  QStringList lines;
  for (const fpsuite::LogLine& line : install_.logLines())
    if (line.level == "Info" && line.message.startsWith("[XJSLoadHandler::")) lines << line.message;
  // The frame's URL is read from its wrapper, which reads CEF's frame (empty here).
  EXPECT_EQ(lines, (QStringList{"[XJSLoadHandler::OnLoadingStateChange]BrowserId: 43, isLoading: 1",
                                "[XJSLoadHandler::OnLoadStart]BrowserId: 43, url: ",
                                "[XJSLoadHandler::OnLoadEnd]BrowserId: 43, httpStatusCode: 500, url: ",
                                QString("[XJSLoadHandler::OnLoadError]BrowserId: 43, errorCode: %1, errorText: late, "
                                        "failedUrl: http://slow.test/").arg(int(ERR_TIMED_OUT)),
                                "[XJSLoadHandler::OnLoadingStateChange]BrowserId: 43, isLoading: 0"}));
  handler = nullptr;
  EXPECT_EQ(host_.refs(), 3u);
}

TEST_F(ClientEvents, TheClientsOwnLogLines) {
  CefRefPtr<CefBrowser> browser = new NumberedCefBrowser(44);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://res.test/a.js");
  bool disableDefault = false;
  client_->OnAfterCreated(browser);
  client_->OnRenderViewReady(browser);
  EXPECT_FALSE(client_->GetResourceRequestHandler(browser, new NumberedCefFrame(3, true), request, false, false, "",
                                                  disableDefault));
  client_->OnDocumentAvailableInMainFrame(browser);
  QStringList lines;
  for (const fpsuite::LogLine& line : install_.logLines())
    if (line.level == "Info" && line.message.startsWith("[XCefClient::")) lines << line.message;
  EXPECT_EQ(lines, (QStringList{"[XCefClient::OnAfterCreated]BrowserId: 44", "[XCefClient::OnRenderViewReady]BrowserId: 44",
                                QString("[XCefClient::GetResourceRequestHandler]browser 44,  ResourceType: %1, url: "
                                        "http://res.test/a.js").arg(int(request->GetResourceType()))}));
}

// Real navigations of the stand-in's browsers.
class ClientBrowser : public ClientEvents {
 protected:
  void TearDown() override {
    if (browser_) {
      browser_->GetHost()->CloseBrowser(true);
      EXPECT_TRUE(cef_test_driver::RunUntilIdle());
      browser_ = nullptr;
    }
    EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
    ClientEvents::TearDown();
  }
  void open(const std::string& url) {
    CefWindowInfo info;
    CefBrowserSettings settings;
    browser_ = CefBrowserHost::CreateBrowserSync(info, client_.get(), url, settings, nullptr, nullptr);
    ASSERT_TRUE(browser_);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  }
  // The host's load calls so far.
  QStringList loadCalls() const {
    QStringList calls;
    for (const QString& call : host_.calls())
      if (call.startsWith("OnLoadingStateChange(") || call.startsWith("OnLoadStart(") ||
          call.startsWith("OnLoadEnd(") || call.startsWith("OnLoadError("))
        calls << call;
    return calls;
  }
  CefRefPtr<CefBrowser> browser_;
};

TEST_F(ClientBrowser, ALoadedPageAndItsSubFrame) {
  cef_test_driver::Page page;
  page.sub_frames = {{"child", "http://child.test/"}};
  cef_test_driver::DefinePage("http://page.test/", page);
  cef_test_driver::DefinePage("http://child.test/", cef_test_driver::Page());
  open("http://page.test/");
  EXPECT_EQ(loadCalls(), (QStringList{"OnLoadingStateChange(@, true, false, false)", "OnLoadStart(@, @, 1)",
                                      "OnLoadStart(@, @, 3)", "OnLoadEnd(@, @, 200)", "OnLoadEnd(@, @, 200)",
                                      "OnLoadingStateChange(@, false, false, false)"}));
  QStringList loadEvents;
  for (const QString& event : client_->events)
    if (!event.startsWith("3 ") && !event.startsWith("5 ") && !event.startsWith("9 ") && !event.startsWith("10 "))
      loadEvents << event;
  // The sub-frame's load start and end reach the host only.
  EXPECT_EQ(loadEvents, (QStringList{"4 {}", "6 {}", R"(7 {"httpCode":200})",
                                     R"(12 {"url":"http://page.test/"})"}));
}

TEST_F(ClientBrowser, AFailedLoadReportsCefsErrorToHostAndRecord) {
  cef_test_driver::Page page;
  page.error_code = ERR_CONNECTION_RESET;
  page.error_text = "reset";
  cef_test_driver::DefinePage("http://broken.test/", page);
  open("http://broken.test/");
  EXPECT_EQ(host_.callsOf("OnLoadError"),
            QStringList{QString("OnLoadError(@, @, %1, 'reset', 'http://broken.test/')").arg(int(ERR_CONNECTION_RESET))});
  EXPECT_TRUE(client_->events.contains(QString(R"(8 {"errorCode":%1})").arg(int(ERR_CONNECTION_RESET))));
}

}  // namespace
