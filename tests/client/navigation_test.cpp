// The browser client's policy events against a ready service: the navigation decision's outcome by
// reason and frame, the browser-block message, the browser process's own process messages, the
// render-process crash throttle and the blocked-host marking of load errors. The block decisions come
// from a scripted manager, so that each reason can be set; the service, CEF's messages and the
// desktop's browser (a URL handler registered with Qt) are real.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <windows.h>

#include "core/XCefClient.h"
#include "core/XFrameport.h"
#include "core/interfaces/jsapi_entry.h"
#include "core/interfaces/jsapi_records.h"
#include "desktop_url_recorder.h"
#include "include/cef_process_message.h"
#include "include/cef_request.h"
#include "include/cef_values.h"
#include "recording_host_client.h"
#include "suite_install.h"
#include "tests/bridge/test_cef_objects.h"
#include "tests/cef/cef_fixture.h"
#include "urlblock/XJSCefUrlBlockManager.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Answers every navigation with the reason it is given and every frame question from its sets; writes
// down what it was asked.
class ScriptedManager : public XJSCefUrlBlockManager {
 public:
  int CheckUrl(int level, const QString& url, int browserId, IJSApiCefFrame* frame, bool isMainFrame,
               const QString& appId) override {
    asked << QString("CheckUrl(%1, '%2', %3, %4, %5, '%6')")
                 .arg(level)
                 .arg(url)
                 .arg(browserId)
                 .arg(frame ? QString::number(frame->GetIdentifier()) : QString("null"))
                 .arg(isMainFrame ? 1 : 0)
                 .arg(appId);
    return reason;
  }
  bool IsFrameBlocked(int browserId, qint64 frameId, const QString& host) override {
    asked << QString("IsFrameBlocked(%1, %2, '%3')").arg(browserId).arg(frameId).arg(host);
    return blockedFrames.count(frameId) > 0;
  }
  bool IsFrameRestricted(int browserId, qint64 frameId, const QString& host) override {
    asked << QString("IsFrameRestricted(%1, %2, '%3')").arg(browserId).arg(frameId).arg(host);
    return restrictedFrames.count(frameId) > 0;
  }

  int reason = URL_BLOCK_REASON_NONE;
  std::set<qint64> blockedFrames;
  std::set<qint64> restrictedFrames;
  QStringList asked;
};

// A client judged by a given manager that writes down its performance events as "event {params}".
class PolicyClient : public XCefClient {
 public:
  PolicyClient(IJSApiCefClient* host, XJSCefUrlBlockManager* manager) : XCefClient(host, nullptr), manager_(manager) {}
  void UpdateCefPerfTiming(IJSApiCefBrowser*, int event, const QVariantMap& params) override {
    events << QString::number(event) + " " +
                  QString::fromUtf8(QJsonDocument::fromVariant(params).toJson(QJsonDocument::Compact));
  }
  QStringList events;

 protected:
  XJSCefUrlBlockManager* UrlBlockManager() override { return manager_; }

 private:
  XJSCefUrlBlockManager* manager_;
};

class PolicyBrowser : public TestCefBrowser {
 public:
  explicit PolicyBrowser(int id) : id_(id) {}
  int GetIdentifier() override { return id_; }

 private:
  int id_;
};

// A frame that writes down the process messages sent through it as "target name(int 0, 'string 1')".
class PolicyFrame : public TestCefFrame {
 public:
  PolicyFrame(int64 id, bool main, const std::string& url = std::string(), CefRefPtr<CefFrame> parent = nullptr)
      : id_(id), main_(main), url_(url), parent_(std::move(parent)) {}
  int64 GetIdentifier() override { return id_; }
  bool IsMain() override { return main_; }
  CefRefPtr<CefFrame> GetParent() override { return parent_; }
  bool IsValid() override { return true; }
  CefString GetURL() override { return url_; }
  void SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override {
    CefRefPtr<CefListValue> arguments = message->GetArgumentList();
    sent << QString("%1 %2(%3, '%4')")
                .arg(int(target))
                .arg(QString::fromStdString(message->GetName().ToString()))
                .arg(arguments->GetInt(0))
                .arg(QString::fromStdString(arguments->GetString(1).ToString()));
  }
  QStringList sent;

 private:
  int64 id_;
  bool main_;
  std::string url_;
  CefRefPtr<CefFrame> parent_;
};

constexpr int kBrowserId = 31;
constexpr int64 kMainFrameId = 700;
constexpr int64 kSubFrameId = 9000000000LL;  // wider than 32 bits

// A client of a ready service: the service initialised CEF on the test thread.
class ReadyService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    install_.setConfig("xsafe/deniedHosts", QStringList{"denied.test"});
    CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), false, false, &service_);
    ASSERT_NE(service_, nullptr);
    args_.instance = GetModuleHandleW(nullptr);
    ASSERT_TRUE(service_->Initialize(&args_, &settings_, nullptr, nullptr));
    client_ = new PolicyClient(&host_, &manager_);
  }
  void TearDown() override {
    client_ = nullptr;
    host_.releaseKept();
    EXPECT_EQ(host_.refs(), 1u);
    if (service_) {
      service_->Shutdown();
      service_->Release();
    }
  }

  // A navigation of frame to url; CEF's answer.
  bool navigate(CefRefPtr<PolicyFrame> frame, const std::string& url) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    return client_->OnBeforeBrowse(browser_, frame, request, true, false);
  }
  // The host's calls after its two questions, which every navigation asks first.
  QStringList hostCallsAfterQuestions() {
    QStringList calls = host_.calls();
    EXPECT_GE(calls.size(), 2);
    EXPECT_EQ(calls.mid(0, 2), (QStringList{QString("GetUrlBlockLevel(*0)"), QString("GetAppId(*'')")}));
    return calls.mid(2);
  }
  QStringList logLinesOf(const QString& where, const QString& level = "Info") const {
    QStringList lines;
    for (const fpsuite::LogLine& line : install_.logLines())
      if (line.level == level && line.message.startsWith("[" + where + "]")) lines << line.message;
    return lines;
  }

  fpsuite::SuiteInstall install_;
  IJSApiCefService* service_ = nullptr;
  JSApiCefMainArgs args_;
  JSApiCefSettings settings_;
  RecordingHostClient host_;
  ScriptedManager manager_;
  DesktopUrlRecorder desktop_;
  CefRefPtr<CefBrowser> browser_ = new PolicyBrowser(kBrowserId);
  CefRefPtr<PolicyClient> client_;
};

struct OutcomeCase {
  int reason;
  bool main;
  bool cancelled;
  QStringList hostCalls;  // after the two questions; FRAME and URL stand for the frame's and request's
  bool opened;            // in the desktop's browser
  bool browserBlock;      // the message to the frame's render process
  bool perfEvent;         // event 5
};

QStringList expand(QStringList calls, bool main) {
  for (QString& call : calls)
    call.replace("FRAME", main ? "-1" : QString::number(kSubFrameId)).replace("URL", "https://page.test/");
  return calls;
}

TEST_F(ReadyService, TheOutcomeOfANavigationByReasonAndFrame) {
  const QStringList hostDecides = {"OnBeforeBrowse(@, @, @, true, false, *false)"};
  const QStringList hostDecidesMain = {"OnBeforeBrowse(@, @, @, true, false, *false)", "GetTraceId(*'')",
                                       "GetContainerInfo(*'', *false, *false, *false)"};
  const QStringList told = {"OnNavigationBlocked(@, FRAME, 'URL')"};
  const std::vector<OutcomeCase> cases = {
      {0, true, false, hostDecidesMain, false, false, true},  {0, false, false, hostDecides, false, false, false},
      {1, true, true, {}, true, false, false},                {1, false, false, hostDecides, false, false, false},
      {2, true, true, {}, true, false, false},                {2, false, false, hostDecides, false, false, false},
      {3, true, false, hostDecidesMain, false, true, true},   {3, false, false, hostDecides, false, true, false},
      {4, true, true, {}, false, false, false},               {4, false, false, hostDecides, false, false, false},
      {5, true, true, told, false, false, false},             {5, false, true, told, false, false, false},
      {6, true, true, {}, false, false, false},               {6, false, false, hostDecides, false, false, false},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "reason " << c.reason << (c.main ? " main frame" : " sub-frame"));
    host_.clearCalls();
    client_->events.clear();
    manager_.reason = c.reason;
    CefRefPtr<PolicyFrame> frame = new PolicyFrame(c.main ? kMainFrameId : kSubFrameId, c.main);
    EXPECT_EQ(navigate(frame, "https://page.test/"), c.cancelled);
    EXPECT_EQ(hostCallsAfterQuestions(), expand(c.hostCalls, c.main));
    EXPECT_EQ(desktop_.takeOpened(), c.opened ? QStringList{"https://page.test/"} : QStringList());
    EXPECT_EQ(frame->sent, c.browserBlock ? QStringList{QString("1 CefProcessMessage_BrowserBlock(%1, '%2')")
                                                            .arg(kBrowserId)
                                                            .arg(frame->GetIdentifier())}
                                          : QStringList());
    EXPECT_EQ(client_->events.size(), c.perfEvent ? 1 : 0);
    // The decision was asked of the policy with the host's answers, and logged before anything else.
    EXPECT_EQ(manager_.asked.takeLast(), QString("CheckUrl(0, 'https://page.test/', %1, %2, %3, '')")
                                             .arg(kBrowserId)
                                             .arg(frame->GetIdentifier())
                                             .arg(c.main ? 1 : 0));
    EXPECT_EQ(logLinesOf("XCefClient::OnBeforeBrowse").takeLast(),
              QString("[XCefClient::OnBeforeBrowse]browser %1 , url: https://page.test/ trace:  level:0 frame:%2 "
                      "reason:%3")
                  .arg(kBrowserId)
                  .arg(c.main ? 1 : 0)
                  .arg(c.reason));
  }
}

TEST_F(ReadyService, TheHostsAnswersReachTheDecisionTheLogAndThePerformanceEvent) {
  host_.answers.number = 2;
  host_.answers.text = "shapes";
  host_.answers.flag = true;  // the host cancels
  manager_.reason = URL_BLOCK_REASON_NONE;
  CefRefPtr<PolicyFrame> frame = new PolicyFrame(kMainFrameId, true);
  EXPECT_TRUE(navigate(frame, "https://page.test/a"));
  EXPECT_EQ(manager_.asked, QStringList{QString("CheckUrl(2, 'https://page.test/a', %1, %2, 1, 'shapes')")
                                            .arg(kBrowserId)
                                            .arg(kMainFrameId)});
  EXPECT_EQ(logLinesOf("XCefClient::OnBeforeBrowse"),
            QStringList{QString("[XCefClient::OnBeforeBrowse]browser %1 , url: https://page.test/a trace: shapes "
                                "level:2 frame:1 reason:0")
                            .arg(kBrowserId)});
  EXPECT_EQ(client_->events,
            QStringList{QString(R"(5 {"appId":"shapes","browserId":%1,"containerName":"shapes","isCreatedByJSApi":true,)"
                                R"("isForbidden":true,"isOsr":true,"isUseJSApi":true,"traceId":"shapes",)"
                                R"("url":"https://page.test/a"})")
                            .arg(kBrowserId)});
}

struct BrowserBlockCase {
  const char* appId;
  bool hostCancels;
  bool main;
  bool sent;
};

TEST_F(ReadyService, ARestrictedPageIsToldUnlessTheHostCancelsOrTheAppIsTheRibbon) {
  const BrowserBlockCase cases[] = {
      {"shapes", false, true, true},     {"shapes", false, false, true},   {"shapes", true, true, false},
      {"shapes", true, false, false},    {"xjsribbon", false, true, false}, {"xjsribbon", false, false, false},
      {"XJSRIBBON", false, true, true},  {"XJSRibbon", false, false, true}, {"", false, true, true},
  };
  manager_.reason = URL_BLOCK_REASON_RESTRICTED;
  for (const BrowserBlockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "app '" << c.appId << "' host cancels " << c.hostCancels << " main " << c.main);
    host_.answers.text = c.appId;
    host_.answers.flag = c.hostCancels;
    CefRefPtr<PolicyFrame> frame = new PolicyFrame(c.main ? kMainFrameId : kSubFrameId, c.main);
    EXPECT_EQ(navigate(frame, "https://restricted.test/"), c.hostCancels);
    EXPECT_EQ(frame->sent.size(), c.sent ? 1 : 0);
  }
}

TEST_F(ReadyService, ADeniedPageOpensInTheDesktopsBrowserOnlyWhenTheRuntimeAllowsItsUrl) {
  struct Case {
    int reason;
    const char* url;
    QStringList opened;
  } cases[] = {
      {URL_BLOCK_REASON_DENIED, "https://allowed.test/p?q=1", {"https://allowed.test/p?q=1"}},
      {URL_BLOCK_REASON_INVALID_URL, "HTTP://Allowed.test/x", {"http://allowed.test/x"}},
      {URL_BLOCK_REASON_DENIED, "https://denied.test/", {}},
      {URL_BLOCK_REASON_INVALID_URL, "ftp://allowed.test/", {}},
      {URL_BLOCK_REASON_SCHEME, "https://allowed.test/", {}},
      {URL_BLOCK_REASON_FORBIDDEN, "https://allowed.test/", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    manager_.reason = c.reason;
    host_.clearCalls();
    EXPECT_TRUE(navigate(new PolicyFrame(kMainFrameId, true), c.url));
    EXPECT_EQ(desktop_.takeOpened(), c.opened);
    EXPECT_TRUE(host_.callsOf("OnBeforeBrowse").isEmpty());
  }
}

// CEF's stand-in started by the test, beside a service that never became ready.
class ServiceNotReady : public CefProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid());
    CefProcessTest::SetUp();
    client_ = new PolicyClient(&host_, &manager_);
  }
  void TearDown() override {
    client_ = nullptr;
    host_.releaseKept();
    CefProcessTest::TearDown();
  }

  fpsuite::SuiteInstall install_;
  RecordingHostClient host_;
  ScriptedManager manager_;
  CefRefPtr<PolicyClient> client_;
};

TEST_F(ServiceNotReady, WithoutAMessageTheRestrictedPageStillLoadsAsTheHostSays) {
  manager_.reason = URL_BLOCK_REASON_RESTRICTED;
  CefRefPtr<CefBrowser> browser = new PolicyBrowser(kBrowserId);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("https://restricted.test/");
  for (bool withService : {false, true}) {
    SCOPED_TRACE(withService ? "a service that is not ready" : "no service");
    IJSApiCefService* service = nullptr;
    if (withService) {
      CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), false, false, &service);
      ASSERT_NE(service, nullptr);
      ASSERT_NE(service->IsReady(), S_OK);
    }
    for (bool hostCancels : {false, true}) {
      host_.answers.flag = hostCancels;
      CefRefPtr<PolicyFrame> frame = new PolicyFrame(kSubFrameId, false);
      EXPECT_EQ(client_->OnBeforeBrowse(browser, frame, request, false, false), hostCancels);
      EXPECT_TRUE(frame->sent.isEmpty());
    }
    if (service) service->Release();
  }
}

// A process message of the given name with the given arguments (nothing, or a string or an int at 0).
CefRefPtr<CefProcessMessage> messageOf(const std::string& name, const QVariant& argument = QVariant()) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  if (argument.type() == QVariant::String)
    message->GetArgumentList()->SetString(0, argument.toString().toStdString());
  else if (argument.type() == QVariant::Int)
    message->GetArgumentList()->SetInt(0, argument.toInt());
  return message;
}

struct MessageCase {
  const char* name;
  std::string message;
  QVariant argument;
  int64 frameId;
  std::string frameUrl;
  bool handled;           // what CEF hears (the host answers true when asked)
  bool forwarded;         // the host was asked
  QStringList asked;      // of the policy
  QStringList events;     // performance events
};

TEST_F(ReadyService, TheBrowserProcessTakesItsOwnMessagesAndDropsCommandsOfRestrictedFrames) {
  constexpr int64 kRestricted = 5, kFree = 6;
  manager_.restrictedFrames = {kRestricted};
  const QString restrictedAsk = QString("IsFrameRestricted(%1, 5, 'page.test')").arg(kBrowserId);
  const QString freeAsk = QString("IsFrameRestricted(%1, 6, 'page.test')").arg(kBrowserId);
  const std::vector<MessageCase> cases = {
      {"execute, restricted frame", "CefProcessMessage_Execute", {}, kRestricted, "https://page.test/", false, false,
       {restrictedAsk}, {}},
      {"notify, restricted frame", "CefProcessMessage_NotifyExec", {}, kRestricted, "https://PAGE.test:443/x", false,
       false, {restrictedAsk}, {}},
      {"execute, free frame", "CefProcessMessage_Execute", {}, kFree, "https://page.test/", true, true, {freeAsk}, {}},
      {"notify, free frame", "CefProcessMessage_NotifyExec", {}, kFree, "https://page.test/", true, true, {freeAsk},
       {}},
      {"execute, empty frame URL", "CefProcessMessage_Execute", {}, kFree, "", false, false, {}, {}},
      {"execute, frame URL that does not parse", "CefProcessMessage_Execute", {}, kFree, "http://[::1", false, false,
       {}, {}},
      {"a command's name in other letters", "cefprocessmessage_execute", {}, kRestricted, "https://page.test/", true,
       true, {}, {}},
      {"page perf without arguments", "CefProcessMessage_CefPagePerf", {}, kFree, "https://page.test/", false, false,
       {}, {}},
      {"page perf with an empty string", "CefProcessMessage_CefPagePerf", QString(""), kFree, "https://page.test/",
       false, false, {}, {}},
      {"page perf with an int", "CefProcessMessage_CefPagePerf", 7, kFree, "https://page.test/", false, false, {}, {}},
      {"page perf", "CefProcessMessage_CefPagePerf", QString(R"({"a":1})"), kRestricted, "https://page.test/", true,
       false, {}, {R"(11 {"pagePerf":"{\"a\":1}"})"}},
      {"page perf's name in other letters", "CefProcessMessage_CEFPAGEPERF", QString("x"), kFree, "", true, true, {},
       {}},
      {"another message", "app.message", QString("x"), kRestricted, "", true, true, {}, {}},
  };
  host_.answers.flag = true;
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    host_.clearCalls();
    manager_.asked.clear();
    client_->events.clear();
    CefRefPtr<PolicyFrame> frame = new PolicyFrame(c.frameId, true, c.frameUrl);
    EXPECT_EQ(client_->OnProcessMessageReceived(browser_, frame, PID_RENDERER, messageOf(c.message, c.argument)),
              c.handled);
    EXPECT_EQ(host_.callsOf("OnProcessMessageReceived"),
              c.forwarded ? QStringList{"OnProcessMessageReceived(@, @, *1, @, *false)"} : QStringList());
    EXPECT_EQ(manager_.asked, c.asked);
    EXPECT_EQ(client_->events, c.events);
  }
}

// A frame without a web host (about:blank, about:srcdoc, data:, blob:) is its parent's to script, so its
// command messages are judged by its nearest ancestor with a web host, up to the main frame.
TEST_F(ReadyService, CommandsOfAHostlessFrameAreJudgedByItsParent) {
  constexpr int64 kRestrictedMain = 5, kFreeMain = 6, kChild = 7, kGrandchild = 8;
  manager_.restrictedFrames = {kRestrictedMain};
  CefRefPtr<CefFrame> restrictedMain = new PolicyFrame(kRestrictedMain, true, "https://page.test/");
  CefRefPtr<CefFrame> freeMain = new PolicyFrame(kFreeMain, true, "https://free.test/");
  const auto ask = [](int64 frame, const char* host) {
    return QString("IsFrameRestricted(%1, %2, '%3')").arg(kBrowserId).arg(frame).arg(host);
  };
  const struct {
    const char* name;
    CefRefPtr<PolicyFrame> frame;
    bool forwarded;
    QStringList asked;
  } cases[] = {
      {"about:blank child of a restricted page", new PolicyFrame(kChild, false, "about:blank", restrictedMain), false,
       {ask(kChild, ""), ask(kRestrictedMain, "page.test")}},
      {"about:srcdoc child of a restricted page", new PolicyFrame(kChild, false, "about:srcdoc", restrictedMain),
       false, {ask(kChild, ""), ask(kRestrictedMain, "page.test")}},
      {"data: child of a restricted page", new PolicyFrame(kChild, false, "data:text/html,x", restrictedMain), false,
       {ask(kChild, ""), ask(kRestrictedMain, "page.test")}},
      {"blob: child of a restricted page",
       new PolicyFrame(kChild, false, "blob:https://page.test/0a1b", restrictedMain), false,
       {ask(kChild, ""), ask(kRestrictedMain, "page.test")}},
      {"blank in blank in a restricted page",
       new PolicyFrame(kGrandchild, false, "about:blank", new PolicyFrame(kChild, false, "about:blank", restrictedMain)),
       false, {ask(kGrandchild, ""), ask(kChild, ""), ask(kRestrictedMain, "page.test")}},
      {"about:blank child of a free page", new PolicyFrame(kChild, false, "about:blank", freeMain), true,
       {ask(kChild, ""), ask(kFreeMain, "free.test")}},
      {"a web child of a restricted page is judged on its own",
       new PolicyFrame(kChild, false, "https://other.test/", restrictedMain), true, {ask(kChild, "other.test")}},
      {"a blank main frame with no decision", new PolicyFrame(kFreeMain, true, "about:blank"), true,
       {ask(kFreeMain, "")}},
      {"a blank child whose parent is gone", new PolicyFrame(kChild, false, "about:blank"), false, {ask(kChild, "")}},
  };
  host_.answers.flag = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_.clearCalls();
    manager_.asked.clear();
    EXPECT_EQ(client_->OnProcessMessageReceived(browser_, c.frame, PID_RENDERER,
                                                messageOf("CefProcessMessage_Execute", QVariant())),
              c.forwarded);
    EXPECT_EQ(host_.callsOf("OnProcessMessageReceived").size(), c.forwarded ? 1 : 0);
    EXPECT_EQ(manager_.asked, c.asked);
  }
}

TEST_F(ReadyService, RenderProcessCrashesReachTheHostSixTimesPerWindow) {
  using namespace std::chrono;
  CrashThrottle::Clock::time_point now = CrashThrottle::Clock::time_point(hours(24 * 365));
  client_->SetCrashClock([&now] { return now; });
  std::string forwarded;
  const auto crash = [&] {
    const int before = host_.callsOf("OnRenderProcessTerminated").size();
    client_->OnRenderProcessTerminated(browser_, TS_PROCESS_CRASHED);
    forwarded += host_.callsOf("OnRenderProcessTerminated").size() > before ? 'F' : '-';
  };
  for (int i = 0; i < 7; ++i) {
    crash();
    now += seconds(10);
  }
  now += CrashThrottle::kWindow - seconds(71);  // 599 s after the window opened
  crash();
  now += seconds(1);  // the window's end
  crash();
  crash();
  now -= hours(1);  // a clock that goes back opens a window rather than holding the full one shut
  for (int i = 0; i < 7; ++i) crash();
  EXPECT_EQ(forwarded, "FFFFFF--FFFFFFFF-");
  EXPECT_EQ(client_->events.size(), 14);
  for (const QString& event : client_->events) EXPECT_EQ(event, "13 {}");
  const QStringList lines = logLinesOf("XCefClient::OnRenderProcessTerminated", "Warning");
  ASSERT_EQ(lines.size(), 17) << "every crash is logged";
  const int countsBefore[] = {0, 1, 2, 3, 4, 5, 6, 6, 6, 1, 2, 1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(lines[i], QString("[XCefClient::OnRenderProcessTerminated]BrowserId: %1, Status: %2, crashTimes: %3")
                            .arg(kBrowserId)
                            .arg(int(TS_PROCESS_CRASHED))
                            .arg(countsBefore[i]))
        << "crash " << i;
}

struct LoadErrorCase {
  const char* name;
  bool main;
  bool blocked;
  std::string failedUrl;
  QString askedHost;
  int reported;
  QStringList events;
};

TEST_F(ReadyService, ALoadErrorOfABlockedFrameIsAccessDenied) {
  manager_.blockedFrames = {kMainFrameId, kSubFrameId};
  const std::vector<LoadErrorCase> cases = {
      {"blocked main frame", true, true, "https://Blocked.TEST:443/p", "blocked.test", ERR_ACCESS_DENIED,
       {R"(8 {"errorCode":-10})"}},
      {"blocked sub-frame", false, true, "https://blocked.test/", "blocked.test", ERR_ACCESS_DENIED, {}},
      {"free main frame", true, false, "https://free.test/", "free.test", ERR_ABORTED, {R"(8 {"errorCode":-3})"}},
      {"a failed URL that does not parse", true, false, "http://[::1", "", ERR_ABORTED, {R"(8 {"errorCode":-3})"}},
  };
  for (const LoadErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    host_.clearCalls();
    manager_.asked.clear();
    client_->events.clear();
    const int64 frameId = c.blocked ? (c.main ? kMainFrameId : kSubFrameId) : 1;
    client_->OnLoadError(browser_, new PolicyFrame(frameId, c.main), ERR_ABORTED, "aborted", c.failedUrl);
    EXPECT_EQ(manager_.asked, QStringList{QString("IsFrameBlocked(%1, %2, '%3')").arg(kBrowserId).arg(frameId).arg(c.askedHost)});
    EXPECT_EQ(host_.callsOf("OnLoadError"),
              QStringList{QString("OnLoadError(@, @, %1, 'aborted', '%2')").arg(c.reported).arg(QString::fromStdString(c.failedUrl))});
    EXPECT_EQ(logLinesOf("XJSLoadHandler::OnLoadError").takeLast(),
              QString("[XJSLoadHandler::OnLoadError]BrowserId: %1, errorCode: %2, errorText: aborted, failedUrl: %3")
                  .arg(kBrowserId)
                  .arg(c.reported)
                  .arg(QString::fromStdString(c.failedUrl)));
    EXPECT_EQ(client_->events, c.events);
  }
}

// The log shows a page's URL without the credentials it may carry; the host still gets the URL as it is.
TEST_F(ReadyService, LogLinesShowNoCredentialsOfAUrl) {
  const std::string url = "https://user:secret@page.test/p?q";
  CefRefPtr<PolicyFrame> frame = new PolicyFrame(kMainFrameId, true, url);
  navigate(frame, url);
  client_->OnLoadStart(browser_, frame, TT_EXPLICIT);
  client_->OnLoadEnd(browser_, frame, 200);
  client_->OnLoadError(browser_, frame, ERR_FAILED, "failed", url);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  bool disableDefault = false;
  client_->GetResourceRequestHandler(browser_, frame, request, true, false, "", disableDefault);

  QStringList lines;
  for (const fpsuite::LogLine& line : install_.logLines())
    if (line.message.contains("page.test")) lines << line.message;
  EXPECT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains("secret")) << line.toStdString();
    EXPECT_TRUE(line.contains("https://page.test/p?q")) << line.toStdString();
  }
  EXPECT_EQ(host_.callsOf("OnLoadError"),
            QStringList{QString("OnLoadError(@, @, %1, 'failed', '%2')").arg(int(ERR_FAILED)).arg(QString::fromStdString(url))});
}

}  // namespace
