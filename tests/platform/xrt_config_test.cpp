// The runtime library answers from the simulated install's configuration file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "suite_install.h"
#include "xrt.h"

namespace {

TEST(XrtConfig, AnswersFromTheInstallConfiguration) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid()) << install.errorString().toStdString();
  install.setConfig("xcmc/switches/SecureLogin", true);
  install.setConfig("xcmc/values/PluginPlatformProductName/value", "tilo2");
  install.setConfig("servers/UrlCheckHost", "check.example.test:8443");
  install.setConfig("domains/memberhub", "hub.example.test");
  install.setConfig("cloud/tilooffice/plugins/cef/disablecefverification", true);

  EXPECT_EQ(xrt::pluginconfig::getPluginPath("cef"), QDir::toNativeSeparators(install.cefPluginDir()));
  QString folder;
  EXPECT_TRUE(xrt::pluginconfig::hasPlugin("xblockhost", &folder));
  EXPECT_EQ(folder, QDir::toNativeSeparators(install.xblockhostDir()));
  EXPECT_FALSE(xrt::pluginconfig::hasPlugin("xnivoaccountsdk", &folder));
  EXPECT_EQ(folder, QDir::toNativeSeparators(install.xblockhostDir())) << "an absent plug-in leaves the folder";
  EXPECT_EQ(xrt::pluginconfig::getPluginPath("xnivoaccountsdk"), QString());

  EXPECT_EQ(xrt::getLibFileName("jsaccountapi"), "jsaccountapi.dll");
  EXPECT_EQ(xrt::dirs::frameworks(), install.root());
  EXPECT_EQ(xrt::dirs::launchPath(), install.root());
  EXPECT_EQ(xrt::dirs::getLibRelativePath("xnetwork"), "xnetwork.dll");
  EXPECT_EQ(xrt::dirs::corvaneHome(), install.tempDir() + "/home");
  EXPECT_EQ(xrt::dirs::officeData(false), install.tempDir() + "/home/officedata");
  EXPECT_EQ(xrt::info::version(), "6.0.0.1");

  EXPECT_TRUE(xrt::xcmc::support("SecureLogin"));
  EXPECT_FALSE(xrt::xcmc::support("PDFJsAddonsPath"));
  EXPECT_EQ(xrt::xcmc::value("PluginPlatformProductName", "value"), "tilo2");
  EXPECT_EQ(xrt::xcmc::value("Unset", "value"), QString());
  EXPECT_EQ(xrt::product::serverUrl("UrlCheckHost"), "check.example.test:8443");
  EXPECT_EQ(xrt::product::serverUrl("Other"), QString());
  EXPECT_EQ(xrt::xdms::getDomainHost("memberhub", "default.test"), "hub.example.test");
  EXPECT_EQ(xrt::xdms::getDomainHost("other", "default.test"), "default.test");

  xrt::xcc::XCCBaseSettings cloud(false);
  cloud.beginGroup("tilooffice/plugins/cef");
  EXPECT_TRUE(cloud.value("disablecefverification", false, false).toBool());
  EXPECT_FALSE(cloud.value("other", false, false).toBool());
  cloud.endGroup();
}

TEST(XrtConfig, WithoutAConfigurationEveryAnswerIsEmpty) {
  const QByteArray saved = qgetenv("FRAMEPORT_SUITE_CONFIG");
  qunsetenv("FRAMEPORT_SUITE_CONFIG");
  EXPECT_EQ(xrt::pluginconfig::getPluginPath("cef"), QString());
  EXPECT_FALSE(xrt::pluginconfig::hasPlugin("cef", nullptr));
  EXPECT_FALSE(xrt::xcmc::support("SecureLogin"));
  EXPECT_EQ(xrt::dirs::launchPath(), QString());
  EXPECT_EQ(xrt::dirs::officeData(true), QString());
  EXPECT_EQ(xrt::loadPluginModule("xnetwork"), nullptr);
  xrt::xcc::XCCBaseSettings cloud(false);
  cloud.beginGroup("tilooffice/plugins/cef");
  EXPECT_EQ(cloud.value("disablecefverification", 7).toInt(), 7);
  if (!saved.isEmpty()) qputenv("FRAMEPORT_SUITE_CONFIG", saved);
}

TEST(XrtConfig, UserSettingsPersistInTheConfiguredStore) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  {
    xrt::XCommonSettings settings;
    settings.beginGroup("Cef");
    settings.setValue("ReportEnable", true);
    settings.endGroup();
  }
  EXPECT_TRUE(QFileInfo::exists(install.userSettingsPath()));
  xrt::XCommonSettings again;
  EXPECT_TRUE(again.value("Cef/ReportEnable").toBool());
}

TEST(XrtConfig, AddinTrustQuery) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  install.setConfig("addins/trusted.example.test", QStringList{"*"});
  install.setConfig("addins/some.example.test", QStringList{"app1", "app2"});
  struct Case {
    const char* host;
    const char* app;
    bool trusted;
  } cases[] = {
      {"trusted.example.test", "", true},     {"trusted.example.test", "any", true},
      {"TRUSTED.example.test", "", true},     {"some.example.test", "", false},
      {"some.example.test", "app2", true},    {"some.example.test", "app3", false},
      {"other.example.test", "app1", false},  {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(xrt::addinsettings::query(c.host, c.app), c.trusted) << c.host << " " << c.app;
}

TEST(XrtConfig, UrlSafetyCheck) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  install.setConfig("xsafe/deniedHosts", QStringList{"bad.example.test"});
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://good.example.test/page", true}, {"http://good.example.test", true},
      {"https://BAD.example.test/x", false},    {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},           {"not a url", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(xrt::xsafe::XProcess::checkUrl(c.url), c.allowed) << c.url;
}

TEST(XrtConfig, LoadPluginModuleLoadsTheConfiguredModule) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  EXPECT_EQ(xrt::loadPluginModule("xnetwork"), nullptr) << "not installed";
  // A plug-in folder holding <name>.dll.
  ASSERT_TRUE(install.installFile(install.moduleDir() + "/vralog.dll", "plugins/sample/sample.dll"));
  install.setConfig("plugins/sample", install.root() + "/plugins/sample");
  HMODULE module = xrt::loadPluginModule("sample");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "writeMsg"), nullptr);
  FreeLibrary(module);
  // An explicit module path wins.
  install.setConfig("modules/other", install.root() + "/vralog.dll");
  module = xrt::loadPluginModule("other");
  ASSERT_NE(module, nullptr);
  FreeLibrary(module);
}

}  // namespace
