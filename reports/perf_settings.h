// The settings of the performance report, read once per process where it says so.
#pragma once

// The sampling rate of a report: how many installations in how many send it.
enum CefPerfReportRate : int {
  CEF_PERF_REPORT_RATE_NONE = 0,  // no report
  CEF_PERF_REPORT_RATE_ALL = 1,   // every installation
  CEF_PERF_REPORT_RATE_1_IN_100 = 100,
  CEF_PERF_REPORT_RATE_1_IN_1000 = 1000,
};

// "ReportEnable" in the user settings' group "Cef" (true when unset); read once per process.
bool readReportEnable();

// Reports are on: readReportEnable() and the cloud switch "SupportCefPerfReport", each read once.
bool isPerfReportEnabled();

// "NormalReportRate" (normal) or "ErrorReportRate" in the user settings' group "Cef", defaultRate when
// unset. A rate of the four above is taken as it is; anything else, including a value that is not an
// unsigned number, is CEF_PERF_REPORT_RATE_1_IN_1000. Reads the settings on every call.
int readReportRate(bool normal, int defaultRate);

// The rate of a report without (normal) or with an error code: readReportRate(normal, 100), each read
// once per process.
int perfReportRate(bool normal);
