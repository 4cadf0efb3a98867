// CEF's calendar time (UTC) and its C functions.
#pragma once

#include <cstdint>
#include <ctime>

#include "include/internal/cef_export.h"

extern "C" {

typedef struct _cef_time_t {
  int year;          // four digits
  int month;         // 1 = January
  int day_of_week;   // 0 = Sunday
  int day_of_month;  // 1 based
  int hour;
  int minute;
  int second;        // 0..60 (leap second)
  int millisecond;
} cef_time_t;

// Each answers 1 on success and 0 for a time that does not convert.
CEF_EXPORT int cef_time_to_timet(const cef_time_t* cef_time, time_t* time);
CEF_EXPORT int cef_time_from_timet(time_t time, cef_time_t* cef_time);
CEF_EXPORT int cef_time_to_doublet(const cef_time_t* cef_time, double* time);
CEF_EXPORT int cef_time_from_doublet(double time, cef_time_t* cef_time);
CEF_EXPORT int cef_time_now(cef_time_t* cef_time);
// Milliseconds from cef_time1 to cef_time2.
CEF_EXPORT int cef_time_delta(const cef_time_t* cef_time1, const cef_time_t* cef_time2, long long* delta);
}
