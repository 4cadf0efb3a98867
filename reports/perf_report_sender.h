// The performance report's way out: the suite's data-collection module, for sampled installations.
#pragma once

#include <map>

#include <QString>

// Sends the report's fields (in key order, then "sample" = rate) when rate is not 0, reports are
// enabled and this installation is sampled at rate. The module's entry points are taken on the first
// report that passes and kept for the process. Any thread may call.
void sendPerfReport(const QString& event, int rate, const std::map<QString, QString>& fields);
