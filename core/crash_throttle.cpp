#include "core/crash_throttle.h"

bool CrashThrottle::countCrash(Clock::time_point now) {
  if (!windowStart_ || now < *windowStart_ || now - *windowStart_ >= kWindow) {
    windowStart_ = now;
    count_ = 1;
    return true;
  }
  if (count_ >= kMaxForwarded) return false;
  ++count_;
  return true;
}
