// Module loading, lookup and paths of the Windows stand-in.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <windows.h>

namespace {

std::wstring wide(const QString& s) { return s.toStdWString(); }

class WinModules : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // A private copy, so that the loader knows it under this folder only.
    module_ = dir_.path() + "/Sample.dll";
    ASSERT_TRUE(QFile::copy(QStringLiteral(FRAMEPORT_MODULE_DIR "/vralog.dll"), module_));
  }
  QTemporaryDir dir_;
  QString module_;
};

TEST_F(WinModules, LoadResolveAndFree) {
  HMODULE module = LoadLibraryExW(wide(module_).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "writeMsg"), nullptr);
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "noSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(WinModules, FailuresSetTheWindowsErrorCodes) {
  QFile text(dir_.path() + "/text.dll");
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("this is not a module\n");
  text.close();
  ASSERT_TRUE(QDir(dir_.path()).mkdir("folder.dll"));
  QFile empty(dir_.path() + "/empty.dll");
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();

  struct Case {
    QString path;
    DWORD error;
  } cases[] = {
      {dir_.path() + "/missing.dll", ERROR_MOD_NOT_FOUND},
      {dir_.path() + "/no/such/folder/x.dll", ERROR_MOD_NOT_FOUND},
      {"surely-no-such-module.dll", ERROR_MOD_NOT_FOUND},
      {text.fileName(), ERROR_BAD_EXE_FORMAT},
      {empty.fileName(), ERROR_BAD_EXE_FORMAT},
      {dir_.path() + "/folder.dll", ERROR_ACCESS_DENIED},
      {dir_.path() + "/missing", ERROR_MOD_NOT_FOUND},  // ".dll" implied
      {"", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(wide(c.path).c_str()), nullptr) << c.path.toStdString();
    EXPECT_EQ(GetLastError(), c.error) << c.path.toStdString();
  }
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(WinModules, InjectedLoadFailureKeepsTheModuleUnloaded) {
  qputenv("FRAMEPORT_WIN_FAIL_LOAD", "other.dll:5,sample.dll:1455");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(wide(module_).c_str()), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_COMMITMENT_LIMIT));
  EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), nullptr);
  qunsetenv("FRAMEPORT_WIN_FAIL_LOAD");
  HMODULE module = LoadLibraryW(wide(module_).c_str());
  EXPECT_NE(module, nullptr);
  FreeLibrary(module);
}

TEST_F(WinModules, GetModuleHandleFindsOnlyLoadedModules) {
  EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), nullptr) << "never loads";
  EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), nullptr);
  HMODULE module = LoadLibraryW(wide(module_).c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), module);
  EXPECT_EQ(GetModuleHandleW(L"sAMPLE.DLL"), module) << "file names compare case-insensitively";
  EXPECT_EQ(GetModuleHandleW(L"Sample"), module) << "\".dll\" is implied";
  EXPECT_EQ(GetModuleHandleW(wide(module_).c_str()), module) << "by full path";
  EXPECT_EQ(GetModuleHandleW(L"ample.dll"), nullptr);
  // The lookup adds no reference: one FreeLibrary unloads the module.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), nullptr);
}

TEST_F(WinModules, ModuleFileNames) {
  wchar_t buffer[1024];
  const QString exe = QFileInfo("/proc/self/exe").symLinkTarget();
  EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, 1024), DWORD(exe.size()));
  EXPECT_EQ(QString::fromWCharArray(buffer), exe);
  EXPECT_EQ(GetModuleHandleW(wide(QFileInfo(exe).fileName()).c_str()), GetModuleHandleW(nullptr));

  HMODULE module = LoadLibraryW(wide(module_).c_str());
  ASSERT_NE(module, nullptr);
  const DWORD length = GetModuleFileNameW(module, buffer, 1024);
  EXPECT_EQ(QString::fromWCharArray(buffer, int(length)), module_);

  // Too small: cut and terminated, the size returned, ERROR_INSUFFICIENT_BUFFER.
  wchar_t small[8];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(module, small, 8), 8u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(QString::fromWCharArray(small), module_.left(7));
  FreeLibrary(module);
}

TEST_F(WinModules, LastErrorIsPerThread) {
  SetLastError(1234);
  DWORD other = 0;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), 1234u);
}

}  // namespace
