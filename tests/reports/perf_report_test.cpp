// The performance report: which pending reports are reported, the fields and their presence, the
// durations, the page's network timings, the rate, and what reaches the sender and the log.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSettings>

#include "perf_test_support.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/perf_report.h"

namespace {

using Fields = std::map<QString, QString>;

struct SentReport {
  QString event;
  int rate;
  Fields fields;
};

std::string describeFields(const Fields& fields) {
  std::string out;
  for (const auto& f : fields) out += f.first.toStdString() + "=" + f.second.toStdString() + " ";
  return out;
}

QVariantMap browse(const QString& url, bool forbidden = false) {
  return {{"url", url}, {"isForbidden", forbidden}};
}

QString zeroLine(const char* key) {
  return QStringLiteral("[XJSCefPerfManager::PrintReport::addDuration]PrintReport: %1 is zero, cannot generate report.")
      .arg(QLatin1String(key));
}

const char kFinalLog[] = "[XJSCefPerfManager::PrintReport]PrintReport finalLog: ";

class PerfReport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString(); }

  // Time passes, then the event comes.
  void after(int64_t ms, int type, const QVariantMap& params = {}) {
    clock_.advanceMs(ms);
    manager_->UpdateCefPerfTiming(nullptr, type, params);
  }
  // An ordinary reload of url that stops at once, and its page timing.
  void reload(const QString& url, const QVariantMap& timing = {{"pagePerf", "{}"}}) {
    after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
    after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse(url));
    after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", url}});
    after(1, CEF_PERF_TIMING_PERFORMANCE_JS, timing);
  }
  QStringList newInfoLines() {
    const QStringList all = infoLines(install_);
    const QStringList lines = all.mid(seenLines_);
    seenLines_ = all.size();
    return lines;
  }

  fpsuite::SuiteInstall install_;
  ManualClock clock_;
  std::vector<SentReport> sent_;
  std::unique_ptr<XJSCefPerfManager> manager_ = std::make_unique<XJSCefPerfManager>(
      true, clock_, [this](const QString& event, int rate, const Fields& fields) {
        sent_.push_back({event, rate, fields});
      });
  int seenLines_ = 0;
};

TEST_F(PerfReport, AReportWithEveryMarkCarriesAllFieldsInKeyOrderAndLogsThemInTheOrderAdded) {
  clock_.advanceMs(1);
  const int64_t base = clock_.steady_;
  manager_->UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_BASE_TIME, {{"perfBaseTime", qint64(clock_.epoch_ - 120)}});
  manager_->UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_CREATE_BROWSER, {});
  // Offsets from the browser's creation in ms.
  auto at = [&](int64_t ms, int type, const QVariantMap& params = {}) {
    clock_.steady_ = base + ms * 1000000;
    manager_->UpdateCefPerfTiming(nullptr, type, params);
  };
  at(5, CEF_PERF_TIMING_BEFORE_POPUP);
  at(10, CEF_PERF_TIMING_AFTER_CREATED,
     {{"appId", "app"},
      {"traceId", "trace"},
      {"browserId", 7},
      {"containerName", "pane"},
      {"isOsr", true},
      {"isUseJSApi", true},
      {"isCreatedByJSApi", true}});
  at(15, CEF_PERF_TIMING_RENDER_PROCESS_TERMINATED);
  at(20, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  at(300, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("https://blocked.test/", true));
  at(400, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("https://Example.TEST/start"));
  at(410, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("https://example.test/redirected"));
  at(450, CEF_PERF_TIMING_RENDER_VIEW_READY);
  at(460, CEF_PERF_TIMING_LOAD_START);
  at(700, CEF_PERF_TIMING_ON_DOCUMENT_AVAILABLE);
  at(900, CEF_PERF_TIMING_LOAD_END, {{"httpCode", 200}});
  at(905, CEF_PERF_TIMING_LOAD_ERROR, {{"errorCode", -3}});
  at(1000, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, {{"url", "https://example.test/end"}});
  // The page's own timing: differences of 2.5, 4.25, 19.5, 100.75 and 49.25 ms.
  const QString timing =
      "  {\"timing\": {\"navigationStart\": 1700000000000, \"domainLookupStart\": 1700000000001,"
      " \"domainLookupEnd\": 1700000000003.5, \"connectStart\": 1700000000010, \"connectEnd\": 1700000000014.25,"
      " \"redirectStart\": 1700000000000.5, \"redirectEnd\": 1700000000020, \"requestStart\": 1700000000030,"
      " \"responseStart\": 1700000000130.75, \"responseEnd\": 1700000000180}}\n";
  at(1100, CEF_PERF_TIMING_PERFORMANCE_JS, {{"pagePerf", timing}});

  const QString id = manager_->perfId();
  // Each total adds the host's 120 ms and the 300 ms spent before the forbidden navigation.
  const Fields expected = {{"after_created", "10"},
                           {"app_id", "app"},
                           {"before_popup", "5"},
                           {"browser_id", "7"},
                           {"connect_t", "4"},
                           {"container_name", "pane"},
                           {"create_browser", "0"},
                           {"create_browser_failed_reason", "0"},
                           {"dns_t", "3"},
                           {"error_code", "-3"},
                           {"forbidden_duration", "300"},
                           {"host", "example.test"},
                           {"http_code", "200"},
                           {"ipc_duration", "120"},
                           {"is_close_prematurely", "0"},
                           {"is_created_by_jsapi", "1"},
                           {"is_osr", "1"},
                           {"is_render_process_terminated", "1"},
                           {"is_use_jsapi", "1"},
                           {"load_finished", "905"},
                           {"load_start", "460"},
                           {"load_type", "normal"},
                           {"loading_state_change_loading", "20"},
                           {"on_before_browse", "400"},
                           {"on_document_available", "700"},
                           {"perf_id", id},
                           {"performance_js", "1100"},
                           {"redirect_count", "1"},
                           {"redirect_t", "20"},
                           {"render_view_ready", "450"},
                           {"report_time", "1520"},
                           {"response_t", "49"},
                           {"sample", "100"},
                           {"scheme", "https"},
                           {"total_time", "1420"},
                           {"trace_id", "trace"},
                           {"ttfb_t", "101"}};
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].event, "common_cef_performance_page");
  EXPECT_EQ(sent_[0].rate, 100);  // "ErrorReportRate" unset
  EXPECT_EQ(sent_[0].fields, expected) << describeFields(sent_[0].fields);
  // The event's keys in the order they are sent.
  std::vector<QString> keys;
  for (const auto& f : sent_[0].fields) keys.push_back(f.first);
  EXPECT_EQ(keys, (std::vector<QString>{
                      "after_created", "app_id", "before_popup", "browser_id", "connect_t", "container_name",
                      "create_browser", "create_browser_failed_reason", "dns_t", "error_code", "forbidden_duration",
                      "host", "http_code", "ipc_duration", "is_close_prematurely", "is_created_by_jsapi", "is_osr",
                      "is_render_process_terminated", "is_use_jsapi", "load_finished", "load_start", "load_type",
                      "loading_state_change_loading", "on_before_browse", "on_document_available", "perf_id",
                      "performance_js", "redirect_count", "redirect_t", "render_view_ready", "report_time",
                      "response_t", "sample", "scheme", "total_time", "trace_id", "ttfb_t"}));

  EXPECT_EQ(newInfoLines(),
            QStringList{kFinalLog + QStringLiteral("load_type=normal,perf_id=") + id +
                        ",app_id=app,trace_id=trace,browser_id=7,start_url=https://Example.TEST/start,"
                        "end_url=https://example.test/end,scheme=https,host=example.test,container_name=pane,"
                        "is_osr=1,is_use_jsapi=1,is_created_by_jsapi=1,is_render_process_terminated=1,"
                        "create_browser_failed_reason=0,create_browser=0,before_popup=5,after_created=10,"
                        "loading_state_change_loading=20,on_before_browse=400,render_view_ready=450,"
                        "load_start=460,on_document_available=700,load_finished=905,performance_js=1100,"
                        "http_code=200,error_code=-3,redirect_count=1,ipc_duration=120,forbidden_duration=300,"
                        "total_time=1420,sample=100,is_close_prematurely=0,report_time=1520,dns_t=3,connect_t=4,"
                        "redirect_t=20,ttfb_t=101,response_t=49"});
  EXPECT_EQ(describe(manager_->pendingReport()), fresh());
}

// Which marks and values make fields, on a reload or a popup of its own.
struct PresenceCase {
  const char* name;
  std::vector<std::pair<int, QVariantMap>> events;  // each 10 ms after the one before
  Fields present;
  std::vector<QString> absent;
  QStringList unsetMarks;  // the "is zero" lines, in order
};

void PrintTo(const PresenceCase& c, std::ostream* os) { *os << c.name; }

class FieldPresence : public PerfReport, public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(FieldPresence, FieldsAppearOnlyWithAValue) {
  for (const auto& e : GetParam().events) after(10, e.first, e.second);
  ASSERT_EQ(sent_.size(), 1u) << "report not sent";
  const Fields& fields = sent_[0].fields;
  for (const auto& p : GetParam().present) {
    auto it = fields.find(p.first);
    ASSERT_NE(it, fields.end()) << p.first.toStdString() << " missing: " << describeFields(fields);
    EXPECT_EQ(it->second, p.second) << p.first.toStdString();
  }
  for (const QString& key : GetParam().absent)
    EXPECT_EQ(fields.count(key), 0u) << key.toStdString() << " present: " << describeFields(fields);
  QStringList expectedLines;
  for (const QString& key : GetParam().unsetMarks) expectedLines << zeroLine(key.toLatin1().constData());
  QStringList lines = newInfoLines();
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.takeLast().startsWith(kFinalLog));
  EXPECT_EQ(lines, expectedLines);
}

const QVariantMap kBrowse = browse("https://a.test/");
const QVariantMap kLoaded = {{"url", "https://a.test/"}};
const QVariantMap kTiming = {{"pagePerf", "{}"}};
const std::pair<int, QVariantMap> kLoading{CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING, {}};
const std::pair<int, QVariantMap> kNavigate{CEF_PERF_TIMING_ON_BEFORE_BROWSE, kBrowse};
const std::pair<int, QVariantMap> kStop{CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, kLoaded};
const std::pair<int, QVariantMap> kPageTiming{CEF_PERF_TIMING_PERFORMANCE_JS, kTiming};
const QStringList kAllButLoadingAndBrowse = {"create_browser", "before_popup", "after_created",
                                             "render_view_ready", "load_start", "on_document_available",
                                             "load_finished"};

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldPresence,
    ::testing::Values(
        PresenceCase{"Reload",
                     {kLoading, kNavigate, kStop, kPageTiming},
                     {{"load_type", "reload"},
                      {"loading_state_change_loading", "0"},
                      {"on_before_browse", "10"},
                      {"performance_js", "30"},
                      {"total_time", "20"},
                      {"report_time", "30"},
                      {"is_osr", "0"},
                      {"create_browser_failed_reason", "0"},
                      {"sample", "100"},
                      {"scheme", "https"},
                      {"host", "a.test"}},
                     {"app_id", "trace_id", "browser_id", "container_name", "http_code", "error_code",
                      "redirect_count", "ipc_duration", "forbidden_duration", "dns_t", "start_url", "end_url"},
                     kAllButLoadingAndBrowse},
        PresenceCase{"Popup",
                     {{CEF_PERF_TIMING_BEFORE_POPUP, {}}, kLoading, kNavigate, kStop, kPageTiming},
                     {{"load_type", "popup"}, {"before_popup", "0"}, {"loading_state_change_loading", "10"}},
                     {"create_browser"},
                     {"create_browser", "after_created", "render_view_ready", "load_start", "on_document_available",
                      "load_finished"}},
        PresenceCase{"HttpCodeZeroAndNoRedirect",
                     {kLoading, kNavigate, {CEF_PERF_TIMING_LOAD_END, {{"httpCode", 0}}}, kStop, kPageTiming},
                     {{"load_finished", "20"}},
                     {"http_code", "redirect_count", "error_code"},
                     {"create_browser", "before_popup", "after_created", "render_view_ready", "load_start",
                      "on_document_available"}},
        PresenceCase{"HttpCodeOneAndARedirect",
                     {kLoading, kNavigate, kNavigate, {CEF_PERF_TIMING_LOAD_END, {{"httpCode", 1}}}, kStop,
                      kPageTiming},
                     {{"http_code", "1"}, {"redirect_count", "1"}},
                     {"error_code"},
                     {"create_browser", "before_popup", "after_created", "render_view_ready", "load_start",
                      "on_document_available"}},
        PresenceCase{"ABaseTimeInTheFutureAddsNothing",
                     {{CEF_PERF_TIMING_BASE_TIME, {{"perfBaseTime", qint64(1767225600000 + 60000)}}},
                      kLoading,
                      kNavigate,
                      kStop,
                      kPageTiming},
                     {{"total_time", "20"}, {"report_time", "30"}},
                     {"ipc_duration"},
                     kAllButLoadingAndBrowse},
        PresenceCase{"EmptyIdentityTextsAreLeftOut",
                     {kLoading,
                      {CEF_PERF_TIMING_ON_BEFORE_BROWSE,
                       {{"url", "about:srcdoc"}, {"appId", ""}, {"traceId", "t"}, {"containerName", ""}}},
                      kStop,
                      kPageTiming},
                     {{"trace_id", "t"}, {"scheme", "about"}},
                     {"app_id", "container_name", "host"},
                     kAllButLoadingAndBrowse}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PerfReport, APageThatNeverStoppedHasNoTotalTime) {
  after(1, CEF_PERF_TIMING_CREATE_BROWSER);
  after(10, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(10, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("https://slow.test/"));
  after(30, CEF_PERF_TIMING_LOAD_START);
  newInfoLines();
  const QString id = manager_->perfId();
  manager_.reset();
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].fields.count("total_time"), 0u);
  EXPECT_EQ(sent_[0].fields.at("report_time"), "50");
  EXPECT_EQ(sent_[0].fields.at("is_close_prematurely"), "1");
  EXPECT_EQ(newInfoLines(),
            (QStringList{"[XJSCefPerfManager::ShouldReport]not report.", zeroLine("before_popup"),
                         zeroLine("after_created"), zeroLine("render_view_ready"), zeroLine("on_document_available"),
                         zeroLine("load_finished"), zeroLine("performance_js"), zeroLine("total_time"),
                         kFinalLog + QStringLiteral("load_type=normal,perf_id=") + id +
                             ",start_url=https://slow.test/,end_url=,scheme=https,host=slow.test,is_osr=0,"
                             "is_use_jsapi=0,is_created_by_jsapi=0,is_render_process_terminated=0,"
                             "create_browser_failed_reason=0,create_browser=0,loading_state_change_loading=10,"
                             "on_before_browse=20,load_start=50,sample=100,is_close_prematurely=1,report_time=50"}));
}

// Pending reports that are refused: each is logged once, dropped, and never reaches the sender.
TEST_F(PerfReport, RefusedReportsAreDroppedWithOneLine) {
  const struct {
    const char* name;
    std::function<void()> load;
    bool reported;
  } cases[] = {
      {"page timing without a finished load", [&] { after(1, CEF_PERF_TIMING_PERFORMANCE_JS, kTiming); }, false},
      {"an upper-case devtools URL", [&] { reload("DEVTOOLS://inspector/"); }, false},
      {"a scheme that only begins like a refused one", [&] { reload("tilowebx://home/"); }, true},
      {"a forbidden stop",
       [&] {
         after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
         after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("https://a.test/", true));
         after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, kLoaded);
         after(1, CEF_PERF_TIMING_PERFORMANCE_JS, kTiming);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    newInfoLines();
    c.load();
    EXPECT_EQ(sent_.size(), c.reported ? 1u : 0u);
    const QStringList lines = newInfoLines();
    if (c.reported) {
      ASSERT_FALSE(lines.isEmpty());
      EXPECT_TRUE(lines.last().startsWith(kFinalLog)) << lines.last().toStdString();
    } else {
      EXPECT_EQ(lines, QStringList{"[XJSCefPerfManager::ShouldReport]not report."});
    }
    EXPECT_EQ(describe(manager_->pendingReport()), fresh());
  }
}

TEST_F(PerfReport, AClosingClientRefusesALoadWithoutANavigationButReportsACreatedBrowser) {
  const struct {
    const char* name;
    std::vector<int> events;
    bool reported;
  } cases[] = {{"loading mark without navigation", {CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING}, false},
               {"created browser without loading", {CEF_PERF_TIMING_CREATE_BROWSER}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sent_.clear();
    manager_ = std::make_unique<XJSCefPerfManager>(
        true, clock_, [this](const QString& event, int rate, const Fields& fields) {
          sent_.push_back({event, rate, fields});
        });
    for (int type : c.events) after(1, type);
    newInfoLines();
    manager_.reset();
    EXPECT_EQ(sent_.size(), c.reported ? 1u : 0u);
    const QStringList lines = newInfoLines();
    // First the empty pending report is refused, then the load under way is judged.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "[XJSCefPerfManager::ShouldReport]not report.");
    EXPECT_EQ(lines.last().startsWith(kFinalLog), c.reported) << lines.last().toStdString();
  }
}

TEST_F(PerfReport, ShouldReportAnswersAndLeavesRefusedReportsFresh) {
  EXPECT_FALSE(manager_->ShouldReport());
  EXPECT_EQ(newInfoLines(), QStringList{"[XJSCefPerfManager::ShouldReport]not report."});
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
  after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("https://a.test/"));
  after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, kLoaded);
  const std::string pending = describe(manager_->pendingReport());
  EXPECT_TRUE(manager_->ShouldReport());
  EXPECT_EQ(describe(manager_->pendingReport()), pending);  // only printing consumes it
  EXPECT_EQ(newInfoLines(), QStringList());
}

// The host's override decides the rate at printing time; rates outside the four are printed and
// handed on with that rate (the sender never samples them). An override of 0 switches the manager off
// (see the record's tests), so it never reaches printing.
TEST_F(PerfReport, AnOverriddenRateIsTheReportsSample) {
  for (int rate : {1, 100, 1000, 50, -7}) {
    SCOPED_TRACE(rate);
    sent_.clear();
    after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING);
    after(1, CEF_PERF_TIMING_ON_BEFORE_BROWSE, browse("https://a.test/"));
    after(1, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED, kLoaded);
    manager_->SetReportRate(rate);
    newInfoLines();
    after(1, CEF_PERF_TIMING_PERFORMANCE_JS, kTiming);
    const QStringList lines = newInfoLines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains(QStringLiteral(",sample=%1,").arg(rate))) << lines.last().toStdString();
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].rate, rate);
    EXPECT_EQ(sent_[0].fields.at("sample"), QString::number(rate));
  }
}

// The page's timing text: what makes network fields, and what makes none.
struct TimingCase {
  const char* name;
  QString text;
  Fields fields;
};

void PrintTo(const TimingCase& c, std::ostream* os) { *os << c.name; }

class PageTiming : public ::testing::TestWithParam<TimingCase> {};

QString timingJson(const QString& members) {
  return QStringLiteral("{\"timing\":{\"navigationStart\":1000%1}}").arg(members);
}

TEST_P(PageTiming, NetworkFieldsComeOnlyFromPositiveOrderedPairsThatFitAnInt) {
  CefPerfReport report;
  XJSCefPerfManager::AddPagePerfTiming(GetParam().text, report);
  EXPECT_EQ(report.fields(), GetParam().fields) << describeFields(report.fields());
  QStringList expectedLog;
  for (const char* key : {"dns_t", "connect_t", "redirect_t", "ttfb_t", "response_t"}) {
    auto it = GetParam().fields.find(QLatin1String(key));
    if (it != GetParam().fields.end()) expectedLog << it->first + "=" + it->second;
  }
  EXPECT_EQ(report.log(), expectedLog);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PageTiming,
    ::testing::Values(
        TimingCase{"Empty", "", {}}, TimingCase{"Blank", " \n\t ", {}}, TimingCase{"NotJson", "timing", {}},
        TimingCase{"Array", "[{\"timing\":{}}]", {}}, TimingCase{"NoTiming", "{\"t\":{}}", {}},
        TimingCase{"TimingNotAnObject", "{\"timing\":12}", {}},
        TimingCase{"NoNavigationStart", "{\"timing\":{\"connectStart\":1,\"connectEnd\":5}}", {}},
        TimingCase{"NegativeNavigationStart",
                   "{\"timing\":{\"navigationStart\":-1,\"connectStart\":1,\"connectEnd\":5}}",
                   {}},
        TimingCase{"NavigationStartAsText",
                   "{\"timing\":{\"navigationStart\":\"1000\",\"connectStart\":1,\"connectEnd\":5}}",
                   {}},
        TimingCase{"EveryPairRoundedHalfUp",
                   timingJson(",\"domainLookupStart\":1,\"domainLookupEnd\":1.5,\"connectStart\":2,"
                              "\"connectEnd\":2.4,\"redirectStart\":10,\"redirectEnd\":12.5,\"requestStart\":20,"
                              "\"responseStart\":30.499,\"responseEnd\":31"),
                   {{"dns_t", "1"}, {"connect_t", "0"}, {"redirect_t", "3"}, {"ttfb_t", "10"}, {"response_t", "1"}}},
        TimingCase{"PaddedText", "\n  " + timingJson(",\"connectStart\":1,\"connectEnd\":5") + "  ",
                   {{"connect_t", "4"}}},
        TimingCase{"MissingStartOrEnd", timingJson(",\"connectStart\":1,\"domainLookupEnd\":5"), {}},
        TimingCase{"EqualOrReversed",
                   timingJson(",\"connectStart\":5,\"connectEnd\":5,\"domainLookupStart\":9,\"domainLookupEnd\":4"),
                   {}},
        TimingCase{"ZeroOrNegative",
                   timingJson(",\"connectStart\":0,\"connectEnd\":5,\"domainLookupStart\":-9,"
                              "\"domainLookupEnd\":4,\"requestStart\":3,\"responseStart\":-1"),
                   {}},
        TimingCase{"ValuesAsText", timingJson(",\"connectStart\":\"1\",\"connectEnd\":\"5\""), {}},
        TimingCase{"ValuesOfOtherTypes",
                   timingJson(",\"connectStart\":true,\"connectEnd\":5,\"dnsStart\":null,\"redirectStart\":[1],"
                              "\"redirectEnd\":{}"),
                   {}},
        TimingCase{"LargestThatFits", timingJson(",\"connectStart\":1,\"connectEnd\":2147483648"),
                   {{"connect_t", "2147483647"}}},
        TimingCase{"RoundsPastTheLargestInt", timingJson(",\"connectStart\":1,\"connectEnd\":2147483648.5"), {}},
        TimingCase{"HugeDifference",
                   timingJson(",\"connectStart\":1,\"connectEnd\":1e300,\"domainLookupStart\":1,"
                              "\"domainLookupEnd\":3"),
                   {{"dns_t", "2"}}},
        TimingCase{"BeyondDoubleRange", timingJson(",\"connectStart\":1,\"connectEnd\":1e999"), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A page's timing text that names a key twice in one object (which Qt's reader would read, leaking
// the value it replaces) or that is longer than any page's timing is refused with one line; texts as
// long as allowed are read as before.
TEST_F(PerfReport, PageTimingTextsWithARepeatedKeyOrTooLongAreRefusedWithOneLine) {
  const QString readable = timingJson(",\"connectStart\":1,\"connectEnd\":5");
  // The same timing padded with blanks inside to n bytes in all.
  auto paddedTo = [&readable](int n) {
    QString text = readable;
    text.insert(1, QString(n - readable.size(), QLatin1Char(' ')));
    return text;
  };
  const QString second = QStringLiteral("{\"navigationStart\":1000,\"connectStart\":1,\"connectEnd\":9}");
  const QString refused = QStringLiteral("[XJSCefPerfManager::AddPagePerfTiming]AddPagePerfTiming: pagePerf of %1 characters refused, %2");
  const char* const repeated = "a key repeated in one object";
  const struct Case {
    const char* name;
    QString text;
    Fields fields;
    const char* refusal;  // null: read without a line
  } cases[] = {
      {"read", readable, {{"connect_t", "4"}}, nullptr},
      {"as long as allowed", paddedTo(64 << 10), {{"connect_t", "4"}}, nullptr},
      {"one byte too long", paddedTo((64 << 10) + 1), {}, "too long"},
      {"too long in UTF-8 only",
       readable.left(readable.size() - 1) + QStringLiteral(",\"x\":\"") + QString(40000, QChar(0xE9)) + "\"}",
       {}, "too long"},
      {"timing twice", "{\"timing\":" + second + "," + readable.mid(1), {}, repeated},
      {"a member of timing twice", timingJson(",\"connectStart\":1,\"connectEnd\":5,\"connectEnd\":7"), {}, repeated},
      {"timing twice, once escaped", "{\"\\u0074iming\":" + second + "," + readable.mid(1), {}, repeated},
  };
  for (const Case& c : cases) {
    CefPerfReport report;
    XJSCefPerfManager::AddPagePerfTiming(c.text, report);
    EXPECT_EQ(report.fields(), c.fields) << c.name << ": " << describeFields(report.fields());
    const QStringList lines = c.refusal ? QStringList{refused.arg(c.text.size()).arg(QLatin1String(c.refusal))} : QStringList();
    EXPECT_EQ(newInfoLines(), lines) << c.name;
  }
}

// Numbers that no JSON text gives but a timing object can hold: never a field.
TEST(PageTimingPair, ValuesThatAreNotFiniteMakeNoField) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    double start;
    double end;
  } cases[] = {{"infinite end", 1, inf}, {"infinite start", -inf, 5}, {"both infinite", inf, inf},
               {"not a number", nan, 5}, {"not a number end", 1, nan}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CefPerfReport report;
    report.addTimingPair("connect_t", QJsonObject{{"s", c.start}, {"e", c.end}}, "s", "e");
    EXPECT_EQ(report.fields(), Fields()) << describeFields(report.fields());
    EXPECT_EQ(report.log(), QStringList());
  }
  CefPerfReport report;
  report.addTimingPair("connect_t", QJsonObject{{"s", 1.25}, {"e", 3}}, "s", "e");
  EXPECT_EQ(report.fields(), (Fields{{"connect_t", "2"}}));
}

}  // namespace
