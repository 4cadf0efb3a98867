// The performance report of one page load as it is built: the sent fields in key order, and the log
// list in the order the fields were added (plus what only the log carries).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <QString>
#include <QStringList>

class QJsonObject;

// The data-collection event a performance report is sent as.
extern const char kCefPerformancePageEvent[];  // "common_cef_performance_page"

// Hands a finished report on: the event name, the report's rate and its fields in key order. The
// sender applies the enable check and the sampling.
using XJSPerfReportSender =
    std::function<void(const QString& event, int rate, const std::map<QString, QString>& fields)>;

class CefPerfReport {
 public:
  // The where-text of the "is zero" log lines.
  static const wchar_t kDurationWhere[];

  // A field with a non-empty value; it is logged as "key=value". An empty value adds nothing.
  void addField(const QString& key, const QString& value);
  // Only the log list receives this entry.
  void addLogOnly(const QString& entry);
  // The field key = whole milliseconds from base to mark (both must be set, that is above 0);
  // otherwise the "is zero" line is written and no field is added.
  void addDuration(const QString& key, int64_t mark, int64_t base);
  // The field key = end - start of two members of the page's timing object, rounded half up, when both
  // are positive numbers, start < end, and the rounded difference is a finite value that fits an int.
  void addTimingPair(const QString& key, const QJsonObject& timing, const char* start, const char* end);

  const std::map<QString, QString>& fields() const { return fields_; }
  const QStringList& log() const { return log_; }

 private:
  std::map<QString, QString> fields_;
  QStringList log_;
};
