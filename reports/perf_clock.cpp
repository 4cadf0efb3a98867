#include "reports/perf_clock.h"

#include <chrono>
#include <ratio>

namespace {

class SystemPerfClock final : public XJSPerfClock {
 public:
  int64_t SteadyNanoseconds() const override {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    // The steady clock's epoch is arbitrary; a reading of 0 or below would read as "unset".
    return now > 0 ? now : 1;
  }
  int64_t EpochMilliseconds() const override {
    // In the system clock's 100-nanosecond units, truncated to milliseconds.
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count() / 10000;
  }
};

}  // namespace

const XJSPerfClock& XJSPerfClock::system() {
  static const SystemPerfClock clock;
  return clock;
}
