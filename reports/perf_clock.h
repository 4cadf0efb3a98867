// The two clocks of the performance records: steady nanoseconds for the time marks, and wall-clock
// milliseconds since the Unix epoch for the host's base time. Tests put a clock of their own in.
#pragma once

#include <cstdint>

class XJSPerfClock {
 public:
  virtual ~XJSPerfClock() = default;
  // A monotonic reading in nanoseconds; always above 0, since 0 marks an unset time.
  virtual int64_t SteadyNanoseconds() const = 0;
  // Milliseconds since the Unix epoch.
  virtual int64_t EpochMilliseconds() const = 0;

  // The process's clock (steady_clock and system_clock); lives for the process.
  static const XJSPerfClock& system();
};
