// CreateJSApiCefService through the shared library, loaded by path as the suite's host loads it.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <QFile>

#include "jsapi_host.h"
#include "suite_install.h"

namespace {

const QString kLoadFailed = "[CreateBrowserIpcMgr]Load frameportipc module failed!";
const QString kResolveFailed =
    "[CreateBrowserIpcMgr]Resolve CreateIpcBrowserServiceMgr function from frameportipc module failed!";

IJSApiCefService* const kUntouched = reinterpret_cast<IJSApiCefService*>(uintptr_t(0x5a5a5a5a));

class EntryE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    library_ = dlopen(FRAMEPORT_MODULE_DIR "/libframeport.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << dlerror();
    create_ = reinterpret_cast<CreateJSApiCefServiceFunction>(dlsym(library_, "CreateJSApiCefService"));
    ASSERT_NE(create_, nullptr);
  }

  IJSApiCefService* create(const QString& ipcPath, bool startupFlag = false, bool preloadAccount = false) {
    IJSApiCefService* out = kUntouched;
    create_(0xdeadbeef, ipcPath.toStdWString().c_str(), startupFlag, preloadAccount, &out);
    return out;
  }

  QString fixture(const char* kind) const { return QStringLiteral(FRAMEPORT_MODULE_DIR "/ipc_%1.dll").arg(kind); }

  fpsuite::SuiteInstall install_;
  void* library_ = nullptr;
  CreateJSApiCefServiceFunction create_ = nullptr;
};

TEST_F(EntryE2E, HandsOutOneServiceConnectedToTheIpcManager) {
  IJSApiCefService* service = create(install_.ipcModulePath(), true);
  ASSERT_NE(service, kUntouched);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(install_.ipcCalls(), (QStringList{"Create", "SetStartupFlag 1", "AddRef 2", "Release 1"}))
      << "the companion keeps its own reference, the creation reference is given back";
  EXPECT_TRUE(service->GetStartupFlag());
  EXPECT_EQ(service->GetServiceEx()->ForwardQuery(9), 10);
  EXPECT_EQ(service->GetBrowserSideService()->ForwardGet(), 42);

  // A repeated call: the same service, one more reference, its arguments unused.
  IJSApiCefService* again = create("/no/such/module.dll", false);
  EXPECT_EQ(again, service);
  EXPECT_TRUE(service->GetStartupFlag()) << "the first call's flag stays";
  EXPECT_EQ(install_.ipcCalls().size(), 6) << "no second manager";
  EXPECT_TRUE(install_.logLines().empty());

  EXPECT_EQ(again->Release(), 1u);
  EXPECT_EQ(service->Release(), 0u);
  EXPECT_EQ(install_.ipcCalls().mid(6), (QStringList{"Release 0", "Destroyed"}));

  // Destroyed: the next call creates a new service with a new manager.
  IJSApiCefService* fresh = create(install_.ipcModulePath(), false);
  ASSERT_NE(fresh, kUntouched);
  EXPECT_FALSE(fresh->GetStartupFlag());
  EXPECT_EQ(install_.ipcCalls().filter("Create").size(), 2);
  EXPECT_EQ(fresh->Release(), 0u);
}

TEST_F(EntryE2E, NullOutParameterCreatesNothing) {
  create_(0, install_.ipcModulePath().toStdWString().c_str(), true, false, nullptr);
  EXPECT_TRUE(install_.ipcCalls().isEmpty());
  IJSApiCefService* service = create(install_.ipcModulePath());
  ASSERT_NE(service, kUntouched);
  create_(0, nullptr, false, false, nullptr);  // an existing service is not touched either
  EXPECT_EQ(service->Release(), 0u);
}

TEST_F(EntryE2E, ManagerWrittenWithAFailureCodeStillCounts) {
  IJSApiCefService* service = create(fixture("fails_with_manager"), true);
  ASSERT_NE(service, kUntouched);
  void* fixtureModule = dlopen(fixture("fails_with_manager").toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(fixtureModule, nullptr) << "the sibling module stays loaded";
  auto* refs = static_cast<volatile LONG*>(dlsym(fixtureModule, "fixtureManagerRefs"));
  auto* flag = static_cast<volatile LONG*>(dlsym(fixtureModule, "fixtureStartupFlag"));
  ASSERT_NE(refs, nullptr);
  EXPECT_EQ(*refs, 1) << "only the companion's reference is left";
  EXPECT_EQ(*flag, 1);
  EXPECT_TRUE(install_.logLines().empty());
  EXPECT_EQ(service->Release(), 0u);
  EXPECT_EQ(*refs, 0) << "the companion releases the manager";
  dlclose(fixtureModule);
}

struct BadModule {
  const char* what;
  QString (*path)(const fpsuite::SuiteInstall&);
  const QString* warning;  // null: no line
};

void PrintTo(const BadModule& bad, std::ostream* os) { *os << bad.what; }

class EntryE2EBadModule : public EntryE2E, public ::testing::WithParamInterface<BadModule> {};

TEST_P(EntryE2EBadModule, LeavesOutUnwrittenAndLogsTheWarning) {
  const BadModule& bad = GetParam();
  const QString path = bad.path(install_);
  EXPECT_EQ(create(path, true), kUntouched);
  if (bad.warning) {
    EXPECT_EQ(install_.logLines(), (std::vector<fpsuite::LogLine>{{"Warning", "frameport", *bad.warning}}));
  } else {
    EXPECT_TRUE(install_.logLines().empty());
  }
  // The failed service is gone: a good module now gets a new one.
  IJSApiCefService* service = create(install_.ipcModulePath());
  ASSERT_NE(service, kUntouched);
  EXPECT_EQ(install_.ipcCalls().first(), "Create");
  EXPECT_EQ(service->Release(), 0u);
}

QString textFile(const fpsuite::SuiteInstall& install) {
  const QString path = install.tempDir() + "/text.dll";
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write("MZ but not a module\n");
  return path;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, EntryE2EBadModule,
    ::testing::Values(
        BadModule{"missing", [](const fpsuite::SuiteInstall& i) { return i.root() + "/nope.dll"; }, &kLoadFailed},
        BadModule{"empty", [](const fpsuite::SuiteInstall&) { return QString(); }, &kLoadFailed},
        BadModule{"folder", [](const fpsuite::SuiteInstall& i) { return i.root(); }, &kLoadFailed},
        BadModule{"text", textFile, &kLoadFailed},
        BadModule{"executable", [](const fpsuite::SuiteInstall&) { return QStringLiteral("/proc/self/exe"); },
                  &kLoadFailed},
        BadModule{"log module",
                  [](const fpsuite::SuiteInstall& i) { return i.root() + "/vralog.dll"; }, &kResolveFailed},
        BadModule{"no export",
                  [](const fpsuite::SuiteInstall&) { return QStringLiteral(FRAMEPORT_MODULE_DIR "/ipc_no_export.dll"); },
                  &kResolveFailed},
        BadModule{"no manager",
                  [](const fpsuite::SuiteInstall&) { return QStringLiteral(FRAMEPORT_MODULE_DIR "/ipc_no_manager.dll"); },
                  nullptr}),
    [](const ::testing::TestParamInfo<BadModule>& info) {
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// The account module is loaded ahead of use only when both flags are set.
class EntryE2EPreload : public EntryE2E, public ::testing::WithParamInterface<std::pair<bool, bool>> {};

TEST_P(EntryE2EPreload, LoadsTheAccountModuleOnlyWithBothFlags) {
  ASSERT_TRUE(install_.installFile(install_.moduleDir() + "/vralog.dll", "jsaccountapi.dll"));
  const auto [startupFlag, preloadAccount] = GetParam();
  IJSApiCefService* service = create(install_.ipcModulePath(), startupFlag, preloadAccount);
  ASSERT_NE(service, kUntouched);
  const QByteArray account = (install_.root() + "/jsaccountapi.dll").toLocal8Bit();
  void* loaded = dlopen(account.constData(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(loaded != nullptr, startupFlag && preloadAccount);
  if (loaded) dlclose(loaded);
  service->Release();
}

// (true, true) last: once loaded the module stays for the process.
INSTANTIATE_TEST_SUITE_P(Flags, EntryE2EPreload,
                         ::testing::Values(std::make_pair(false, false), std::make_pair(true, false),
                                           std::make_pair(false, true), std::make_pair(true, true)));

}  // namespace
