#include "reports/perf_report_sender.h"

#include "reports/data_collection_sender.h"
#include "reports/perf_settings.h"
#include "reports/report_sampling.h"

void sendPerfReport(const QString& event, int rate, const std::map<QString, QString>& fields) {
  if (rate == CEF_PERF_REPORT_RATE_NONE || !isPerfReportEnabled() || !isPerfSampled(rate)) return;
  static const DataCollectionApi api = resolveDataCollectionApi();
  api.Send(event, fields, rate);
}
