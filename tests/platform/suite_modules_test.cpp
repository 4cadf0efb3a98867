// The log module and the sample IPC module, loaded as the library loads them.
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/interfaces/jsapi_service.h"
#include "suite_install.h"

namespace {

using WriteMsg = int (*)(const wchar_t*, const wchar_t*, const wchar_t*);

class SuiteModules : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString(); }
  void TearDown() override {
    for (HMODULE module : modules_) FreeLibrary(module);
  }
  HMODULE load(const QString& path) {
    HMODULE module = LoadLibraryW(path.toStdWString().c_str());
    if (module) modules_.push_back(module);
    return module;
  }
  fpsuite::SuiteInstall install_;
  std::vector<HMODULE> modules_;
};

TEST_F(SuiteModules, LogModuleExportsItsTenEntries) {
  HMODULE module = load(install_.root() + "/vralog.dll");
  ASSERT_NE(module, nullptr);
  for (const char* name : {"explicitDefineLogName", "explicitDefineLogMode", "explicitDefineLogLevel",
                           "explicitDefineProductNameForLogPath", "getVraLogSavePath", "onAboutToQuit", "canWrite",
                           "writeMsg", "writeMsgFmt", "writeMsgFmtW"})
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
}

TEST_F(SuiteModules, WriteMsgKeepsEveryLineWholeUnderConcurrentCallers) {
  HMODULE module = load(install_.root() + "/vralog.dll");
  ASSERT_NE(module, nullptr);
  auto writeMsg = procAs<WriteMsg>(GetProcAddress(module, "writeMsg"));
  ASSERT_NE(writeMsg, nullptr);

  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([=] {
      const std::wstring padding(300, L'x');  // long enough that torn writes would show
      for (int i = 0; i < kLines; ++i) {
        const std::wstring message = std::to_wstring(t) + L":" + std::to_wstring(i) + L":" + padding;
        writeMsg(L"Info", L"frameport", message.c_str());
      }
    });
  }
  for (auto& thread : threads) thread.join();

  const auto lines = install_.logLines();
  ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
  std::vector<int> next(kThreads, 0);
  for (const auto& line : lines) {
    ASSERT_EQ(line.level, "Info");
    ASSERT_EQ(line.name, "frameport");
    const QStringList parts = line.message.split(':');
    ASSERT_EQ(parts.size(), 3);
    ASSERT_EQ(parts[2], QString(300, 'x'));
    const int t = parts[0].toInt();
    EXPECT_EQ(parts[1].toInt(), next[t]++) << "lines of one thread keep their order";
  }
}

TEST_F(SuiteModules, WriteMsgKeepsSpecialAndNonAsciiTextOnOneLine) {
  HMODULE module = load(install_.root() + "/vralog.dll");
  auto writeMsg = procAs<WriteMsg>(GetProcAddress(module, "writeMsg"));
  ASSERT_NE(writeMsg, nullptr);
  writeMsg(L"Warning", L"frame\tport", L"a\\b\nc\r\td \u00e9\u4e2d\U0001F600");
  const auto lines = install_.logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (fpsuite::LogLine{"Warning", "frame\tport",
                                        QString::fromWCharArray(L"a\\b\nc\r\td \u00e9\u4e2d\U0001F600")}));
}

TEST_F(SuiteModules, WriteMsgWithoutAConfiguredFileWritesNothing) {
  HMODULE module = load(install_.root() + "/vralog.dll");
  auto writeMsg = procAs<WriteMsg>(GetProcAddress(module, "writeMsg"));
  ASSERT_NE(writeMsg, nullptr);
  install_.setConfig("log/file", QVariant());
  EXPECT_EQ(writeMsg(L"Info", L"frameport", L"lost"), 0);
  EXPECT_TRUE(install_.logLines().empty());
}

struct FakeService : IUnknown {
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
};

TEST_F(SuiteModules, IpcManagerRecordsEveryCallAndAnswersDistinctly) {
  HMODULE module = load(install_.ipcModulePath());
  ASSERT_NE(module, nullptr);
  using Create = HRESULT (*)(IJSApiCefService*, IJSApiIpcBrowserServiceMgr**);
  auto create = procAs<Create>(GetProcAddress(module, "CreateIpcBrowserServiceMgr"));
  ASSERT_NE(create, nullptr);
  IJSApiIpcBrowserServiceMgr* mgr = nullptr;
  EXPECT_EQ(create(nullptr, &mgr), E_POINTER);
  EXPECT_EQ(mgr, nullptr);

  FakeService service;
  ASSERT_EQ(create(reinterpret_cast<IJSApiCefService*>(&service), &mgr), S_OK);
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->SetStartupFlag(true), S_OK);
  EXPECT_EQ(mgr->Call(7), HRESULT(7));
  EXPECT_EQ(mgr->Notify(1), E_FAIL);
  EXPECT_EQ(mgr->NotifyEx(1, 2, 3), E_FAIL);
  EXPECT_EQ(mgr->OnBrowserDestroyed(5), S_OK);
  EXPECT_EQ(mgr->Query(9), 10);
  EXPECT_EQ(mgr->CallEx(int32_t(E_FAIL)), E_FAIL);
  EXPECT_EQ(mgr->Get(), 42);
  EXPECT_EQ(mgr->AddRef(), 2u);
  EXPECT_EQ(mgr->Release(), 1u);
  EXPECT_EQ(mgr->Release(), 0u);
  EXPECT_EQ(install_.ipcCalls(),
            (QStringList{"Create", "SetStartupFlag 1", "Call 7", "Notify 1", "NotifyEx 1 2 3", "OnBrowserDestroyed 5",
                         "Query 9", QString("CallEx %1").arg(int32_t(E_FAIL)), "Get", "AddRef 2", "Release 1",
                         "Release 0", "Destroyed"}));
}

}  // namespace
