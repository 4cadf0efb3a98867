// One page load's performance record and the events that fill it.
#pragma once

#include <cstdint>

#include <QString>
#include <QVariantMap>

// The performance events of a browser, as the browser client and browser creation send them. Any
// other value is ignored.
enum CefPerfTimingType : int {
  CEF_PERF_TIMING_BASE_TIME = 0,                   // "perfBaseTime": ms since the Unix epoch
  CEF_PERF_TIMING_CREATE_BROWSER = 1,
  CEF_PERF_TIMING_BEFORE_POPUP = 2,
  CEF_PERF_TIMING_AFTER_CREATED = 3,               // identity parameters (see below)
  CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING = 4,
  CEF_PERF_TIMING_ON_BEFORE_BROWSE = 5,            // identity parameters, "url", "isForbidden"
  CEF_PERF_TIMING_LOAD_START = 6,
  CEF_PERF_TIMING_LOAD_END = 7,                    // "httpCode"
  CEF_PERF_TIMING_LOAD_ERROR = 8,                  // "errorCode"
  CEF_PERF_TIMING_RENDER_VIEW_READY = 9,
  CEF_PERF_TIMING_ON_DOCUMENT_AVAILABLE = 10,
  CEF_PERF_TIMING_PERFORMANCE_JS = 11,             // "pagePerf": the page's timing as JSON text
  CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED = 12,  // "url"
  CEF_PERF_TIMING_RENDER_PROCESS_TERMINATED = 13,
};
// Identity parameters: "appId", "traceId", "browserId", "containerName" (text) and "isOsr",
// "isUseJSApi", "isCreatedByJSApi" (bools).

// Time marks are steady-clock nanoseconds; a mark is set only when it is above 0. A default-made
// record is a fresh one.
struct CefPerfTiming {
  CefPerfTiming() = default;
  CefPerfTiming(const CefPerfTiming&) = default;
  CefPerfTiming& operator=(const CefPerfTiming&) = default;
  // A move copies every field and leaves the source's params empty; its other fields stay as they were.
  CefPerfTiming(CefPerfTiming&& other) : CefPerfTiming(static_cast<const CefPerfTiming&>(other)) {
    other.params.clear();
  }
  CefPerfTiming& operator=(CefPerfTiming&& other) {
    if (this != &other) {
      *this = static_cast<const CefPerfTiming&>(other);
      other.params.clear();
    }
    return *this;
  }

  int64_t create_browser = 0;
  int64_t before_popup = 0;
  int64_t after_created = 0;
  int64_t on_before_browse = 0;
  int64_t loading_state_change_loading = 0;
  int64_t loading_state_change_loaded = 0;
  int64_t load_start = 0;
  int64_t load_finished = 0;
  int64_t render_view_ready = 0;
  int64_t on_document_available = 0;
  int64_t performance_js = 0;

  QString app_id;
  QString trace_id;
  QString browser_id;
  QString start_url;
  QString end_url;
  QString scheme;  // lower case
  QString host;    // lower case
  QString container_name;

  int http_code = -1;
  int error_code = 0;
  int redirect_count = -1;  // -1: no navigation of this load counted yet

  bool is_forbidden = false;
  bool about_blank_loaded = false;
  bool is_osr = false;
  bool is_use_jsapi = false;
  bool is_created_by_jsapi = false;
  bool is_render_process_terminated = false;

  QVariantMap params;  // the page-timing event's parameters ("pagePerf")

  int64_t ipc_duration = 0;        // ms
  int64_t forbidden_duration = 0;  // ms
};
