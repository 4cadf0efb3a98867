#include "reports/perf_settings.h"

#include <QString>
#include <QVariant>

#include "xrt.h"

bool readReportEnable() {
  static const bool enabled = [] {
    xrt::XCommonSettings settings;
    settings.beginGroup(QStringLiteral("Cef"));
    return settings.value(QStringLiteral("ReportEnable"), true).toBool();
  }();
  return enabled;
}

bool isPerfReportEnabled() {
  static const bool supported = xrt::xcmc::support(QStringLiteral("SupportCefPerfReport"));
  return readReportEnable() && supported;
}

int readReportRate(bool normal, int defaultRate) {
  xrt::XCommonSettings settings;
  settings.beginGroup(QStringLiteral("Cef"));
  const QVariant value =
      settings.value(normal ? QStringLiteral("NormalReportRate") : QStringLiteral("ErrorReportRate"), defaultRate);
  bool ok = false;
  // Read wide, so that a number beyond 32 bits is not taken for what it wraps to.
  const qulonglong rate = value.toULongLong(&ok);
  if (!ok) return CEF_PERF_REPORT_RATE_1_IN_1000;
  switch (rate) {
    case CEF_PERF_REPORT_RATE_NONE:
    case CEF_PERF_REPORT_RATE_ALL:
    case CEF_PERF_REPORT_RATE_1_IN_100:
    case CEF_PERF_REPORT_RATE_1_IN_1000:
      return static_cast<int>(rate);
    default:
      return CEF_PERF_REPORT_RATE_1_IN_1000;
  }
}

int perfReportRate(bool normal) {
  static const int normalRate = readReportRate(true, CEF_PERF_REPORT_RATE_1_IN_100);
  static const int errorRate = readReportRate(false, CEF_PERF_REPORT_RATE_1_IN_100);
  return normal ? normalRate : errorRate;
}
