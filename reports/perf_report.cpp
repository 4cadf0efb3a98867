#include "reports/perf_report.h"

#include <climits>
#include <cmath>
#include <string>

#include <QJsonObject>
#include <QJsonValue>

#include "core/log_writer.h"

const char kCefPerformancePageEvent[] = "common_cef_performance_page";

const wchar_t CefPerfReport::kDurationWhere[] = L"XJSCefPerfManager::PrintReport::addDuration";

namespace {

constexpr int64_t kNanosecondsPerMillisecond = 1000000;

// The page's number rounded half up, when the result is an int; false for anything else (not finite,
// out of range), where a plain conversion would be undefined.
bool roundHalfUpToInt(double value, int* out) {
  const double rounded = std::floor(value + 0.5);
  if (!std::isfinite(rounded) || rounded < double(INT_MIN) || rounded > double(INT_MAX)) return false;
  *out = static_cast<int>(rounded);
  return true;
}

}  // namespace

void CefPerfReport::addField(const QString& key, const QString& value) {
  if (value.isEmpty()) return;
  fields_[key] = value;
  log_ << QStringLiteral("%1=%2").arg(key, value);
}

void CefPerfReport::addLogOnly(const QString& entry) { log_ << entry; }

void CefPerfReport::addDuration(const QString& key, int64_t mark, int64_t base) {
  if (mark > 0 && base > 0) {
    addField(key, QString::number((mark - base) / kNanosecondsPerMillisecond));
    return;
  }
  const std::wstring wide = key.toStdWString();
  FRAMEPORT_LOG_INFO(kDurationWhere, L"PrintReport: %s is zero, cannot generate report.", wide.c_str());
}

void CefPerfReport::addTimingPair(const QString& key, const QJsonObject& timing, const char* start, const char* end) {
  // A member that is absent or not a number reads as 0.
  const double s = timing.value(QLatin1String(start)).toDouble(0);
  const double e = timing.value(QLatin1String(end)).toDouble(0);
  if (!(s > 0 && e > 0 && s < e)) return;
  int value = 0;
  if (!roundHalfUpToInt(e - s, &value)) return;
  addField(key, QString::number(value));
}
