// The performance record fed by a real browser of the CEF stand-in: the perf id injected once the
// browser exists, and the page-timing script run in the main frame when a page has stopped loading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/browser.h"
#include "bridge/wrapper_factories.h"
#include "core/cef_string_convert.h"
#include "core/interfaces/XJSComPtr.h"
#include "include/cef_client.h"
#include "perf_test_support.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/page_timing_script.h"
#include "tests/cef/cef_fixture.h"

namespace {

// A browser as the host is handed it: the library's wrapper, whose one reference is the caller's.
IJSApiCefBrowser* hostBrowser(CefRefPtr<CefBrowser> browser) {
  IJSApiCefBrowser* wrapper = nullptr;
  wrapCefBrowser(browser, &wrapper);
  return wrapper;
}

using cef_test_driver::ExecutedScript;
using cef_test_driver::Page;

// Feeds a manager the events a browser client sends it, each with a new view of the browser.
class PerfFeedingClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler, public CefRequestHandler {
 public:
  explicit PerfFeedingClient(XJSCefPerfManager* manager) : manager_(manager) {}
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    browser = b;
    send(b, CEF_PERF_TIMING_AFTER_CREATED, {{"browserId", b->GetIdentifier()}, {"appId", "app"}});
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefRequest> r, bool, bool) override {
    if (f->IsMain())
      send(b, CEF_PERF_TIMING_ON_BEFORE_BROWSE, {{"url", fromCefString(r->GetURL())}, {"isForbidden", false}});
    return false;
  }
  void OnLoadingStateChange(CefRefPtr<CefBrowser> b, bool loading, bool, bool) override {
    if (loading) return send(b, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING, {});
    QVariantMap params;
    CefRefPtr<CefFrame> main = b->GetMainFrame();
    if (main && main->IsValid()) params["url"] = fromCefString(main->GetURL());
    send(b, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, params);
  }
  void OnLoadStart(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, TransitionType) override {
    if (f->IsMain()) send(b, CEF_PERF_TIMING_LOAD_START, {});
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, int status) override {
    if (f->IsMain()) send(b, CEF_PERF_TIMING_LOAD_END, {{"httpCode", status}});
  }
  void OnLoadError(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, ErrorCode code, const CefString&,
                   const CefString&) override {
    if (f->IsMain()) send(b, CEF_PERF_TIMING_LOAD_ERROR, {{"errorCode", int(code)}});
  }

  CefRefPtr<CefBrowser> browser;

 private:
  void send(CefRefPtr<CefBrowser> b, int type, const QVariantMap& params) {
    XJSComPtr<IJSApiCefBrowser> view(hostBrowser(b));
    manager_->UpdateCefPerfTiming(view.get(), type, params);
  }

  XJSCefPerfManager* manager_;
  IMPLEMENT_REFCOUNTING(PerfFeedingClient);
};

Page page(int status, const std::string& redirect = "", int error = 0) {
  Page p;
  p.status = status;
  p.redirect_to = redirect;
  p.error_code = error;
  return p;
}

class PerfBrowser : public CefProcessTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid());
    CefProcessTest::SetUp();
    cef_test_driver::DefinePage("http://start.test/", page(200));
    client_ = new PerfFeedingClient(manager_.get());
  }
  void TearDown() override {
    if (client_->browser) {
      client_->browser->GetHost()->CloseBrowser(true);
      EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    }
    EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
    CefProcessTest::TearDown();
  }

  CefRefPtr<CefBrowser> open(const std::string& url = "http://start.test/") {
    CefWindowInfo info;
    CefBrowserSettings settings;
    EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), url, settings, nullptr, nullptr));
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    return client_->browser;
  }
  void navigate(const std::string& url) {
    cef_test_driver::ClearRecords();
    client_->browser->GetMainFrame()->LoadURL(url);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  }
  // The page-timing script as the main frame at its current URL gets it.
  ExecutedScript timingScript() {
    CefRefPtr<CefFrame> main = client_->browser->GetMainFrame();
    return {client_->browser->GetIdentifier(), main->GetIdentifier(), kCefPagePerfScript, main->GetURL().ToString(), 0};
  }

  fpsuite::SuiteInstall install_;
  ManualClock clock_;
  std::unique_ptr<XJSCefPerfManager> manager_ =
      std::make_unique<XJSCefPerfManager>(true, clock_, XJSPerfReportSender());
  CefRefPtr<PerfFeedingClient> client_;
};

std::string show(const ExecutedScript& s) {
  return "browser " + std::to_string(s.browser_id) + " frame " + std::to_string(s.frame_id) + " url " + s.script_url +
         " line " + std::to_string(s.start_line) + " code " + s.code;
}

TEST_F(PerfBrowser, ACreatedBrowserGetsThePerfIdAndItsFirstPageTheTimingScript) {
  CefRefPtr<CefBrowser> b = open();
  ASSERT_TRUE(b);
  const std::vector<ExecutedScript> scripts = cef_test_driver::ExecutedScripts();
  const std::string injection = "var cefClientPerfId = \"" + manager_->perfId().toStdString() + "\";";
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].browser_id, b->GetIdentifier());
  EXPECT_EQ(scripts[0].code, injection);
  EXPECT_EQ(show(scripts[1]), show(timingScript()));
  EXPECT_EQ(timingScript().script_url, "http://start.test/");
  EXPECT_EQ(manager_->pendingReport().start_url, "http://start.test/");
  EXPECT_EQ(manager_->pendingReport().browser_id, QString::number(b->GetIdentifier()));
}

struct LoadCase {
  const char* name;
  std::string url;
  bool timingScriptRuns;
  int redirects;  // of the pending report, when the script runs
  int httpCode;
  int errorCode;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class PerfLoads : public PerfBrowser, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(PerfLoads, TheTimingScriptRunsOnlyForAFinishedLoadWithItsMarks) {
  const LoadCase& c = GetParam();
  cef_test_driver::DefinePage("http://plain.test/", page(200));
  cef_test_driver::DefinePage("http://moved.test/", page(200, "http://hop.test/"));
  cef_test_driver::DefinePage("http://hop.test/", page(200, "http://plain.test/"));
  cef_test_driver::DefinePage("http://missing.test/", page(404));
  cef_test_driver::DefinePage("http://refused.test/", page(0, "", ERR_CONNECTION_REFUSED));
  ASSERT_TRUE(open());
  const std::string before = describe(manager_->pendingReport());

  navigate(c.url);
  const std::vector<ExecutedScript> scripts = cef_test_driver::ExecutedScripts();
  if (!c.timingScriptRuns) {
    EXPECT_TRUE(scripts.empty());
    EXPECT_EQ(describe(manager_->pendingReport()), before) << "no load finished";
    return;
  }
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(show(scripts[0]), show(timingScript()));
  const CefPerfTiming& report = manager_->pendingReport();
  EXPECT_EQ(report.start_url.toStdString(), c.url);
  EXPECT_EQ(report.redirect_count, c.redirects);
  EXPECT_EQ(report.http_code, c.httpCode);
  EXPECT_EQ(report.error_code, c.errorCode);
  EXPECT_GT(report.load_finished, 0);
  EXPECT_EQ(describe(manager_->current()), fresh());
}

INSTANTIATE_TEST_SUITE_P(Pages, PerfLoads,
                         ::testing::Values(LoadCase{"Plain", "http://plain.test/", true, 0, 200, 0},
                                           LoadCase{"TwoRedirects", "http://moved.test/", true, 2, 200, 0},
                                           LoadCase{"NotFound", "http://missing.test/", true, 0, 404, 0},
                                           LoadCase{"Refused", "http://refused.test/", true, 0, -1,
                                                    ERR_CONNECTION_REFUSED},
                                           LoadCase{"AboutBlank", "about:blank", false, 0, 0, 0}),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(PerfBrowser, AStopWithoutMarksRunsNoScript) {
  CefRefPtr<CefBrowser> b = open();
  ASSERT_TRUE(b);
  cef_test_driver::ClearRecords();
  XJSComPtr<IJSApiCefBrowser> view(hostBrowser(b));
  manager_->UpdateCefPerfTiming(view.get(), CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED,
                                {{"url", "http://start.test/"}});
  manager_->UpdateCefPerfTiming(view.get(), CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING, {});
  manager_->UpdateCefPerfTiming(view.get(), CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED,
                                {{"url", "http://start.test/"}});
  EXPECT_TRUE(cef_test_driver::ExecutedScripts().empty());

  // With both marks the same stop runs it.
  manager_->UpdateCefPerfTiming(view.get(), CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING, {});
  manager_->UpdateCefPerfTiming(view.get(), CEF_PERF_TIMING_ON_BEFORE_BROWSE, {{"url", "http://start.test/"}});
  manager_->UpdateCefPerfTiming(view.get(), CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED,
                                {{"url", "http://start.test/"}});
  ASSERT_EQ(cef_test_driver::ExecutedScripts().size(), 1u);
  EXPECT_EQ(show(cef_test_driver::ExecutedScripts()[0]), show(timingScript()));
}

// The library's browser wrapper, keeping the arguments of the script injection it passes on.
class InjectionRecordingBrowser : public XJSCefBrowser {
 public:
  bool BrowserExtension2(const QString& a, const QString& b, const QString& c, bool flag, const QList<QString>& list1,
                         const QList<QString>& list2) override {
    calls << QStringList{
        a, b, c, flag ? "true" : "false", QString::number(list1.size()), QString::number(list2.size())};
    return XJSCefBrowser::BrowserExtension2(a, b, c, flag, list1, list2);
  }
  QList<QStringList> calls;
};

TEST_F(PerfBrowser, ThePerfIdIsInjectedIntoTopFramesWithTheSuiteBuildsArguments) {
  CefRefPtr<CefBrowser> b = open();
  ASSERT_TRUE(b);
  cef_test_driver::ClearRecords();
  auto* view = makeCefWrapper<InjectionRecordingBrowser>(b);
  XJSComPtr<IJSApiCefBrowser> hold(view);
  manager_->UpdateCefPerfTiming(view, CEF_PERF_TIMING_AFTER_CREATED, {});
  const QString script = "var cefClientPerfId = \"" + manager_->perfId() + "\";";
  EXPECT_EQ(view->calls, (QList<QStringList>{{"cef_page_perf_id", script, "top", "false", "0", "0"}}));
  ASSERT_EQ(cef_test_driver::ExecutedScripts().size(), 1u);
  EXPECT_EQ(cef_test_driver::ExecutedScripts()[0].code, script.toStdString());
}

TEST_F(PerfBrowser, AClosedBrowserStillMovesTheRecordButRunsNoScript) {
  CefRefPtr<CefBrowser> b = open();
  ASSERT_TRUE(b);
  manager_->UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING, {});
  manager_->UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_ON_BEFORE_BROWSE, {{"url", "http://late.test/"}});
  b->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  ASSERT_FALSE(b->GetMainFrame()) << "a closed browser has no main frame";
  cef_test_driver::ClearRecords();
  XJSComPtr<IJSApiCefBrowser> view(hostBrowser(b));
  manager_->UpdateCefPerfTiming(view.get(), CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED,
                                {{"url", "http://late.test/"}});
  EXPECT_EQ(manager_->pendingReport().start_url, "http://late.test/");
  EXPECT_TRUE(cef_test_driver::ExecutedScripts().empty());
}

TEST_F(PerfBrowser, AManagerSwitchedOffInjectsAndRunsNothing) {
  manager_->SetReportRate(0);
  ASSERT_TRUE(open());
  navigate("http://start.test/");
  EXPECT_TRUE(cef_test_driver::ExecutedScripts().empty());
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
}

TEST(PageTimingScript, HasItsFixedStatementsAndLength) {
  const std::string script = kCefPagePerfScript;
  EXPECT_EQ(script.size(), 342u);
  EXPECT_EQ(script.front(), '\n');
  EXPECT_EQ(script.substr(script.size() - 5), "\n    ");
  for (const char* statement :
       {"var timing = window.performance.timing;", "if (timing && typeof cefPagePerf === 'function') {",
        "cefPagePerf(JSON.stringify({ timing: timing }));", "console.warn(e);"})
    EXPECT_NE(script.find(statement), std::string::npos) << statement;
}

}  // namespace
