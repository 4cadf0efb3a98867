// The page's timing text ("pagePerf", JSON from the render process, which a page's script can shape) read
// into report fields. Qt's JSON reader leaks the value a repeated key replaces, so the leak checker of
// the fuzzing build also catches a repeated key that slips past the look before the reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "reports/XJSCefPerfManager.h"
#include "reports/perf_report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
  CefPerfReport report;
  XJSCefPerfManager::AddPagePerfTiming(text, report);
  // Only the five network timings come from the page, each a whole number of milliseconds.
  for (const auto& field : report.fields()) {
    bool number = false;
    field.second.toInt(&number);
    const QString& key = field.first;
    if (!number || !(key == "dns_t" || key == "connect_t" || key == "redirect_t" || key == "ttfb_t" ||
                     key == "response_t")) {
      std::fprintf(stderr, "the page's timing made the field %s=%s\n", qPrintable(key), qPrintable(field.second));
      std::abort();
    }
  }
  return 0;
}
