// Whether a new manager reports: the user setting and the cloud switch, read once per process (ctest
// runs each test in a process of its own).
#include <gtest/gtest.h>

#include <QSettings>

#include "reports/XJSCefPerfManager.h"
#include "reports/perf_settings.h"
#include "suite_install.h"

namespace {

struct SettingsCase {
  const char* name;
  QVariant reportEnable;  // invalid: unset
  bool cloudSwitch;
  bool enabled;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class PerfSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(PerfSettings, ANewManagerReportsOnlyWhenTheSettingAndTheSwitchAllow) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  install.setConfig("xcmc/switches/SupportCefPerfReport", GetParam().cloudSwitch);
  if (GetParam().reportEnable.isValid()) {
    QSettings user(install.userSettingsPath(), QSettings::IniFormat);
    user.setValue("Cef/ReportEnable", GetParam().reportEnable);
  }
  EXPECT_EQ(isPerfReportEnabled(), GetParam().enabled);

  XJSCefPerfManager manager;
  EXPECT_EQ(manager.isDisabled(), !GetParam().enabled);
  manager.UpdateCefPerfTiming(nullptr, CEF_PERF_TIMING_CREATE_BROWSER, {});
  EXPECT_EQ(manager.HasLoadStart(), GetParam().enabled);

  // Read once: a later change is not seen.
  install.setConfig("xcmc/switches/SupportCefPerfReport", !GetParam().cloudSwitch);
  EXPECT_EQ(isPerfReportEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, PerfSettings,
                         ::testing::Values(SettingsCase{"Defaults", QVariant(), true, true},
                                           SettingsCase{"SwitchOff", QVariant(), false, false},
                                           SettingsCase{"SettingOff", QVariant(false), true, false},
                                           SettingsCase{"SettingOn", QVariant(true), true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
