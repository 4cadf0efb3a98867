// CEF's time functions (UTC), exports of the runtime.
#include "runtime/runtime_entries.h"

#include <chrono>
#include <cmath>

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (m <= 2));
}

bool valid(const cef_time_t* t) {
  return t && t->month >= 1 && t->month <= 12 && t->day_of_month >= 1 && t->day_of_month <= 31 && t->hour >= 0 &&
         t->hour < 24 && t->minute >= 0 && t->minute < 60 && t->second >= 0 && t->second <= 60 &&
         t->millisecond >= 0 && t->millisecond < 1000;
}

// Milliseconds since the epoch.
bool toMs(const cef_time_t* t, long long& ms) {
  if (!valid(t)) return false;
  const long long days = daysFromCivil(t->year, static_cast<unsigned>(t->month), static_cast<unsigned>(t->day_of_month));
  ms = ((days * 24 + t->hour) * 60 + t->minute) * 60000LL + t->second * 1000LL + t->millisecond;
  return true;
}

void fromMs(long long ms, cef_time_t* t) {
  long long days = ms / 86400000LL;
  long long rem = ms % 86400000LL;
  if (rem < 0) {
    rem += 86400000LL;
    --days;
  }
  civilFromDays(days, t->year, t->month, t->day_of_month);
  t->day_of_week = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t->hour = static_cast<int>(rem / 3600000LL);
  t->minute = static_cast<int>(rem / 60000LL % 60);
  t->second = static_cast<int>(rem / 1000 % 60);
  t->millisecond = static_cast<int>(rem % 1000);
}

}  // namespace


FP_CEF_ENTRY int cef_time_to_timet(const cef_time_t* cef_time, time_t* time) {
  long long ms;
  if (!time || !toMs(cef_time, ms)) return 0;
  *time = static_cast<time_t>(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
  return 1;
}

FP_CEF_ENTRY int cef_time_from_timet(time_t time, cef_time_t* cef_time) {
  if (!cef_time) return 0;
  fromMs(static_cast<long long>(time) * 1000, cef_time);
  return 1;
}

FP_CEF_ENTRY int cef_time_to_doublet(const cef_time_t* cef_time, double* time) {
  long long ms;
  if (!time || !toMs(cef_time, ms)) return 0;
  *time = static_cast<double>(ms) / 1000.0;
  return 1;
}

FP_CEF_ENTRY int cef_time_from_doublet(double time, cef_time_t* cef_time) {
  if (!cef_time || !std::isfinite(time)) return 0;
  fromMs(static_cast<long long>(std::floor(time * 1000.0 + 0.5)), cef_time);
  return 1;
}

FP_CEF_ENTRY int cef_time_now(cef_time_t* cef_time) {
  if (!cef_time) return 0;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  fromMs(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), cef_time);
  return 1;
}

FP_CEF_ENTRY int cef_time_delta(const cef_time_t* cef_time1, const cef_time_t* cef_time2, long long* delta) {
  long long a, b;
  if (!delta || !toMs(cef_time1, a) || !toMs(cef_time2, b)) return 0;
  *delta = b - a;
  return 1;
}
