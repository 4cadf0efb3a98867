// A page's performance report on its way to the suite's data-collection module "xdcsdk.dll", loaded by
// the host before the first report, as the settings, the cloud switch and the device's bucket allow.
// ctest runs every test in a process of its own, so each starts with nothing read or resolved.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QSettings>

#include <windows.h>

#include "perf_test_support.h"
#include "reports/XJSCefPerfManager.h"
#include "reports/perf_report_sender.h"

namespace {

struct DeliveryCase {
  const char* name;
  const char* deviceId;  // "InfoHD3_C"
  bool cloudSwitch;
  int overrideRate;  // 0: the settings' rate (100 unless set)
  const char* normalRate;  // "NormalReportRate"; null: unset
  int sample;        // the rate the report is printed with
  bool delivered;
};

void PrintTo(const DeliveryCase& c, std::ostream* os) { *os << c.name; }

class PerfReportDelivery : public ::testing::TestWithParam<DeliveryCase> {
 protected:
  void SetUp() override { ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString(); }

  fpsuite::SuiteInstall install_;
  ManualClock clock_;
};

TEST_P(PerfReportDelivery, APagesReportReachesTheModuleOnlyWhenSampled) {
  const DeliveryCase& c = GetParam();
  {
    QSettings user(install_.userSettingsPath(), QSettings::IniFormat);
    user.setValue("InfoHD3_C", c.deviceId);
    if (c.normalRate) user.setValue("Cef/NormalReportRate", c.normalRate);
  }
  install_.setConfig("xcmc/switches/SupportCefPerfReport", c.cloudSwitch);
  ASSERT_NE(LoadLibraryW(install_.dataCollectionModulePath().toStdWString().c_str()), nullptr);

  // Recording is on whatever the switch says, so that the sender alone decides.
  XJSCefPerfManager manager(true, clock_, sendPerfReport);
  if (c.overrideRate) manager.SetReportRate(c.overrideRate);
  const QVariantMap page = {{"url", "https://docs.test/page"}, {"isForbidden", false}, {"httpCode", 200}};
  for (int type : {CEF_PERF_TIMING_CREATE_BROWSER, CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADING,
                   CEF_PERF_TIMING_ON_BEFORE_BROWSE, CEF_PERF_TIMING_LOAD_END,
                   CEF_PERF_TIMING_LOADING_STATE_CHANGE_LOADED}) {
    clock_.advanceMs(10);
    manager.UpdateCefPerfTiming(nullptr, type, page);
  }
  clock_.advanceMs(10);
  manager.UpdateCefPerfTiming(
      nullptr, CEF_PERF_TIMING_PERFORMANCE_JS,
      {{"pagePerf", "{\"timing\":{\"navigationStart\":5,\"connectStart\":6,\"connectEnd\":9}}"}});

  // Printed either way.
  const QStringList lines = infoLines(install_);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().startsWith("[XJSCefPerfManager::PrintReport]PrintReport finalLog: "));
  EXPECT_TRUE(lines.last().contains(QStringLiteral(",sample=%1,").arg(c.sample))) << lines.last().toStdString();

  const auto events = install_.dataCollectionEvents();
  if (!c.delivered) {
    EXPECT_TRUE(events.empty());
    return;
  }
  ASSERT_EQ(events.size(), 1u);
  const QString sample = QString::number(c.sample);
  const std::vector<std::pair<QString, QString>> expected = {{"connect_t", "3"},
                                                             {"create_browser", "0"},
                                                             {"create_browser_failed_reason", "0"},
                                                             {"host", "docs.test"},
                                                             {"http_code", "200"},
                                                             {"is_close_prematurely", "0"},
                                                             {"is_created_by_jsapi", "0"},
                                                             {"is_osr", "0"},
                                                             {"is_render_process_terminated", "0"},
                                                             {"is_use_jsapi", "0"},
                                                             {"load_finished", "30"},
                                                             {"load_type", "normal"},
                                                             {"loading_state_change_loading", "10"},
                                                             {"on_before_browse", "20"},
                                                             {"perf_id", manager.perfId()},
                                                             {"performance_js", "50"},
                                                             {"report_time", "50"},
                                                             {"sample", sample},
                                                             {"scheme", "https"},
                                                             {"total_time", "40"},
                                                             {"sample", sample}};
  EXPECT_EQ(events[0].event, "common_cef_performance_page");
  EXPECT_EQ(events[0].fields, expected);
  EXPECT_EQ(events[0].args, (std::vector<qint64>{0, 0, 0, 0}));
}

// Buckets of the device ids: "device-64372" is sampled at 100 and not at 1000, "device-1342" the other
// way round (see the sampling tests).
INSTANTIATE_TEST_SUITE_P(
    Cases, PerfReportDelivery,
    ::testing::Values(DeliveryCase{"SampledAt100", "device-64372", true, 0, nullptr, 100, true},
                      DeliveryCase{"OutsideTheBucketOf100", "device-1342", true, 0, nullptr, 100, false},
                      DeliveryCase{"SampledAt1000BySettings", "device-1342", true, 0, "1000", 1000, true},
                      DeliveryCase{"OddSettingReadAs1000", "device-64372", true, 0, "50", 1000, false},
                      DeliveryCase{"EveryInstallation", "device-119", true, 1, nullptr, 1, true},
                      DeliveryCase{"AnOverrideOutsideTheFourIsNeverSent", "device-64372", true, 50, nullptr, 50,
                                   false},
                      DeliveryCase{"CloudSwitchOff", "device-64372", false, 1, nullptr, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
