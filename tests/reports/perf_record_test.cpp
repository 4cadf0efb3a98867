// The performance record: its events, its moves, the report rate switch and the destructor's reports,
// on a clock the test moves.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "perf_test_support.h"
#include "reports/XJSCefPerfManager.h"

namespace {

QVariantMap browse(const QString& url, bool forbidden = false) {
  return {{"url", url}, {"isForbidden", forbidden}};
}

class PerfRecord : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString(); }

  void event(int type, const QVariantMap& params = {}) { manager_->UpdateCefPerfTiming(nullptr, type, params); }
  // Time passes, then the event comes; answers the clock reading the event saw.
  int64_t after(int64_t ms, int type, const QVariantMap& params = {}) {
    clock_.advanceMs(ms);
    event(type, params);
    return clock_.steady_;
  }

  fpsuite::SuiteInstall install_;  // the log module the manager writes to
  ManualClock clock_;
  std::unique_ptr<XJSCefPerfManager> manager_ = std::make_unique<XJSCefPerfManager>(true, clock_);
};

TEST_F(PerfRecord, AManagerStartsFreshWithABracedPerfId) {
  EXPECT_EQ(describe(manager_->current()), fresh());
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
  EXPECT_FALSE(manager_->isDisabled());
  EXPECT_FALSE(manager_->isRateOverridden());
  EXPECT_EQ(manager_->rate(), 1000);
  EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$")
                  .match(manager_->perfId())
                  .hasMatch())
      << manager_->perfId().toStdString();
  EXPECT_NE(XJSCefPerfManager(true, clock_).perfId(), manager_->perfId());
}

TEST_F(PerfRecord, AnAllowedLoadBecomesThePendingReport) {
  const int64_t loading = after(10, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  const int64_t browsed = after(5, CEF_PERF_TIMING_ON_BEFORE_BROWSE,
                                {{"url", "HTTPS://Example.TEST:8443/Path?q=%41"},
                                 {"isForbidden", false},
                                 {"appId", "app"},
                                 {"traceId", "trace"},
                                 {"browserId", 4},
                                 {"containerName", "pane"},
                                 {"isOsr", true},
                                 {"isUseJSApi", false},
                                 {"isCreatedByJSApi", true}});
  const int64_t started = after(20, CEF_PERF_TIMING_LOAD_START);
  const int64_t ready = after(1, CEF_PERF_TIMING_RENDER_VIEW_READY);
  const int64_t document = after(1, CEF_PERF_TIMING_ON_DOCUMENT_AVAILABLE);
  const int64_t finished = after(30, CEF_PERF_TIMING_LOAD_END, {{"httpCode", 200}});
  EXPECT_EQ(manager_->current().redirect_count, 0);
  const int64_t loaded = after(2, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "https://example.test/end"}});

  CefPerfTiming expected;
  expected.loading_state_change_loading = loading;
  expected.on_before_browse = browsed;
  expected.load_start = started;
  expected.render_view_ready = ready;
  expected.on_document_available = document;
  expected.load_finished = finished;
  expected.loading_state_change_loaded = loaded;
  expected.app_id = "app";
  expected.trace_id = "trace";
  expected.browser_id = "4";
  expected.container_name = "pane";
  expected.is_osr = true;
  expected.is_created_by_jsapi = true;
  expected.start_url = "HTTPS://Example.TEST:8443/Path?q=%41";
  expected.end_url = "https://example.test/end";
  expected.scheme = "https";
  expected.host = "example.test";
  expected.http_code = 200;
  expected.redirect_count = 0;
  EXPECT_EQ(describe(manager_->pendingReport()), describe(expected));
  EXPECT_EQ(describe(manager_->current()), fresh());
}

TEST_F(PerfRecord, EveryAllowedNavigationAfterTheFirstCountsAsARedirect) {
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  const int64_t first = after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://first.test/"));
  for (const char* url : {"http://second.test/", "ftp://third.test/"}) {
    after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, {{"url", url}, {"appId", "late"}});
  }
  EXPECT_EQ(manager_->current().redirect_count, 2);
  EXPECT_EQ(manager_->current().on_before_browse, first);
  EXPECT_EQ(manager_->current().start_url, "http://first.test/");
  EXPECT_EQ(manager_->current().host, "first.test");
  EXPECT_EQ(manager_->current().app_id, "") << "identity is taken from the first navigation only";
}

TEST_F(PerfRecord, ACreatedBrowserKeepsItsIdentityAndStartMarks) {
  after(0, CEF_PERF_TIMING_BASE_TIME, {{"perfBaseTime", qint64(clock_.epoch_ - 1500)}});
  EXPECT_EQ(manager_->current().ipc_duration, 1500);
  const int64_t created = after(3, CEF_PERF_TIMING_CREATE_BROWSER);
  const int64_t popup = after(3, CEF_PERF_TIMING_BEFORE_POPUP);
  const int64_t after_created =
      after(3, CEF_PERF_TIMING_AFTER_CREATED, {{"appId", "a1"}, {"browserId", 9}, {"isUseJSApi", true}});
  EXPECT_EQ(manager_->current().create_browser, created);
  EXPECT_EQ(manager_->current().before_popup, popup);
  EXPECT_EQ(manager_->current().after_created, after_created);
  EXPECT_EQ(manager_->current().app_id, "a1");
  EXPECT_EQ(manager_->current().browser_id, "9");
  EXPECT_TRUE(manager_->current().is_use_jsapi);
  EXPECT_EQ(manager_->current().trace_id, "") << "a parameter that is absent leaves its field alone";

  // Missing parameters change nothing; present ones replace.
  event(CEF_PERF_TIMING_BASE_TIME);
  EXPECT_EQ(manager_->current().ipc_duration, 1500);
  after(1, CEF_PERF_TIMING_LOAD_END);
  EXPECT_EQ(manager_->current().http_code, -1);
  after(1, CEF_PERF_TIMING_LOAD_ERROR, {{"errorCode", -105}});
  EXPECT_EQ(manager_->current().error_code, -105);
  after(1, CEF_PERF_TIMING_RENDER_PROCESS_TERMINATED);
  EXPECT_TRUE(manager_->current().is_render_process_terminated);
}

TEST_F(PerfRecord, TheLoadTypeIsTheFirstStartInOrderOfCreationPopupAndLoading) {
  int64_t start = -5;
  QString type = "untouched";
  EXPECT_FALSE(manager_->HasLoadStart());
  EXPECT_FALSE(manager_->GetLoadType(&start, &type));
  EXPECT_EQ(start, -5);
  EXPECT_EQ(type, "untouched");

  const int64_t loading = after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  EXPECT_TRUE(manager_->GetLoadType(&start, &type));
  EXPECT_EQ(std::make_pair(start, type), std::make_pair(loading, QString("reload")));
  const int64_t popup = after(1, CEF_PERF_TIMING_BEFORE_POPUP);
  EXPECT_TRUE(manager_->GetLoadType(&start, &type));
  EXPECT_EQ(std::make_pair(start, type), std::make_pair(popup, QString("popup")));
  const int64_t created = after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  EXPECT_TRUE(manager_->GetLoadType(&start, &type));
  EXPECT_EQ(std::make_pair(start, type), std::make_pair(created, QString("normal")));
  EXPECT_TRUE(manager_->HasLoadStart());
}

TEST_F(PerfRecord, IdentifiersOutsideTheTableChangeNothing) {
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://a.test/"));
  const std::string before = describe(manager_->current());
  for (int type : {-1, 14, 99, 1 << 20}) after(1, type, {{"url", "http://other/"}, {"httpCode", 500}});
  EXPECT_EQ(describe(manager_->current()), before);
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
}

// A stop at about:blank keeps the load; a loading mark soon after continues it, a later one starts anew.
struct AboutBlankCase {
  const char* name;
  int64_t gapMs;  // from the about:blank stop to the next loading mark
  bool keepsRecord;
};

void PrintTo(const AboutBlankCase& c, std::ostream* os) { *os << c.name; }

class AboutBlank : public PerfRecord, public ::testing::WithParamInterface<AboutBlankCase> {};

TEST_P(AboutBlank, ALoadingMarkAfterAnAboutBlankStop) {
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  const int64_t browsed = after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("about:blank"));
  const int64_t stopped = after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "about:blank"}});
  EXPECT_TRUE(manager_->current().about_blank_loaded);
  EXPECT_EQ(manager_->current().loading_state_change_loaded, stopped);
  EXPECT_EQ(describe(manager_->pendingReport()), fresh()) << "an about:blank stop is no finished load";
  EXPECT_EQ(infoLines(install_), QStringList{"[XJSCefPerfManager::UpdateCefPerfTiming]"
                                             "LoadingStateChangeLoaded called with about:blank URL"});

  const int64_t loading = after(GetParam().gapMs, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  EXPECT_FALSE(manager_->current().about_blank_loaded);
  EXPECT_EQ(manager_->current().loading_state_change_loading, loading);
  EXPECT_EQ(manager_->current().on_before_browse, GetParam().keepsRecord ? browsed : 0);
  EXPECT_EQ(manager_->current().loading_state_change_loaded, GetParam().keepsRecord ? stopped : 0);
}

INSTANTIATE_TEST_SUITE_P(Gaps, AboutBlank,
                         ::testing::Values(AboutBlankCase{"AtOnce", 0, true}, AboutBlankCase{"Within", 499, true},
                                           AboutBlankCase{"AtTheLimit", 500, false},
                                           AboutBlankCase{"Later", 2000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PerfRecord, ASecondLoadingMarkWithoutAnAboutBlankStopStartsAFreshRecord) {
  after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://a.test/"));
  const int64_t second = after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  CefPerfTiming expected;
  expected.loading_state_change_loading = second;
  EXPECT_EQ(describe(manager_->current()), describe(expected));
}

TEST_F(PerfRecord, AStopWithoutLoadingOrNavigationDropsTheRecord) {
  const struct {
    const char* name;
    std::vector<int> before;
  } cases[] = {{"nothing", {}},
               {"no navigation", {CEF_PERF_TIMING_CREATE_BROWSER, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING}},
               {"no loading mark", {CEF_PERF_TIMING_CREATE_BROWSER, CEF_PERF_TIMING_ON_BEFORE_BROWSE}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager_->ResetCefPerfTiming();
    for (int type : c.before) after(1, type, browse("http://a.test/"));
    const int before = infoLines(install_).size();
    after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://a.test/"}});
    EXPECT_EQ(describe(manager_->current()), fresh());
    EXPECT_EQ(describe(manager_->pendingReport()), fresh());
    EXPECT_EQ(infoLines(install_).mid(before),
              QStringList{"[XJSCefPerfManager::UpdateCefPerfTiming]LoadingStateChangeLoaded called without "
                          "LoadingStateChangeLoading or OnBeforeBrowse."});
  }
}

// A forbidden navigation followed by an allowed one: the allowed one starts the load, and the stop
// reports the time from the load's start to the forbidden navigation when it comes late enough.
struct ForbiddenCase {
  const char* name;
  int64_t stopAfterForbiddenMs;
  int64_t expectedDurationMs;
};

void PrintTo(const ForbiddenCase& c, std::ostream* os) { *os << c.name; }

class Forbidden : public PerfRecord, public ::testing::WithParamInterface<ForbiddenCase> {};

TEST_P(Forbidden, DurationOfAForbiddenNavigation) {
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(300, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://blocked.test/", true));
  EXPECT_TRUE(manager_->current().is_forbidden);
  EXPECT_EQ(manager_->current().redirect_count, -1) << "a forbidden navigation is not counted";
  const int64_t allowed = after(100, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://allowed.test/"));
  EXPECT_FALSE(manager_->current().is_forbidden);
  EXPECT_EQ(manager_->current().redirect_count, 0);
  EXPECT_EQ(manager_->current().on_before_browse, allowed);
  EXPECT_EQ(manager_->current().start_url, "http://allowed.test/");

  after(GetParam().stopAfterForbiddenMs - 100, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED,
        {{"url", "http://allowed.test/"}});
  EXPECT_EQ(manager_->pendingReport().forbidden_duration, GetParam().expectedDurationMs);

  // The forbidden marks are spent: the next load has no forbidden duration.
  after(1000, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://next.test/"));
  after(1000, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://next.test/"}});
  EXPECT_EQ(manager_->pendingReport().start_url, "http://next.test/");
  EXPECT_EQ(manager_->pendingReport().forbidden_duration, 0);
}

INSTANTIATE_TEST_SUITE_P(Stops, Forbidden,
                         ::testing::Values(ForbiddenCase{"TooSoon", 500, 0}, ForbiddenCase{"AtTheLimit", 501, 300},
                                           ForbiddenCase{"Later", 4000, 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PerfRecord, AForbiddenStopKeepsTheForbiddenMarksForTheNextLoad) {
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(200, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://blocked.test/", true));
  after(10, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://blocked.test/"}});
  EXPECT_TRUE(manager_->pendingReport().is_forbidden);
  EXPECT_EQ(manager_->pendingReport().forbidden_duration, 0);

  // The next load starts within 501 ms of the forbidden navigation: the marks stay those of the first.
  after(100, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(100, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://blocked.test/again", true));
  after(10, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://allowed.test/"));
  after(600, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://allowed.test/"}});
  EXPECT_EQ(manager_->pendingReport().start_url, "http://allowed.test/");
  EXPECT_EQ(manager_->pendingReport().forbidden_duration, 200);
}

TEST_F(PerfRecord, AMoveCopiesEveryFieldAndEmptiesOnlyTheSourcesParameters) {
  CefPerfTiming source;
  source.create_browser = 11;
  source.performance_js = 12;
  source.start_url = "http://s/";
  source.container_name = "c";
  source.http_code = 404;
  source.redirect_count = 3;
  source.is_render_process_terminated = true;
  source.params = {{"pagePerf", "{}"}};
  source.forbidden_duration = 77;
  const std::string whole = describe(source);
  CefPerfTiming copy = source;
  copy.params.clear();
  const std::string withoutParams = describe(copy);

  CefPerfTiming target;
  target.app_id = "old";
  target.params = {{"old", 1}};
  target = std::move(source);
  EXPECT_EQ(describe(target), whole);
  EXPECT_EQ(describe(source), withoutParams);

  CefPerfTiming constructed(std::move(target));
  EXPECT_EQ(describe(constructed), whole);
  EXPECT_EQ(describe(target), withoutParams);
}

TEST_F(PerfRecord, PageTimingCompletesThePendingReportWhichIsPrintedOnce) {
  after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://a.test/"));
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://a.test/b"}});
  after(1, CEF_PERF_TIMING_PERFORMANCE_JS, {{"pagePerf", "{\"timing\":{}}"}});
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
  after(1, CEF_PERF_TIMING_PERFORMANCE_JS, {{"pagePerf", "{\"timing\":{}}"}});
  EXPECT_EQ(infoLines(install_),
            (QStringList{"[XJSCefPerfManager::PrintReport]PrintReport finalLog: load_type=normal,perf_id=" +
                             manager_->perfId() +
                             ",start_url=http://a.test/,end_url=http://a.test/b,scheme=http,host=a.test,"
                             "is_close_prematurely=0",
                         "[XJSCefPerfManager::ShouldReport]not report."}));
}

TEST_F(PerfRecord, ReportsAreRefusedWithoutAStartForOwnSchemesAndForForbiddenLoads) {
  const struct {
    const char* name;
    QString url;
    bool forbidden;
    bool printed;
  } cases[] = {{"web page", "https://a.test/", false, true},
               {"devtools", "devtools://devtools/inspector.html", false, false},
               {"chrome", "chrome://version", false, false},
               {"extension", "chrome-extension://abc/", false, false},
               {"suite pages", "tiloweb://home/", false, false},
               {"forbidden", "https://a.test/", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = infoLines(install_).size();
    after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
    after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse(c.url, c.forbidden));
    after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", c.url}});
    after(1, CEF_PERF_TIMING_PERFORMANCE_JS, {{"pagePerf", "{}"}});
    const QStringList lines = infoLines(install_).mid(before);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].startsWith("[XJSCefPerfManager::PrintReport]PrintReport finalLog: load_type=reload,"),
              c.printed)
        << lines[0].toStdString();
    if (!c.printed) {
      EXPECT_EQ(lines[0], "[XJSCefPerfManager::ShouldReport]not report.");
    }
    EXPECT_EQ(describe(manager_->pendingReport()), fresh());
  }
}

TEST_F(PerfRecord, TheDestructorPrintsThePendingReportAndTheLoadUnderWayAsPremature) {
  after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://done.test/"));
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://done.test/"}});
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://half.test/"));
  const QString id = manager_->perfId();
  manager_.reset();
  EXPECT_EQ(infoLines(install_),
            (QStringList{"[XJSCefPerfManager::PrintReport]PrintReport finalLog: load_type=normal,perf_id=" + id +
                             ",start_url=http://done.test/,end_url=http://done.test/,scheme=http,host=done.test,"
                             "is_close_prematurely=1",
                         "[XJSCefPerfManager::PrintReport]PrintReport finalLog: load_type=reload,perf_id=" + id +
                             ",start_url=http://half.test/,end_url=,scheme=http,host=half.test,"
                             "is_close_prematurely=1"}));
}

TEST_F(PerfRecord, TheDestructorWithNothingStartedPrintsOnlyTheRefusal) {
  manager_.reset();
  EXPECT_EQ(infoLines(install_), QStringList{"[XJSCefPerfManager::ShouldReport]not report."});
}

TEST_F(PerfRecord, ResetDropsBothRecordsAndNothingElse) {
  manager_->SetReportRate(100);
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://a.test/"));
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://a.test/"}});
  after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  const QString id = manager_->perfId();
  manager_->ResetCefPerfTiming();
  EXPECT_EQ(describe(manager_->current()), fresh());
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
  EXPECT_EQ(manager_->perfId(), id);
  EXPECT_EQ(manager_->rate(), 100);
  EXPECT_FALSE(manager_->isDisabled());
  // Still recording.
  after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  EXPECT_TRUE(manager_->HasLoadStart());
}

TEST_F(PerfRecord, RateZeroSwitchesTheManagerOffForGood) {
  after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("http://a.test/"));
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "http://a.test/"}});
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  manager_->SetReportRate(0);
  EXPECT_TRUE(manager_->isDisabled());
  EXPECT_EQ(describe(manager_->current()), fresh());
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
  manager_->SetReportRate(100);
  EXPECT_TRUE(manager_->isDisabled());
  EXPECT_TRUE(manager_->isRateOverridden());
  EXPECT_EQ(manager_->rate(), 100);
  for (int type = 0; type <= 13; ++type) after(1, type, browse("http://b.test/"));
  EXPECT_EQ(describe(manager_->current()), fresh());
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
  manager_.reset();
  EXPECT_EQ(infoLines(install_), QStringList());
}

TEST_F(PerfRecord, ADisabledManagerRecordsNothing) {
  manager_.reset();
  const int before = infoLines(install_).size();  // the enabled manager's refusal
  manager_ = std::make_unique<XJSCefPerfManager>(false, clock_);
  EXPECT_TRUE(manager_->isDisabled());
  for (int type = 0; type <= 13; ++type) after(1, type, {{"perfBaseTime", qint64(1)}, {"url", "http://b.test/"}});
  EXPECT_EQ(describe(manager_->current()), fresh());
  EXPECT_FALSE(manager_->ShouldReport());
  manager_.reset();
  EXPECT_EQ(infoLines(install_).mid(before), QStringList());
}

}  // namespace
