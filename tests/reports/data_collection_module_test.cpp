// The data-collection sender against the suite's module "xdcsdk.dll" as a host would have it: loaded
// (or not) by someone else before the library's first event. ctest runs every test in a process of its
// own, so each starts with nothing resolved.
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <windows.h>

#include "reports/data_collection_sender.h"
#include "suite_install.h"

void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using Fields = std::vector<std::pair<QString, QString>>;

HMODULE load(const QString& path) { return LoadLibraryW(path.toStdWString().c_str()); }

bool dataCollectionModuleLoaded() { return GetModuleHandleW(L"xdcsdk.dll") != nullptr; }

// The device value where the library looks for it: Qt's native user settings of the suite's organisation.
void setDeviceValue(const QString& value) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("corvane"),
                     QStringLiteral("Ordala"));
  settings.setValue(QStringLiteral("6.0/Common/InfoHD3_C"), value);
}

class DataCollectionModule : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString(); }

  fpsuite::SuiteInstall install_;
};

struct EventCase {
  const char* name;
  bool isMain;
  int level;
  int reason;
  const char* appId;
  const char* url;
  const char* device;  // null: unset
  const char* sample;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class UrlBlockEvent : public DataCollectionModule, public ::testing::WithParamInterface<EventCase> {};

TEST_P(UrlBlockEvent, ReachesTheModuleWithItsFieldsInKeyOrderAndItsSample) {
  const EventCase& c = GetParam();
  if (c.device) setDeviceValue(QString::fromUtf8(c.device));
  ASSERT_NE(load(install_.dataCollectionModulePath()), nullptr);
  sendUrlBlockEvent(c.isMain, c.level, c.reason, QString::fromUtf8(c.appId), QString::fromUtf8(c.url));
  sendUrlBlockEvent(c.isMain, c.level, c.reason, QString::fromUtf8(c.appId), QString::fromUtf8(c.url));

  const Fields fields = {
      {"ismain", c.isMain ? "1" : "0"},         {"level", QString::number(c.level)},
      {"result", QString::number(c.reason)},    {"trace", QString::fromUtf8(c.appId)},
      {"url", QString::fromUtf8(c.url)},        {"sample", c.sample},
  };
  const auto events = install_.dataCollectionEvents();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    EXPECT_EQ(event.event, "common_cef_url_block");
    EXPECT_EQ(event.fields, fields);
    EXPECT_EQ(event.args, (std::vector<qint64>{0, 0, 0, 0}));
    // The first event's handle was closed before the second was taken.
    EXPECT_EQ(event.openHandles, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlBlockEvent,
    ::testing::Values(
        EventCase{"DeniedMainFrame", true, 2, 2, "someapp", "https://denied.test/", "0123AB", "1"},
        EventCase{"RestrictedSubFrameWithoutDevice", false, 1, 3, "", "https://sub.test/a?b=c", nullptr, "1"},
        EventCase{"AllowedFromASampledDevice", true, 0, 0, "xjsribbon", "https://ok.test/\u00e9", "0123ac", "1000"},
        EventCase{"SchemeInASubFrame", false, 3, 6, "app", "ftp://files.test/", "", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataCollectionModule, TheDeviceValueIsReadOnceAndDropsAllowedNavigationsOutsideTheSample) {
  setDeviceValue(QStringLiteral("0123AB"));
  ASSERT_NE(load(install_.dataCollectionModulePath()), nullptr);
  sendUrlBlockEvent(true, 0, 0, QStringLiteral("app"), QStringLiteral("https://a.test/"));
  EXPECT_TRUE(install_.dataCollectionEvents().empty());

  setDeviceValue(QStringLiteral("0123AC"));
  sendUrlBlockEvent(true, 0, 0, QStringLiteral("app"), QStringLiteral("https://b.test/"));
  sendUrlBlockEvent(true, 0, 4, QStringLiteral("app"), QStringLiteral("https://c.test/"));
  const auto events = install_.dataCollectionEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].fields[4], (std::pair<QString, QString>("url", "https://c.test/")));
  EXPECT_EQ(events[0].fields.back(), (std::pair<QString, QString>("sample", "1")));
}

TEST_F(DataCollectionModule, TheDeviceValueLivesInGroupCommonOfGroupSixOnly) {
  QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("corvane"),
                     QStringLiteral("Ordala"));
  settings.setValue(QStringLiteral("InfoHD3_C"), QStringLiteral("root"));
  settings.setValue(QStringLiteral("6.0/InfoHD3_C"), QStringLiteral("six"));
  settings.setValue(QStringLiteral("Common/InfoHD3_C"), QStringLiteral("common"));
  settings.sync();
  EXPECT_EQ(readInfoHD3C(), QString());
  settings.setValue(QStringLiteral("6.0/Common/InfoHD3_C"), QStringLiteral(" 0123AC "));
  settings.sync();
  EXPECT_EQ(readInfoHD3C(), QStringLiteral(" 0123AC "));
  // The install's settings, not the user's own.
  EXPECT_TRUE(QFileInfo::exists(install_.nativeSettingsDir() + QStringLiteral("/corvane/Ordala.conf")));
}

TEST_F(DataCollectionModule, AModuleNotLoadedAtTheFirstEventIsNeverLoadedNorUsed) {
  ASSERT_FALSE(dataCollectionModuleLoaded());
  sendUrlBlockEvent(true, 2, 2, QStringLiteral("app"), QStringLiteral("https://a.test/"));
  EXPECT_FALSE(dataCollectionModuleLoaded());

  ASSERT_NE(load(install_.dataCollectionModulePath()), nullptr);
  EXPECT_TRUE(resolveDataCollectionApi().isComplete());
  sendUrlBlockEvent(true, 2, 2, QStringLiteral("app"), QStringLiteral("https://b.test/"));
  EXPECT_TRUE(install_.dataCollectionEvents().empty());
}

TEST_F(DataCollectionModule, ARefusedHandleDropsOnlyThatEvent) {
  ASSERT_NE(load(install_.dataCollectionModulePath()), nullptr);
  install_.setConfig(QStringLiteral("dataCollection/refuseHandles"), true);
  sendUrlBlockEvent(true, 2, 2, QStringLiteral("app"), QStringLiteral("https://refused.test/"));
  EXPECT_TRUE(install_.dataCollectionEvents().empty());

  install_.setConfig(QStringLiteral("dataCollection/refuseHandles"), false);
  sendUrlBlockEvent(true, 2, 2, QStringLiteral("app"), QStringLiteral("https://taken.test/"));
  const auto events = install_.dataCollectionEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].fields[4].second, QStringLiteral("https://taken.test/"));
}

TEST_F(DataCollectionModule, EventsFromSeveralThreadsAllArriveWhole) {
  ASSERT_NE(load(install_.dataCollectionModulePath()), nullptr);
  constexpr int kThreads = 4;
  constexpr int kEach = 20;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i)
        sendUrlBlockEvent(t % 2 == 0, t, 1, QStringLiteral("app%1").arg(t),
                          QStringLiteral("https://t%1.test/%2").arg(t).arg(i));
    });
  }
  for (auto& thread : threads) thread.join();

  const auto events = install_.dataCollectionEvents();
  ASSERT_EQ(events.size(), size_t(kThreads * kEach));
  std::vector<int> perThread(kThreads, 0);
  for (const auto& event : events) {
    ASSERT_EQ(event.fields.size(), 6u);
    const int t = event.fields[1].second.toInt();
    ASSERT_TRUE(t >= 0 && t < kThreads) << t;
    const Fields expected = {
        {"ismain", t % 2 == 0 ? "1" : "0"},
        {"level", QString::number(t)},
        {"result", "1"},
        {"trace", QStringLiteral("app%1").arg(t)},
        {"url", event.fields[4].second},
        {"sample", "1"},
    };
    EXPECT_EQ(event.fields, expected);
    EXPECT_TRUE(event.fields[4].second.startsWith(QStringLiteral("https://t%1.test/").arg(t)));
    ++perThread[t];
  }
  EXPECT_EQ(perThread, std::vector<int>(kThreads, kEach));
}

// Builds of the module that lack one entry: the sender finds the rest but sends nothing.
class IncompleteModule : public DataCollectionModule, public ::testing::WithParamInterface<const char*> {};

TEST_P(IncompleteModule, SendsNothing) {
  const QString entry = QString::fromLatin1(GetParam());
  ASSERT_NE(load(QStringLiteral(XDCSDK_VARIANTS_DIR "/xdcsdk_without_%1/xdcsdk.dll").arg(entry)), nullptr);
  const DataCollectionApi api = resolveDataCollectionApi();
  EXPECT_EQ(api.createDataHandle == nullptr, entry == "dc_CreateDataHandle");
  EXPECT_EQ(api.addKeyValue == nullptr, entry == "dc_AddKeyValue");
  EXPECT_EQ(api.sendCommonEventInfoc == nullptr, entry == "dc_SendCommonEventInfoc");
  EXPECT_EQ(api.closeDataHandle == nullptr, entry == "dc_CloseDataHandle");

  sendUrlBlockEvent(true, 2, 2, QStringLiteral("app"), QStringLiteral("https://a.test/"));
  EXPECT_TRUE(install_.dataCollectionEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(Without, IncompleteModule,
                         ::testing::Values("dc_CreateDataHandle", "dc_AddKeyValue", "dc_SendCommonEventInfoc",
                                           "dc_CloseDataHandle"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
