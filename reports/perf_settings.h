// The settings of the performance report, each read once per process.
#pragma once

// "ReportEnable" in the user settings' group "Cef" (true when unset).
bool readReportEnable();

// Reports are on: readReportEnable() and the cloud switch "SupportCefPerfReport".
bool isPerfReportEnabled();
