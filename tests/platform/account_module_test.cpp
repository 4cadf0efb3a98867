// The account module "jsaccountapi.dll" as the library loads it: where the simulated install puts it
// (and what the runtime library answers about those folders), its exports, and its three entries
// answered from the configuration and recorded, in a process that has not loaded CEF at all.
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "include/cef_v8.h"
#include "suite_install.h"
#include "xrt.h"

namespace {

using AccountModule = fpsuite::SuiteInstall::Options::AccountModule;
using CreateJsAccountObject = CefV8InterceptorEx* (*)(bool);
using HandleProcessMessage = bool (*)(const QString&, const QString&);
using IsSupportSecureLogin = bool (*)();

template <class F>
F entry(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Where each layout puts the module, as the library's lookup sees it: the account SDK plug-in's folder
// (when the runtime says the plug-in is installed), and the frameworks folder.
TEST(AccountInstall, PlacesTheModuleInThePluginFolderTheFrameworksFolderOrBoth) {
  struct Case {
    const char* what;
    AccountModule module;
    bool plugin_without_module;
    bool plugin;          // hasPlugin("xnivoaccountsdk")
    bool in_plugin;       // the module in the plug-in's folder
    bool in_frameworks;   // the module in the frameworks folder
  } cases[] = {
      {"default", AccountModule::kFrameworks, false, false, false, true},
      {"plug-in", AccountModule::kAccountPlugin, false, true, true, false},
      {"both", AccountModule::kBoth, false, true, true, true},
      {"empty plug-in", AccountModule::kFrameworks, true, true, false, true},
      {"none", AccountModule::kNone, false, false, false, false},
  };
  const QString name = xrt::getLibFileName(QStringLiteral("jsaccountapi"));
  for (const Case& c : cases) {
    fpsuite::SuiteInstall::Options options;
    options.accountModule = c.module;
    options.accountPlugin = c.plugin_without_module;
    fpsuite::SuiteInstall install(options);
    ASSERT_TRUE(install.isValid()) << install.errorString().toStdString();
    QString folder;
    EXPECT_EQ(xrt::pluginconfig::hasPlugin(QStringLiteral("xnivoaccountsdk"), &folder), c.plugin) << c.what;
    if (c.plugin) {
      EXPECT_EQ(QFileInfo(folder).absoluteFilePath(), install.accountPluginDir()) << c.what;
      EXPECT_TRUE(QFileInfo(folder).isDir()) << c.what;
    }
    EXPECT_EQ(QFileInfo::exists(folder + "/" + name), c.in_plugin) << c.what;
    EXPECT_EQ(QFileInfo::exists(xrt::dirs::frameworks() + "/" + name), c.in_frameworks) << c.what;
    EXPECT_EQ(QFileInfo(xrt::dirs::frameworks() + "/" + name).absoluteFilePath(), install.accountModuleInFrameworks());
    if (c.in_plugin && c.in_frameworks)
      EXPECT_FALSE(QFileInfo(install.accountModuleInPlugin()).isSymLink()) << "distinct files, loaded apart";
  }
}

class AccountModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    module_ = LoadLibraryW(install_.accountModuleInFrameworks().toStdWString().c_str());
    ASSERT_NE(module_, nullptr);
    create_ = entry<CreateJsAccountObject>(module_, "CreateJsAccountObject");
    handle_ = entry<HandleProcessMessage>(module_, "HandleProcessMessage");
    secure_ = entry<IsSupportSecureLogin>(module_, "IsSupportSecureLogin");
    ASSERT_TRUE(create_ && handle_ && secure_);
  }
  void TearDown() override {
    // None of the entries needed CEF: nothing in this process has loaded the runtime.
    EXPECT_EQ(GetModuleHandleW(L"libcef.dll"), nullptr);
    FreeLibrary(module_);
  }
  // "<call> <args...> -> <result>" of each recorded call, checking where and by whom it was made.
  std::vector<std::string> calls(bool main_thread = true) {
    std::vector<std::string> out;
    for (const fpsuite::AccountCall& c : install_.accountCalls()) {
      EXPECT_EQ(c.pid, qint64(getpid()));
      EXPECT_EQ(c.mainThread, main_thread) << c.call.toStdString();
      EXPECT_EQ(c.module, install_.accountModuleInFrameworks());
      std::string line = c.call.toStdString();
      for (const QString& a : c.args) line += " " + a.toStdString();
      out.push_back(line + " -> " + c.result.toStdString());
    }
    QFile::remove(install_.accountRecordPath());
    return out;
  }

  fpsuite::SuiteInstall install_;
  HMODULE module_ = nullptr;
  CreateJsAccountObject create_ = nullptr;
  HandleProcessMessage handle_ = nullptr;
  IsSupportSecureLogin secure_ = nullptr;
};

TEST_F(AccountModuleTest, ExportsItsThreeEntriesAndNothingOfCEFsImportLayer) {
  for (const char* name : {"__pfnDliNotifyHook2", "__delayLoadHelper2", "cef_string_utf16_set", "GetModuleHandleW"})
    EXPECT_EQ(GetProcAddress(module_, name), nullptr) << name;
}

TEST_F(AccountModuleTest, AnswersFromTheConfigurationAndRecordsEveryCall) {
  EXPECT_FALSE(secure_());
  install_.setConfig("account/supportSecureLogin", true);
  EXPECT_TRUE(secure_());
  EXPECT_FALSE(handle_("login", "{\"token\":1}"));
  install_.setConfig("account/handledMessages", QStringList{"login", "logout"});
  EXPECT_TRUE(handle_("logout", ""));
  EXPECT_FALSE(handle_("other", "x"));
  install_.setConfig("account/handledMessages", "*");
  EXPECT_TRUE(handle_("other", "x"));
  EXPECT_EQ(calls(), (std::vector<std::string>{
                         "IsSupportSecureLogin -> false", "IsSupportSecureLogin -> true",
                         "HandleProcessMessage login {\"token\":1} -> false", "HandleProcessMessage logout  -> true",
                         "HandleProcessMessage other x -> false", "HandleProcessMessage other x -> true"}));

  // Another thread is recorded as such.
  qint64 other = 0;
  std::thread([&] {
    handle_(QString::fromUtf8("\u00e9\ttab"), "line\nbreak");
    other = qint64(syscall(SYS_gettid));
  }).join();
  const std::vector<fpsuite::AccountCall> record = install_.accountCalls();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_EQ(record[0].thread, other);
  EXPECT_EQ(record[0].args, (QStringList{QString::fromUtf8("\u00e9\ttab"), "line\nbreak"}));
  EXPECT_EQ(calls(false).size(), 1u);
}

TEST_F(AccountModuleTest, CreateJsAccountObjectHandsOverOneReferenceOrNull) {
  CefV8InterceptorEx* object = create_(true);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->HasOneRef()) << "the caller's reference, and no other";
  std::vector<std::string> made = calls();
  ASSERT_EQ(made.size(), 1u);
  const std::string number = made[0].substr(made[0].rfind(' ') + 1);
  EXPECT_EQ(made[0], "CreateJsAccountObject true -> " + number);
  object->AddRef();
  EXPECT_FALSE(object->Release());
  EXPECT_TRUE(calls().empty()) << "still alive";
  EXPECT_TRUE(object->Release());
  EXPECT_EQ(calls(), (std::vector<std::string>{"AccountObjectDestroyed " + number + " -> "}));

  install_.setConfig("account/refuseObject", true);
  EXPECT_EQ(create_(false), nullptr);
  EXPECT_EQ(calls(), (std::vector<std::string>{"CreateJsAccountObject false -> null"}));
}

// A build without an entry, for callers that must cope with one.
TEST(AccountModuleBuild, CanLeaveAnEntryOut) {
  HMODULE module = LoadLibraryW(QStringLiteral(ACCOUNT_WITHOUT_SECURE_LOGIN).toStdWString().c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetProcAddress(module, "IsSupportSecureLogin"), nullptr);
  EXPECT_NE(GetProcAddress(module, "CreateJsAccountObject"), nullptr);
  EXPECT_NE(GetProcAddress(module, "HandleProcessMessage"), nullptr);
  FreeLibrary(module);
}

}  // namespace
