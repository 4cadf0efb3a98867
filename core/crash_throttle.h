// Which render-process crashes of one browser client reach the host: the first kMaxForwarded of a
// window that opens at a crash and lasts kWindow. The later crashes of that window are only logged; the
// first crash once the window has passed opens the next one.
//
// Time is read on the steady clock. A wall clock set back would put every crash before the window's
// end and keep the crashes silent for as long as the clock is behind. A reading before the window's
// start (which only a clock that is not steady can give) opens a new window as well, so no reading can
// hold a window shut.
//
// Not locked: a client uses its throttle on CEF's UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class CrashThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr uint16_t kMaxForwarded = 6;
  static constexpr std::chrono::seconds kWindow{600};
  using Now = std::function<Clock::time_point()>;

  // now: the clock that countCrash() reads.
  explicit CrashThrottle(Now now = &Clock::now) : now_(std::move(now)) {}

  // The crashes counted in the current window, at most kMaxForwarded; 0 before the first crash.
  uint16_t count() const { return count_; }

  // Counts a crash that happened at now; true when it is forwarded to the host.
  bool countCrash(Clock::time_point now);
  // The same for a crash that happens now, on the throttle's clock.
  bool countCrash() { return countCrash(now_()); }

 private:
  Now now_;
  std::optional<Clock::time_point> windowStart_;  // unset until the first crash
  uint16_t count_ = 0;
};
