// The URL block policy on a browser's navigations through the shared library, as a host sees it: the
// library loaded by path, CEF initialised through the service, a browser around the host's client, a
// signed rules file and the network module in the suite install, the data-collection module loaded by
// the "suite" before the library's first event, and the desktop's browser as a URL handler registered
// with Qt. Every reason code in a main frame and in a sub-frame, with the host's calls, what CEF did
// with the navigation, the data-collection event, the log line and the message to the render process;
// a crash storm; the page-timing message of the render side.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStringList>

#include <string>
#include <vector>

#include "cef_test_host_driver.h"
#include "core/interfaces/jsapi_host.h"
#include "desktop_url_recorder.h"
#include "e2e_fixture.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace driver = cef_test_host_driver;

namespace {

// Trusted, low-risk and web-extension hosts; everything else is unknown (the network module has no
// check service, so the online check answers "unknown" at once).
constexpr char kRules[] =
    "[level0]\n"
    "trusted.e2e=1\n"
    "shapes.e2e=1\n"
    "[level1]\n"
    "low.e2e=1\n"
    "[webextesion]\n"
    "shapes.e2e=1\n";

bool signRules(const QString& plain, const QString& out) {
  QFile file(plain);
  if (!file.open(QIODevice::WriteOnly) || file.write(kRules) <= 0) return false;
  file.close();
  QProcess tool;
  tool.start(QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_rules_sign"),
             {QStringLiteral("sign"),
              QStringLiteral(FRAMEPORT_SOURCE_DIR "/tests/fixtures/urlblock/xblockhost_dev_private.pem"), plain, out});
  return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

class NavigationE2E : public E2EHostTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    ASSERT_TRUE(signRules(install_.tempDir() + "/rules.ini", install_.xblockhostDir() + "/xblockhost.ini"));
    install_.setConfig("modules/xnetwork", FRAMEPORT_MODULE_DIR "/xnetwork.dll");
    install_.setConfig("xsafe/deniedHosts", QStringList{"denied.e2e"});
    install_.setConfig("xcmc/switches/SupportCefPerfReport", true);
    // The suite has its data-collection module loaded before the library's first event.
    dataCollection_ = LoadLibraryW(install_.dataCollectionModulePath().toStdWString().c_str());
    ASSERT_NE(dataCollection_, nullptr);
    ASSERT_NO_FATAL_FAILURE(startHost(false));
    driver::DefinePage("https://trusted.e2e/", driver::Page());
  }
  void TearDown() override {
    if (service_ && browserId_) close();
    E2EHostTest::TearDown();
  }

  // A browser around host_ on the trusted start page; its identifier.
  void open() {
    JSApiCefWindowInfo window;
    JSApiCefBrowserSettings settings;
    IJSApiCefBrowser* browser = nullptr;
    ASSERT_EQ(service_->CreateBrowserSync(&window, &host_, "https://trusted.e2e/", &settings, nullptr, nullptr,
                                          &browser),
              S_OK);
    ASSERT_NE(browser, nullptr);
    browserId_ = browser->GetIdentifier();
    IJSApiCefFrame* main = nullptr;
    browser->GetMainFrame(&main);
    ASSERT_NE(main, nullptr);
    mainFrameId_ = main->GetIdentifier();
    main->Release();
    browser->Release();
    ASSERT_TRUE(driver::RunUntilIdle());
    host_.clearCalls();
    host_.releaseKept();
  }
  // The main frame's identifier now: a new render process may give the browser a new main frame.
  int64_t currentMainFrameId() {
    IJSApiCefBrowser* browser = nullptr;
    service_->GetBrowser(browserId_, &browser);
    if (!browser) return 0;
    IJSApiCefFrame* main = nullptr;
    browser->GetMainFrame(&main);
    browser->Release();
    if (!main) return 0;
    const int64_t id = main->GetIdentifier();
    main->Release();
    return id;
  }
  void close() {
    IJSApiCefBrowser* browser = nullptr;
    service_->GetBrowser(browserId_, &browser);
    if (browser) {
      IJSApiCefBrowserHost* browserHost = nullptr;
      browser->GetHost(&browserHost);
      if (browserHost) {
        browserHost->CloseBrowser(true);
        browserHost->Release();
      }
      browser->Release();
    }
    EXPECT_TRUE(driver::RunUntilIdle());
    browserId_ = 0;
  }
  // The identifier of the sub-frame named name of the browser; 0 when there is none.
  int64_t subFrameId(const QString& name) {
    IJSApiCefBrowser* browser = nullptr;
    service_->GetBrowser(browserId_, &browser);
    if (!browser) return 0;
    IJSApiCefFrame* frame = nullptr;
    browser->GetFrame(name, &frame);
    const int64_t id = frame ? frame->GetIdentifier() : 0;
    if (frame) frame->Release();
    browser->Release();
    return id;
  }
  // The host calls of the policy's road, in order.
  QStringList policyCalls() const {
    QStringList calls;
    for (const QString& call : host_.calls())
      for (const char* name : {"GetUrlBlockLevel(", "GetAppId(", "OnNavigationBlocked(", "OnBeforeBrowse(",
                               "OnLoadError("})
        if (call.startsWith(QLatin1String(name))) calls << call;
    return calls;
  }
  QStringList logLinesOf(const QString& where, const QString& level = "Info") const {
    QStringList lines;
    for (const fpsuite::LogLine& line : install_.logLines())
      if (line.level == level && line.message.startsWith("[" + where + "]")) lines << line.message;
    return lines;
  }
  // The "common_cef_url_block" events so far, as "key=value ..." in the order sent.
  QStringList urlBlockEvents() const {
    QStringList events;
    for (const fpsuite::DataCollectionEvent& event : install_.dataCollectionEvents()) {
      if (event.event != "common_cef_url_block") continue;
      QStringList fields;
      for (const auto& field : event.fields) fields << field.first + "=" + field.second;
      events << fields.join(' ');
    }
    return events;
  }
  QStringList browserBlockMessages() const {
    QStringList messages;
    for (const driver::RenderMessage& message : driver::MessagesToRenderer())
      if (message.name == "CefProcessMessage_BrowserBlock") {
        QStringList arguments;
        for (const std::string& argument : message.arguments) arguments << QString::fromStdString(argument);
        messages << QString("%1 %2: %3").arg(message.browserId).arg(message.frameId).arg(arguments.join(' '));
      }
    return messages;
  }

  HMODULE dataCollection_ = nullptr;
  DesktopUrlRecorder desktop_;
  int browserId_ = 0;
  int64_t mainFrameId_ = 0;
};

// One navigation: the host's block level and app id, the URL, and what the host, CEF, the desktop, the
// data-collection module and the render process see of it.
struct NavigationCase {
  const char* name;
  int level;
  const char* appId;
  const char* url;
  int reason;
  bool main;
  bool hostAsked;      // the host's OnBeforeBrowse
  bool hostTold;       // the host's OnNavigationBlocked
  bool loaded;         // the frame committed the URL
  int loadError;       // the code the host's OnLoadError got; 0: none
  bool opened;         // in the desktop's browser
  bool browserBlock;   // the message to the render process
};

void PrintTo(const NavigationCase& c, std::ostream* os) { *os << c.name; }

class NavigationReasons : public NavigationE2E, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationReasons, TheDecisionReachesHostCefReportsLogAndRenderProcess) {
  const NavigationCase& c = GetParam();
  const std::string url = c.url;
  driver::DefinePage(url, driver::Page());
  // A sub-frame navigates inside a trusted page that the policy lets load.
  driver::Page parent;
  parent.sub_frames = {{"child", "https://trusted.e2e/child-start"}};
  driver::DefinePage("https://trusted.e2e/parent", parent);
  driver::DefinePage("https://trusted.e2e/child-start", driver::Page());
  open();
  int64_t frameId = mainFrameId_;
  if (!c.main) {
    ASSERT_TRUE(driver::NavigateFrame(browserId_, mainFrameId_, "https://trusted.e2e/parent", true));
    ASSERT_TRUE(driver::RunUntilIdle());
    frameId = subFrameId("child");
    ASSERT_NE(frameId, 0);
  }
  host_.answers.number = c.level;
  host_.answers.text = c.appId;
  host_.clearCalls();
  host_.releaseKept();
  driver::ClearRecords();
  const int eventsBefore = urlBlockEvents().size();
  const int linesBefore = logLinesOf("XCefClient::OnBeforeBrowse").size();

  ASSERT_TRUE(driver::NavigateFrame(browserId_, frameId, url, true));
  ASSERT_TRUE(driver::RunUntilIdle());

  const QString frame = c.main ? "main" : "sub 'child'";
  const QString qurl = QString::fromStdString(url);
  QStringList expected = {QString("GetUrlBlockLevel(*0)"), QString("GetAppId(*'')")};
  if (c.hostTold)
    expected << QString("OnNavigationBlocked(b%1, %2, '%3')").arg(browserId_).arg(c.main ? -1 : frameId).arg(qurl);
  if (c.hostAsked) expected << QString("OnBeforeBrowse(b%1, %2, req '%3', true, false, *false)").arg(browserId_).arg(frame, qurl);
  if (c.loadError)
    expected << QString("OnLoadError(b%1, %2, %3, 'net::ERR_ABORTED', '%4')").arg(browserId_).arg(frame).arg(c.loadError).arg(qurl);
  EXPECT_EQ(policyCalls(), expected);

  const std::vector<std::string> loaded = driver::LoadedUrls();
  EXPECT_EQ(loaded == std::vector<std::string>{url}, c.loaded);
  EXPECT_EQ(desktop_.takeOpened(), c.opened ? QStringList{qurl} : QStringList());

  // The event and the log line of the decision; every blocking reason forces the event.
  const QStringList events = urlBlockEvents().mid(eventsBefore);
  const QString fields = QString("ismain=%1 level=%2 result=%3 trace=%4 url=%5")
                             .arg(c.main ? 1 : 0)
                             .arg(c.level)
                             .arg(c.reason)
                             .arg(QLatin1String(c.appId), qurl);
  if (c.reason != 0) {
    EXPECT_EQ(events, QStringList{fields + " sample=1"});
  } else {
    EXPECT_TRUE(events.isEmpty()) << "an allowed navigation goes by the device's sample, and this device has none";
  }
  EXPECT_EQ(logLinesOf("XCefClient::OnBeforeBrowse").mid(linesBefore),
            QStringList{QString("[XCefClient::OnBeforeBrowse]browser %1 , url: %2 trace: %3 level:%4 frame:%5 reason:%6")
                            .arg(browserId_)
                            .arg(qurl, QLatin1String(c.appId))
                            .arg(c.level)
                            .arg(c.main ? 1 : 0)
                            .arg(c.reason)});
  EXPECT_EQ(browserBlockMessages(),
            c.browserBlock ? QStringList{QString("%1 %2: %1 %2").arg(browserId_).arg(frameId)} : QStringList());
}

constexpr int kDenied = -10;
constexpr int kAborted = -3;

INSTANTIATE_TEST_SUITE_P(
    Reasons, NavigationReasons,
    ::testing::Values(
        // name, level, app, url, reason, main, asked, told, loaded, load error, opened, browser block
        NavigationCase{"Allowed", 0, "", "https://trusted.e2e/page", 0, true, true, false, true, 0, false, false},
        NavigationCase{"AllowedSub", 0, "", "https://trusted.e2e/page", 0, false, true, false, true, 0, false, false},
        NavigationCase{"Invalid", 0, "", "https://e2e%zz/", 1, true, false, false, false, kAborted, false, false},
        NavigationCase{"InvalidSub", 0, "", "https://e2e%zz/", 1, false, true, false, true, 0, false, false},
        NavigationCase{"Denied", 0, "", "https://low.e2e/page", 2, true, false, false, false, kDenied, true, false},
        NavigationCase{"DeniedRuntimeRefuses", 1, "", "https://denied.e2e/", 2, true, false, false, false, kDenied,
                       false, false},
        NavigationCase{"DeniedSub", 1, "", "https://unknown.e2e/", 2, false, true, false, true, 0, false, false},
        NavigationCase{"Restricted", 3, "", "https://trusted.e2e/page", 3, true, true, false, true, 0, false, true},
        NavigationCase{"RestrictedSub", 3, "", "https://trusted.e2e/page", 3, false, true, false, true, 0, false, true},
        NavigationCase{"RestrictedRibbon", 3, "xjsribbon", "https://trusted.e2e/page", 3, true, true, false, true, 0,
                       false, false},
        NavigationCase{"Forbidden", 0, "", "file:///etc/passwd", 4, true, false, false, false, kAborted, false, false},
        NavigationCase{"ForbiddenSub", 0, "", "file:///etc/passwd", 4, false, true, false, true, 0, false, false},
        NavigationCase{"NotWebExtension", 0, "xwebshapecefhandler", "https://trusted.e2e/page", 5, true, false, true,
                       false, kAborted, false, false},
        NavigationCase{"NotWebExtensionSub", 0, "xwebshapecefhandler", "https://trusted.e2e/page", 5, false, false,
                       true, false, kAborted, false, false},
        NavigationCase{"Scheme", 0, "", "ftp://trusted.e2e/", 6, true, false, false, false, kAborted, false, false},
        NavigationCase{"SchemeSub", 0, "", "ftp://trusted.e2e/", 6, false, true, false, true, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NavigationE2E, ACrashStormReachesTheHostSixTimes) {
  open();
  // A render process ends once: each crash after the first needs the navigation that starts the next one.
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(driver::CrashRenderProcess(browserId_, 2)) << "crash " << i;
    ASSERT_TRUE(driver::RunUntilIdle());
    ASSERT_TRUE(driver::NavigateFrame(browserId_, currentMainFrameId(), "https://trusted.e2e/", true));
    ASSERT_TRUE(driver::RunUntilIdle());
  }
  EXPECT_EQ(host_.callsOf("OnRenderProcessTerminated").size(), 6);
  const QStringList lines = logLinesOf("XCefClient::OnRenderProcessTerminated", "Warning");
  ASSERT_EQ(lines.size(), 9);
  EXPECT_TRUE(lines.last().endsWith("crashTimes: 6")) << lines.last().toStdString();
}

// The device's bucket decides: "device-64372" is sampled at the default rate of 100, "device-1342" is not.
struct PageReportCase {
  const char* name;
  const char* deviceId;
  bool delivered;
};

void PrintTo(const PageReportCase& c, std::ostream* os) { *os << c.name; }

class PageReports : public NavigationE2E, public ::testing::WithParamInterface<PageReportCase> {
 protected:
  void SetUp() override {
    {
      QSettings user(install_.userSettingsPath(), QSettings::IniFormat);
      user.setValue("InfoHD3_C", GetParam().deviceId);
    }
    NavigationE2E::SetUp();
  }
};

TEST_P(PageReports, APagesTimingReachesTheDataCollectionModuleWhenSampled) {
  const PageReportCase& c = GetParam();
  open();
  driver::DefinePage("https://trusted.e2e/report", driver::Page());
  ASSERT_TRUE(driver::NavigateFrame(browserId_, mainFrameId_, "https://trusted.e2e/report", true));
  ASSERT_TRUE(driver::RunUntilIdle());
  // The render side's answer to the timing script of the finished load.
  ASSERT_TRUE(driver::SendProcessMessageToBrowser(
      browserId_, mainFrameId_, "CefProcessMessage_CefPagePerf",
      {R"({"timing":{"navigationStart":5,"connectStart":6,"connectEnd":9}})"}));
  ASSERT_TRUE(driver::RunUntilIdle());
  EXPECT_TRUE(host_.callsOf("OnProcessMessageReceived").isEmpty()) << "the page's timing is the library's own";
  QStringList reports;
  for (const fpsuite::DataCollectionEvent& event : install_.dataCollectionEvents()) {
    if (event.event != "common_cef_performance_page") continue;
    for (const auto& field : event.fields)
      if (field.first == "host" || field.first == "connect_t") reports << field.first + "=" + field.second;
  }
  const QStringList expected = c.delivered ? QStringList{"connect_t=3", "host=trusted.e2e"} : QStringList();
  EXPECT_EQ(reports, expected);
}

INSTANTIATE_TEST_SUITE_P(Devices, PageReports,
                         ::testing::Values(PageReportCase{"Sampled", "device-64372", true},
                                           PageReportCase{"NotSampled", "device-1342", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
