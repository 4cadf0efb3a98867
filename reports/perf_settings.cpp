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
