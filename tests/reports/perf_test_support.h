// Shared pieces of the performance-record tests: a clock the test moves by hand, a readable dump of a
// record, and the performance manager's log lines.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include "reports/perf_clock.h"
#include "reports/perf_timing.h"
#include "suite_install.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class ManualClock : public XJSPerfClock {
 public:
  int64_t SteadyNanoseconds() const override { return steady_; }
  int64_t EpochMilliseconds() const override { return epoch_; }
  void advanceMs(int64_t ms) {
    steady_ += ms * 1000000;
    epoch_ += ms;
  }
  int64_t steady_ = 7000000000;  // an arbitrary reading; nothing may read it as "unset"
  int64_t epoch_ = 1767225600000;
};

// Every field of a record, so that two records compare field by field with a readable difference.
inline std::string describe(const CefPerfTiming& r) {
  std::ostringstream out;
  out << "create_browser=" << r.create_browser << " before_popup=" << r.before_popup
      << " after_created=" << r.after_created << " on_before_browse=" << r.on_before_browse
      << " loading=" << r.loading_state_change_loading << " loaded=" << r.loading_state_change_loaded
      << " load_start=" << r.load_start << " load_finished=" << r.load_finished
      << " render_view_ready=" << r.render_view_ready << " on_document_available=" << r.on_document_available
      << " performance_js=" << r.performance_js;
  for (const QString* s : {&r.app_id, &r.trace_id, &r.browser_id, &r.start_url, &r.end_url, &r.scheme, &r.host,
                           &r.container_name})
    out << " '" << s->toStdString() << "'";
  out << " http=" << r.http_code << " error=" << r.error_code << " redirects=" << r.redirect_count
      << " flags=" << r.is_forbidden << r.about_blank_loaded << r.is_osr << r.is_use_jsapi << r.is_created_by_jsapi
      << r.is_render_process_terminated
      << " params=" << QJsonDocument::fromVariant(r.params).toJson(QJsonDocument::Compact).toStdString()
      << " ipc=" << r.ipc_duration << " forbidden=" << r.forbidden_duration;
  return out.str();
}

inline std::string fresh() { return describe(CefPerfTiming()); }

// The Info lines the library wrote, as their text.
inline QStringList infoLines(const fpsuite::SuiteInstall& install) {
  QStringList lines;
  for (const fpsuite::LogLine& line : install.logLines())
    if (line.level == QLatin1String("Info")) lines << line.message;
  return lines;
}
