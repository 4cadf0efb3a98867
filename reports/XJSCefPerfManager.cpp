#include "reports/XJSCefPerfManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <QUuid>

#include "bridge/browser_api.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/json_text_guard.h"
#include "core/log_writer.h"
#include "reports/page_timing_script.h"
#include "reports/perf_report_sender.h"
#include "reports/perf_settings.h"

namespace {

constexpr int64_t kNanosecondsPerMillisecond = 1000000;
// A new loading mark within this time of an about:blank stop continues the same load.
constexpr int64_t kAboutBlankGraceNs = 500 * kNanosecondsPerMillisecond;
// A forbidden navigation counts towards a later load only this long after it.
constexpr int64_t kForbiddenGapNs = 501 * kNanosecondsPerMillisecond;
// A page's timing text is under 2 KB; a longer one is no timing of a page.
constexpr qsizetype kPagePerfMaxBytes = 64 << 10;

bool isSet(int64_t mark) { return mark > 0; }

// The first start mark of a record, in the order browser creation, popup, loading; false without one.
bool firstStart(const CefPerfTiming& record, int64_t* start, QString* type) {
  const struct {
    int64_t mark;
    const char* name;
  } starts[] = {{record.create_browser, "normal"},
                {record.before_popup, "popup"},
                {record.loading_state_change_loading, "reload"}};
  for (const auto& s : starts) {
    if (!isSet(s.mark)) continue;
    *start = s.mark;
    *type = QLatin1String(s.name);
    return true;
  }
  return false;
}

bool hasStart(const CefPerfTiming& record) {
  int64_t start = 0;
  QString type;
  return firstStart(record, &start, &type);
}

void logInfoLine(const wchar_t* where, const QString& text) {
  if (!logWritable()) return;
  const std::wstring wide = text.toStdWString();
  FRAMEPORT_LOG_INFO(where, L"%s", wide.c_str());
}

// The identity parameters that browser creation and the first navigation carry.
void takeIdentity(CefPerfTiming& record, const QVariantMap& params) {
  const struct {
    const char* key;
    QString CefPerfTiming::*field;
  } texts[] = {{"appId", &CefPerfTiming::app_id},
               {"traceId", &CefPerfTiming::trace_id},
               {"browserId", &CefPerfTiming::browser_id},
               {"containerName", &CefPerfTiming::container_name}};
  for (const auto& t : texts) {
    auto it = params.constFind(QLatin1String(t.key));
    if (it != params.constEnd()) record.*t.field = it->toString();
  }
  const struct {
    const char* key;
    bool CefPerfTiming::*field;
  } flags[] = {{"isOsr", &CefPerfTiming::is_osr},
               {"isUseJSApi", &CefPerfTiming::is_use_jsapi},
               {"isCreatedByJSApi", &CefPerfTiming::is_created_by_jsapi}};
  for (const auto& f : flags) {
    auto it = params.constFind(QLatin1String(f.key));
    if (it != params.constEnd()) record.*f.field = it->toBool();
  }
}

}  // namespace

XJSCefPerfManager::XJSCefPerfManager()
    : XJSCefPerfManager(isPerfReportEnabled(), XJSPerfClock::system(), sendPerfReport) {}

XJSCefPerfManager::XJSCefPerfManager(bool reportEnabled, const XJSPerfClock& clock, XJSPerfReportSender sender)
    : clock_(clock),
      sender_(std::move(sender)),
      perfId_(QUuid::createUuid().toString(QUuid::WithBraces)),
      disabled_(!reportEnabled) {}

XJSCefPerfManager::~XJSCefPerfManager() {
  if (disabled_) return;
  closedPrematurely_ = true;
  PrintReport();
  if (HasLoadStart()) {
    pending_ = std::move(current_);
    current_ = CefPerfTiming();
    PrintReport();
  }
}

void XJSCefPerfManager::UpdateCefPerfTiming(IJSApiCefBrowser* browser, int type, const QVariantMap& params) {
  if (disabled_) return;
  const int64_t now = clock_.SteadyNanoseconds();
  switch (type) {
    case CEF_PERF_TIMING_BASE_TIME: {
      auto it = params.constFind(QStringLiteral("perfBaseTime"));
      if (it != params.constEnd()) current_.ipc_duration = clock_.EpochMilliseconds() - it->toLongLong();
      break;
    }
    case CEF_PERF_TIMING_CREATE_BROWSER:
      current_.create_browser = now;
      break;
    case CEF_PERF_TIMING_BEFORE_POPUP:
      current_.before_popup = now;
      break;
    case CEF_PERF_TIMING_AFTER_CREATED:
      current_.after_created = now;
      takeIdentity(current_, params);
      if (browser) {
        // The suite's CEF build runs this in the top frame of the browser's pages, so the page can
        // tell which client it belongs to.
        browser->BrowserExtension2(QStringLiteral("cef_page_perf_id"),
                                   QStringLiteral("var cefClientPerfId = \"%1\";").arg(perfId_),
                                   QStringLiteral("top"), false, QList<QString>(), QList<QString>());
      }
      break;
    case CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING:
      // A page that stopped at about:blank and starts loading again at once is still the same load.
      if (isSet(current_.loading_state_change_loading) &&
          (!current_.about_blank_loaded || now - current_.loading_state_change_loaded >= kAboutBlankGraceNs))
        current_ = CefPerfTiming();
      current_.about_blank_loaded = false;
      current_.loading_state_change_loading = now;
      break;
    case CEF_PERF_TIMING_ON_BEFORE_BROWSE:
      onBeforeBrowse(params, now);
      break;
    case CEF_PERF_TIMING_LOAD_START:
      current_.load_start = now;
      break;
    case CEF_PERF_TIMING_LOAD_END: {
      current_.load_finished = now;
      auto it = params.constFind(QStringLiteral("httpCode"));
      if (it != params.constEnd()) current_.http_code = it->toInt();
      break;
    }
    case CEF_PERF_TIMING_LOAD_ERROR: {
      current_.load_finished = now;
      auto it = params.constFind(QStringLiteral("errorCode"));
      if (it != params.constEnd()) current_.error_code = it->toInt();
      break;
    }
    case CEF_PERF_TIMING_RENDER_VIEW_READY:
      current_.render_view_ready = now;
      break;
    case CEF_PERF_TIMING_ON_DOCUMENT_AVAILABLE:
      current_.on_document_available = now;
      break;
    case CEF_PERF_TIMING_PERFORMANCE_JS:
      pending_.performance_js = now;
      pending_.params = params;
      PrintReport();
      break;
    case CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED:
      onLoadingStateChangeLoaded(browser, params, now);
      break;
    case CEF_PERF_TIMING_RENDER_PROCESS_TERMINATED:
      current_.is_render_process_terminated = true;
      break;
    default:
      break;
  }
}

void XJSCefPerfManager::onBeforeBrowse(const QVariantMap& params, int64_t now) {
  CefPerfTiming& cur = current_;
  if (cur.redirect_count < 0) {
    // The first navigation of the load is its start; redirects only count.
    cur.on_before_browse = now;
    takeIdentity(cur, params);
    auto it = params.constFind(QStringLiteral("url"));
    if (it != params.constEnd()) {
      cur.start_url = it->toString();
      const QUrl url(cur.start_url, QUrl::TolerantMode);
      cur.scheme = url.scheme().toLower();
      cur.host = url.host(QUrl::FullyDecoded).toLower();
    }
  }
  cur.is_forbidden = params.value(QStringLiteral("isForbidden")).toBool();
  if (!cur.is_forbidden) {
    cur.redirect_count += 1;
    return;
  }
  // Remember when a forbidden navigation of a new load happened; the load that follows it reports how
  // long the page spent before it.
  int64_t start = 0;
  QString type;
  if (GetLoadType(&start, &type) &&
      (!isSet(forbiddenBrowseTime_) || start - forbiddenBrowseTime_ >= kForbiddenGapNs)) {
    forbiddenLoadStart_ = start;
    forbiddenBrowseTime_ = cur.on_before_browse;
  }
}

void XJSCefPerfManager::onLoadingStateChangeLoaded(IJSApiCefBrowser* browser, const QVariantMap& params,
                                                   int64_t now) {
  CefPerfTiming& cur = current_;
  if (!isSet(cur.loading_state_change_loading) || !isSet(cur.on_before_browse)) {
    cur = CefPerfTiming();
    logInfoLine(L"XJSCefPerfManager::UpdateCefPerfTiming",
                QStringLiteral("LoadingStateChangeLoaded called without LoadingStateChangeLoading or OnBeforeBrowse."));
    return;
  }
  cur.loading_state_change_loaded = now;
  auto it = params.constFind(QStringLiteral("url"));
  if (it != params.constEnd()) cur.end_url = it->toString();

  if (!cur.is_forbidden) {
    if (isSet(forbiddenBrowseTime_) && HasLoadStart() && now - forbiddenBrowseTime_ >= kForbiddenGapNs)
      cur.forbidden_duration = (forbiddenBrowseTime_ - forbiddenLoadStart_) / kNanosecondsPerMillisecond;
    forbiddenLoadStart_ = 0;
    forbiddenBrowseTime_ = 0;
  }

  if (cur.end_url == QLatin1String("about:blank")) {
    logInfoLine(L"XJSCefPerfManager::UpdateCefPerfTiming",
                QStringLiteral("LoadingStateChangeLoaded called with about:blank URL"));
    cur.about_blank_loaded = true;
    return;
  }

  pending_ = std::move(cur);
  cur = CefPerfTiming();

  if (disabled_ || !browser) return;
  XJSComPtr<IJSApiCefFrame> frame;
  browser->GetMainFrame(frame.put());
  if (frame) frame->ExecuteJavaScript(QString::fromUtf8(kCefPagePerfScript), frame->GetURL(), 0);
}

void XJSCefPerfManager::SetReportRate(int rate) {
  rateOverridden_ = true;
  rate_ = rate;
  if (rate == 0) {
    disabled_ = true;
    ResetCefPerfTiming();
  }
}

void XJSCefPerfManager::ResetCefPerfTiming() {
  current_ = CefPerfTiming();
  pending_ = CefPerfTiming();
}

bool XJSCefPerfManager::HasLoadStart() const { return hasStart(current_); }

bool XJSCefPerfManager::GetLoadType(int64_t* start, QString* type) const {
  firstStart(current_, start, type);
  return *start > 0;
}

bool XJSCefPerfManager::ShouldReport() {
  if (disabled_) return false;
  const CefPerfTiming& pend = pending_;
  const bool ownScheme = pend.scheme == QLatin1String("chrome") || pend.scheme == QLatin1String("chrome-extension") ||
                         pend.scheme == QLatin1String("devtools") || pend.scheme == QLatin1String("tiloweb");
  const bool started = hasStart(pend);
  const bool navigated = !isSet(pend.loading_state_change_loading) || isSet(pend.on_before_browse);
  if (!ownScheme && started && !pend.is_forbidden && navigated) return true;
  logInfoLine(L"XJSCefPerfManager::ShouldReport", QStringLiteral("not report."));
  pending_ = CefPerfTiming();
  return false;
}

void XJSCefPerfManager::PrintReport() {
  if (!ShouldReport()) return;
  const CefPerfTiming& pend = pending_;
  int64_t base = 0;  // every duration counts from the load's start
  QString loadType;
  firstStart(pend, &base, &loadType);
  auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };

  CefPerfReport report;
  report.addField(QStringLiteral("load_type"), loadType);
  report.addField(QStringLiteral("perf_id"), perfId_);
  report.addField(QStringLiteral("app_id"), pend.app_id);
  report.addField(QStringLiteral("trace_id"), pend.trace_id);
  report.addField(QStringLiteral("browser_id"), pend.browser_id);
  report.addLogOnly(QStringLiteral("start_url=%1").arg(logSafeUrl(pend.start_url)));
  report.addLogOnly(QStringLiteral("end_url=%1").arg(logSafeUrl(pend.end_url)));
  report.addField(QStringLiteral("scheme"), pend.scheme);
  report.addField(QStringLiteral("host"), pend.host);
  report.addField(QStringLiteral("container_name"), pend.container_name);
  report.addField(QStringLiteral("is_osr"), flag(pend.is_osr));
  report.addField(QStringLiteral("is_use_jsapi"), flag(pend.is_use_jsapi));
  report.addField(QStringLiteral("is_created_by_jsapi"), flag(pend.is_created_by_jsapi));
  report.addField(QStringLiteral("is_render_process_terminated"), flag(pend.is_render_process_terminated));
  report.addField(QStringLiteral("create_browser_failed_reason"), QStringLiteral("0"));

  const struct {
    const char* key;
    int64_t mark;
  } marks[] = {{"create_browser", pend.create_browser},
               {"before_popup", pend.before_popup},
               {"after_created", pend.after_created},
               {"loading_state_change_loading", pend.loading_state_change_loading},
               {"on_before_browse", pend.on_before_browse},
               {"render_view_ready", pend.render_view_ready},
               {"load_start", pend.load_start},
               {"on_document_available", pend.on_document_available},
               {"load_finished", pend.load_finished},
               {"performance_js", pend.performance_js}};
  for (const auto& m : marks) report.addDuration(QLatin1String(m.key), m.mark, base);

  if (pend.http_code >= 1) report.addField(QStringLiteral("http_code"), QString::number(pend.http_code));
  if (pend.error_code != 0) report.addField(QStringLiteral("error_code"), QString::number(pend.error_code));
  if (pend.redirect_count >= 1)
    report.addField(QStringLiteral("redirect_count"), QString::number(pend.redirect_count));

  // The host's IPC time and the time spent on a forbidden navigation before the load count towards
  // both totals.
  int64_t extra = 0;
  if (pend.ipc_duration > 0) {
    extra += pend.ipc_duration;
    report.addField(QStringLiteral("ipc_duration"), QString::number(pend.ipc_duration));
  }
  if (pend.forbidden_duration > 0) {
    extra += pend.forbidden_duration;
    report.addField(QStringLiteral("forbidden_duration"), QString::number(pend.forbidden_duration));
  }
  // A page that never stopped loading (printed when its client went away) has no total time.
  if (isSet(pend.loading_state_change_loaded)) {
    const int64_t total = (pend.loading_state_change_loaded - base) / kNanosecondsPerMillisecond + extra;
    report.addField(QStringLiteral("total_time"), QString::number(total));
  } else {
    report.addDuration(QStringLiteral("total_time"), pend.loading_state_change_loaded, base);
  }

  const int rate = rateOverridden_ ? rate_ : perfReportRate(pend.error_code == 0);
  if (rate == CEF_PERF_REPORT_RATE_NONE) {
    logInfoLine(L"XJSCefPerfManager::PrintReport",
                QStringLiteral("PrintReport: sample is CEF_PERF_REPORT_RATE_NONE, not reporting."));
    pending_ = CefPerfTiming();
    return;
  }
  report.addField(QStringLiteral("sample"), QString::number(rate));
  report.addField(QStringLiteral("is_close_prematurely"), flag(closedPrematurely_));
  const int64_t reportTime = (clock_.SteadyNanoseconds() - base) / kNanosecondsPerMillisecond + extra;
  report.addField(QStringLiteral("report_time"), QString::number(reportTime));

  auto pagePerf = pend.params.constFind(QStringLiteral("pagePerf"));
  if (pagePerf != pend.params.constEnd()) AddPagePerfTiming(pagePerf->toString(), report);

  logInfoLine(L"XJSCefPerfManager::PrintReport",
              QStringLiteral("PrintReport finalLog: %1").arg(report.log().join(',')));
  if (sender_) sender_(QLatin1String(kCefPerformancePageEvent), rate, report.fields());
  pending_ = CefPerfTiming();
}

void XJSCefPerfManager::AddPagePerfTiming(const QString& pagePerf, CefPerfReport& report) {
  const QString text = pagePerf.trimmed();
  if (text.isEmpty()) return;
  // Its UTF-8 form is at least as long as the text, so a text too long is refused unconverted.
  const QByteArray utf8 = text.size() > kPagePerfMaxBytes ? QByteArray() : text.toUtf8();
  const JsonTextVerdict verdict =
      text.size() > kPagePerfMaxBytes ? JsonTextVerdict::kTooLong : checkJsonText(utf8, kPagePerfMaxBytes);
  if (verdict != JsonTextVerdict::kReadable) {
    logInfoLine(L"XJSCefPerfManager::AddPagePerfTiming",
                QStringLiteral("AddPagePerfTiming: pagePerf of %1 characters refused, %2")
                    .arg(text.size())
                    .arg(QString::fromWCharArray(jsonTextVerdictText(verdict))));
    return;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return;
  const QJsonObject timing = document.object().value(QStringLiteral("timing")).toObject();
  if (timing.isEmpty()) return;
  const double navigationStart = timing.value(QStringLiteral("navigationStart")).toDouble(0);
  if (!(navigationStart > 0)) return;
  const struct {
    const char* key;
    const char* start;
    const char* end;
  } pairs[] = {{"dns_t", "domainLookupStart", "domainLookupEnd"},
               {"connect_t", "connectStart", "connectEnd"},
               {"redirect_t", "redirectStart", "redirectEnd"},
               {"ttfb_t", "requestStart", "responseStart"},
               {"response_t", "responseStart", "responseEnd"}};
  for (const auto& p : pairs) report.addTimingPair(QLatin1String(p.key), timing, p.start, p.end);
}
