// The page-performance recorder of one browser client: turns the browser's life-cycle events into time
// marks on the record of the load under way, keeps the last finished load as a pending report, asks
// the page for its own navigation timing and prints the report when that timing arrives. Every call
// comes on CEF's UI thread (the destructor on the thread that releases the client), one at a time.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "reports/perf_clock.h"
#include "reports/perf_timing.h"

struct IJSApiCefBrowser;

class XJSCefPerfManager {
 public:
  // Reporting as the settings say, on the process's clock.
  XJSCefPerfManager();
  // clock must outlive the manager.
  XJSCefPerfManager(bool reportEnabled, const XJSPerfClock& clock);
  // Prints what is left, marked as closed prematurely: the pending report, then the load under way.
  ~XJSCefPerfManager();
  XJSCefPerfManager(const XJSCefPerfManager&) = delete;
  XJSCefPerfManager& operator=(const XJSCefPerfManager&) = delete;

  // Records one CefPerfTimingType event; browser (may be null) and params are borrowed.
  void UpdateCefPerfTiming(IJSApiCefBrowser* browser, int type, const QVariantMap& params);
  // Overrides the sampling rate; 0 switches this manager's reports off for good.
  void SetReportRate(int rate);
  // Both records become fresh.
  void ResetCefPerfTiming();
  // The load under way has a start: browser creation, a popup or a loading mark.
  bool HasLoadStart() const;
  // The first start of the load under way ("normal", "popup" or "reload"); without one, *start and
  // *type stay as they were. True when *start is then above 0.
  bool GetLoadType(int64_t* start, QString* type) const;
  // Reports the pending report and leaves it fresh (unless the manager is disabled).
  void PrintReport();
  bool ShouldReport();

  const CefPerfTiming& current() const { return current_; }
  const CefPerfTiming& pendingReport() const { return pending_; }
  const QString& perfId() const { return perfId_; }
  bool isDisabled() const { return disabled_; }
  bool isRateOverridden() const { return rateOverridden_; }
  int rate() const { return rate_; }

 private:
  void onBeforeBrowse(const QVariantMap& params, int64_t now);
  void onLoadingStateChangeLoaded(IJSApiCefBrowser* browser, const QVariantMap& params, int64_t now);

  const XJSPerfClock& clock_;
  CefPerfTiming current_;
  CefPerfTiming pending_;
  QString perfId_;
  bool rateOverridden_ = false;
  int rate_ = 1000;
  bool disabled_;
  bool closedPrematurely_ = false;
  int64_t forbiddenLoadStart_ = 0;
  int64_t forbiddenBrowseTime_ = 0;
};
