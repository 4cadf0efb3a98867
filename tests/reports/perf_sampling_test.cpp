// The report's rates from the settings, the device id behind sampling and its buckets.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QSettings>

#include "perf_test_support.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/perf_settings.h"
#include "reports/report_sampling.h"

namespace {

class PerfSettingsFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString(); }
  void set(const QString& key, const QVariant& value) {
    QSettings user(install_.userSettingsPath(), QSettings::IniFormat);
    if (value.isValid())
      user.setValue(key, value);
    else
      user.remove(key);
  }
  QVariant get(const QString& key) const {
    return QSettings(install_.userSettingsPath(), QSettings::IniFormat).value(key);
  }

  fpsuite::SuiteInstall install_;
};

TEST_F(PerfSettingsFile, OnlyTheFourRatesAreReadAsTheyStand) {
  const struct {
    QVariant stored;  // invalid: unset
    int expected;
  } cases[] = {{QVariant(), 100},   {"0", 0},       {"1", 1},        {"100", 100},     {"1000", 1000},
               {"50", 1000},        {"10", 1000},   {"2", 1000},     {"-1", 1000},     {"-100", 1000},
               {"abc", 1000},       {"", 1000},     {"100.0", 1000}, {"4294967396", 1000}};
  for (const auto& c : cases) {
    for (bool normal : {true, false}) {
      SCOPED_TRACE(c.stored.toString().toStdString() + (normal ? " normal" : " error"));
      set(QStringLiteral("Cef/NormalReportRate"), normal ? c.stored : QVariant("1"));
      set(QStringLiteral("Cef/ErrorReportRate"), normal ? QVariant("1") : c.stored);
      EXPECT_EQ(readReportRate(normal, 100), c.expected);
    }
  }
  set(QStringLiteral("Cef/NormalReportRate"), QVariant());
  EXPECT_EQ(readReportRate(true, 1), 1);  // the caller's default when unset
}

// The rates a report takes from the settings are read once, by whether the load had an error; a rate
// of 0 drops the report after its durations with a line of its own. (Each test runs in a process of
// its own, so the process's first reading is this test's.)
TEST_F(PerfSettingsFile, ReportsTakeTheSettingsRateOfTheirKindReadOnce) {
  set(QStringLiteral("Cef/NormalReportRate"), "0");
  set(QStringLiteral("Cef/ErrorReportRate"), "50");
  ManualClock clock;
  std::vector<int> rates;
  XJSCefPerfManager manager(true, clock, [&](const QString&, int rate, const std::map<QString, QString>&) {
    rates.push_back(rate);
  });
  auto load = [&](const QVariantMap& loadError) {
    for (int type : {CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING, CEF_PERF_TIMING_ON_BEFORE_BROWSE,
                     CEF_PERF_TIMING_LOAD_ERROR, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED,
                     CEF_PERF_TIMING_PERFORMANCE_JS}) {
      clock.advanceMs(1);
      manager.UpdateCefPerfTiming(nullptr, type,
                                  type == CEF_PERF_TIMING_LOAD_ERROR
                                      ? loadError
                                      : QVariantMap{{"url", "https://a.test/"}, {"pagePerf", "{}"}});
    }
  };
  load({});
  EXPECT_EQ(rates, std::vector<int>());
  QStringList lines = infoLines(install_);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.last(),
            "[XJSCefPerfManager::PrintReport]PrintReport: sample is CEF_PERF_REPORT_RATE_NONE, not reporting.");
  EXPECT_TRUE(lines.filter("finalLog").isEmpty());
  EXPECT_EQ(describe(manager.pendingReport()), fresh());

  load({{"errorCode", -105}});
  EXPECT_EQ(rates, std::vector<int>{1000});
  lines = infoLines(install_);
  EXPECT_TRUE(lines.last().contains(",error_code=-105,")) << lines.last().toStdString();
  EXPECT_TRUE(lines.last().contains(",sample=1000,")) << lines.last().toStdString();

  set(QStringLiteral("Cef/NormalReportRate"), "1");
  load({});
  EXPECT_EQ(rates, std::vector<int>{1000});
  EXPECT_EQ(perfReportRate(true), 0);
  EXPECT_EQ(perfReportRate(false), 1000);
}

// The device id: the suite's own id, else the stand-by id, else a new one that is kept.
class DeviceId : public PerfSettingsFile {
 protected:
  XJSPerfDeviceId deviceId_{[this] {
    ++made_;
    return QUuid(0x12345678, 0x9abc, 0xdef0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, uchar(0xf0 + made_));
  }};
  int made_ = 0;
};

TEST_F(DeviceId, TheSuitesIdWinsTrimmed) {
  set("InfoHD3_C", "  suite-id \t");
  set("Cef/fakeUuid", "stand-by");
  EXPECT_EQ(deviceId_.read(), "suite-id");
  EXPECT_EQ(made_, 0);
  EXPECT_EQ(get("Cef/fakeUuid"), "stand-by");
}

TEST_F(DeviceId, WithoutTheSuitesIdTheStandByIdTrimmed) {
  set("Cef/fakeUuid", " stand-by ");
  EXPECT_EQ(deviceId_.read(), "stand-by");
  EXPECT_EQ(made_, 0);
}

TEST_F(DeviceId, WithNeitherANewIdIsMadeOnceAndStored) {
  set("Cef/fakeUuid", "   ");
  const QString made = deviceId_.read();
  EXPECT_EQ(made, "12345678-9abc-def0-1234-56789abcdef1");
  EXPECT_EQ(get("Cef/fakeUuid"), made);
  EXPECT_EQ(deviceId_.read(), made);
  EXPECT_EQ(made_, 1);
}

TEST_F(DeviceId, TheSuitesIdIsReadAgainUntilItIsThereAndThenKept) {
  set("Cef/fakeUuid", "stand-by");
  EXPECT_EQ(deviceId_.read(), "stand-by");
  set("InfoHD3_C", "later");
  EXPECT_EQ(deviceId_.read(), "later");
  set("InfoHD3_C", "changed");
  EXPECT_EQ(deviceId_.read(), "later");
  set("InfoHD3_C", QVariant());
  EXPECT_EQ(deviceId_.read(), "later");
}

// Buckets: the MD5 of the id's UTF-8 bytes, its last two bytes read big-endian as v; rate 100 samples
// v mod 100 = 3, rate 1000 v mod 1000 = 7. The ids below were chosen by their digests (computed apart
// from this code); "LE" is v read little-endian, which must not decide.
TEST(PerfSampling, TheDevicesBucketDecidesRates100And1000) {
  const struct {
    const char* id;
    bool at100;
    bool at1000;
  } cases[] = {
      {"device-64372", true, false},  // v = 103 (0x00 0x67); LE 26368
      {"device-40", true, false},     // v = 17403; LE 64323
      {"device-1342", false, true},   // v = 26007; LE 38757
      {"device-119", false, false},   // v = 5943; LE 14103, which would be sampled at 100
      {"gerät-26", true, false},      // v = 13803 from UTF-8; 14411 from Latin-1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    int asked = 0;
    XJSPerfSampling sampling([&] {
      ++asked;
      return QString::fromUtf8(c.id);
    });
    EXPECT_EQ(sampling.isSampled(100), c.at100);
    EXPECT_EQ(sampling.isSampled(1000), c.at1000);
    EXPECT_TRUE(sampling.isSampled(1));
    for (int other : {0, 50, 10, -1, 1001}) EXPECT_FALSE(sampling.isSampled(other)) << other;
    EXPECT_EQ(asked, 1);
  }
}

TEST(PerfSampling, RateOneNeedsNoDeviceId) {
  int asked = 0;
  XJSPerfSampling sampling([&] {
    ++asked;
    return QString("device-64372");
  });
  EXPECT_TRUE(sampling.isSampled(1));
  EXPECT_EQ(asked, 0);
}

TEST(PerfSampling, ThreadsAskingAtOnceShareOneTable) {
  std::atomic<int> asked{0};
  XJSPerfSampling sampling([&] {
    ++asked;
    return QString("device-1342");
  });
  std::vector<std::thread> threads;
  std::atomic<int> sampledAt1000{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      for (int n = 0; n < 50; ++n) {
        if (sampling.isSampled(1000)) ++sampledAt1000;
        EXPECT_FALSE(sampling.isSampled(100));
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(asked.load(), 1);
  EXPECT_EQ(sampledAt1000.load(), 8 * 50);
}

// The process's table takes the process's device id from the settings.
TEST_F(PerfSettingsFile, TheProcessSamplesByTheSuitesDeviceId) {
  set("InfoHD3_C", "device-1342");
  EXPECT_EQ(readPerfDeviceId(), "device-1342");
  EXPECT_FALSE(isPerfSampled(100));
  EXPECT_TRUE(isPerfSampled(1000));
  set("InfoHD3_C", "device-64372");
  EXPECT_TRUE(isPerfSampled(1000));  // built once
}

}  // namespace
