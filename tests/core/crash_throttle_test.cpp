// The crash throttle against crash times given by the test: which crashes reach the host and the count
// the log line shows before each crash.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/crash_throttle.h"

namespace {

using std::chrono::milliseconds;

struct ThrottleCase {
  const char* name;
  std::vector<long long> crashesAtMs;  // offsets from an arbitrary steady reading; may go back
  std::string forwarded;               // per crash: 'F' forwarded, '-' only logged
  std::vector<int> countsBefore;       // per crash: the count before it is counted
};

void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << c.name; }

class CrashThrottleCases : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(CrashThrottleCases, ForwardsSixCrashesPerWindow) {
  const ThrottleCase& c = GetParam();
  ASSERT_EQ(c.crashesAtMs.size(), c.forwarded.size());
  ASSERT_EQ(c.crashesAtMs.size(), c.countsBefore.size());
  // Far from the clock's epoch, so a reading set back stays a valid time point.
  const CrashThrottle::Clock::time_point base = CrashThrottle::Clock::time_point(std::chrono::hours(24 * 365));
  CrashThrottle throttle;
  std::string forwarded;
  std::vector<int> countsBefore;
  for (long long at : c.crashesAtMs) {
    countsBefore.push_back(throttle.count());
    forwarded += throttle.countCrash(base + milliseconds(at)) ? 'F' : '-';
  }
  EXPECT_EQ(forwarded, c.forwarded);
  EXPECT_EQ(countsBefore, c.countsBefore);
}

constexpr long long kWindowMs = 600 * 1000;

INSTANTIATE_TEST_SUITE_P(
    Windows, CrashThrottleCases,
    ::testing::Values(
        ThrottleCase{"SevenCrashesInOneWindow", {0, 1000, 2000, 3000, 4000, 5000, 6000}, "FFFFFF-",
                     {0, 1, 2, 3, 4, 5, 6}},
        ThrottleCase{"TheCountStaysAtSix", {0, 0, 0, 0, 0, 0, 0, 0, 0}, "FFFFFF---", {0, 1, 2, 3, 4, 5, 6, 6, 6}},
        ThrottleCase{"JustBeforeTheWindowsEndIsTheOldWindow",
                     {0, 0, 0, 0, 0, 0, kWindowMs - 1},
                     "FFFFFF-",
                     {0, 1, 2, 3, 4, 5, 6}},
        ThrottleCase{"AtTheWindowsEndANewWindowOpens",
                     {0, 0, 0, 0, 0, 0, kWindowMs, kWindowMs + 1},
                     "FFFFFFFF",
                     {0, 1, 2, 3, 4, 5, 6, 1}},
        ThrottleCase{"ACrashInAWindowThatIsNotFullIsCountedThere",
                     {0, kWindowMs - 1000, kWindowMs - 1},
                     "FFF",
                     {0, 1, 2}},
        // The window opens at its first crash, not at the last one: the crash at 1.5 windows falls in
        // the window opened at 1.0, which is full.
        ThrottleCase{"TheWindowRunsFromItsFirstCrash",
                     {0, kWindowMs, kWindowMs, kWindowMs, kWindowMs, kWindowMs, kWindowMs + 1000,
                      kWindowMs + kWindowMs / 2, 2 * kWindowMs},
                     "FFFFFFF-F",
                     {0, 1, 1, 2, 3, 4, 5, 6, 6}},
        // A reading behind the full window's start opens a new window at once; the crashes after it
        // are counted from there.
        ThrottleCase{"AClockSetBackOpensANewWindow",
                     {0, 0, 0, 0, 0, 0, 0, -3600 * 1000, -3600 * 1000 + 1000, -3600 * 1000 + kWindowMs},
                     "FFFFFF-FFF",
                     {0, 1, 2, 3, 4, 5, 6, 6, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
