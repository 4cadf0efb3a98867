// Module loading, lookup and paths of the Windows stand-in.
#include <string>
#include <thread>
#include <vector>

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

TEST_F(WinModules, ABareNameGetsTheModuleLoadedUnderThatFileNameWithAReferenceOfItsOwn) {
  HMODULE module = LoadLibraryW(wide(module_).c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(LoadLibraryW(L"sample.dll"), module) << "loaded from a folder no search would look in";
  EXPECT_EQ(LoadLibraryW(L"SAMPLE"), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), module) << "the first load's reference is still held";
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), nullptr);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(L"sample.dll"), nullptr) << "once unloaded, the bare name finds nothing";
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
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

TEST_F(WinModules, GetProcAddressAnswersOnlyTheModulesOwnExports) {
  HMODULE sample = LoadLibraryW(wide(module_).c_str());
  ASSERT_NE(sample, nullptr);
  HMODULE dependent = LoadLibraryW(L"" FP_TEST_MODULE_DIR "/fpdependent.dll");
  ASSERT_NE(dependent, nullptr);
  HMODULE dependency = GetModuleHandleW(L"fpdepone.dll");
  ASSERT_NE(dependency, nullptr);
  struct Case {
    const char* what;
    HMODULE module;
    const char* name;
    bool found;
  } cases[] = {
      {"sample", sample, "writeMsg", true},
      {"sample", sample, "qVersion", false},  // Qt's, which the module links
      {"sample", sample, "malloc", false},
      {"sample by GetModuleHandleW", GetModuleHandleW(L"Sample.dll"), "writeMsg", true},
      {"sample by GetModuleHandleW", GetModuleHandleW(L"Sample.dll"), "qVersion", false},
      {"dependent", dependent, "fpDependent", true},
      {"dependent", dependent, "fpDependencyOne", false},  // its dependency's
      {"dependent", dependent, "fpDependencyTwo", false},
      {"its dependency", dependency, "fpDependencyOne", true},
      {"its dependency", dependency, "fpDependent", false},
      {"executable", GetModuleHandleW(nullptr), "qVersion", false},
      {"executable", GetModuleHandleW(nullptr), "malloc", false},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    const FARPROC entry = GetProcAddress(c.module, c.name);
    EXPECT_EQ(entry != nullptr, c.found) << c.what << ": " << c.name;
    if (!c.found) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND)) << c.what << ": " << c.name;
    }
  }
  EXPECT_EQ(procAs<int (*)()>(GetProcAddress(dependent, "fpDependent"))(), 112);
  EXPECT_TRUE(FreeLibrary(dependent));
  EXPECT_TRUE(FreeLibrary(sample));
}

TEST_F(WinModules, LoadLibraryExRefusesFlagsItDoesNotImplement) {
  std::vector<DWORD> refused;
  for (int bit = 0; bit < 32; ++bit)
    if (DWORD(1) << bit != LOAD_WITH_ALTERED_SEARCH_PATH) refused.push_back(DWORD(1) << bit);
  refused.push_back(LOAD_WITH_ALTERED_SEARCH_PATH | 0x00000100);  // with a LOAD_LIBRARY_SEARCH_ flag
  for (const DWORD flags : refused) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(wide(module_).c_str(), nullptr, flags), nullptr) << std::hex << flags;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER)) << std::hex << flags;
    EXPECT_EQ(GetModuleHandleW(L"Sample.dll"), nullptr) << "not loaded with " << std::hex << flags;
  }
  int file = 0;
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExW(wide(module_).c_str(), &file, 0), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  for (const DWORD flags : {DWORD(0), DWORD(LOAD_WITH_ALTERED_SEARCH_PATH)}) {
    HMODULE module = LoadLibraryExW(wide(module_).c_str(), nullptr, flags);
    EXPECT_NE(module, nullptr) << flags;
    if (module) FreeLibrary(module);
  }
}

// The chain fpdependent.dll -> fpdepone.dll -> fpdeptwo.dll, copied into a folder of its own in part or
// whole; the built chain's folder is on each module's run path.
TEST_F(WinModules, AlteredSearchLoadsDependenciesFromTheModulesFolderFirst) {
  const QString built = QStringLiteral(FP_TEST_MODULE_DIR);
  const QString copied = dir_.path();
  struct Case {
    const char* what;
    bool copyOne, copyTwo;
    DWORD flags;
    bool oneLoadedBefore;
    QString oneFrom, twoFrom;
  } cases[] = {
      {"standard search", true, true, 0, false, built, built},
      {"altered search", true, true, LOAD_WITH_ALTERED_SEARCH_PATH, false, copied, copied},
      {"altered, only the first in the folder", true, false, LOAD_WITH_ALTERED_SEARCH_PATH, false, copied, built},
      {"altered, the first already loaded", true, true, LOAD_WITH_ALTERED_SEARCH_PATH, true, built, built},
  };
  const auto folderOf = [](const wchar_t* name) {
    wchar_t path[4096];
    const DWORD length = GetModuleFileNameW(GetModuleHandleW(name), path, 4096);
    return QFileInfo(QString::fromWCharArray(path, int(length))).absolutePath();
  };
  ASSERT_TRUE(QFile::copy(built + "/fpdependent.dll", copied + "/fpdependent.dll"));
  for (const Case& c : cases) {
    for (const char* name : {"fpdepone.dll", "fpdeptwo.dll"}) QFile::remove(copied + "/" + name);
    if (c.copyOne) {
      ASSERT_TRUE(QFile::copy(built + "/fpdepone.dll", copied + "/fpdepone.dll"));
    }
    if (c.copyTwo) {
      ASSERT_TRUE(QFile::copy(built + "/fpdeptwo.dll", copied + "/fpdeptwo.dll"));
    }
    HMODULE before = c.oneLoadedBefore ? LoadLibraryW(wide(built + "/fpdepone.dll").c_str()) : nullptr;
    HMODULE module = LoadLibraryExW(wide(copied + "/fpdependent.dll").c_str(), nullptr, c.flags);
    ASSERT_NE(module, nullptr) << c.what;
    EXPECT_EQ(procAs<int (*)()>(GetProcAddress(module, "fpDependent"))(), 112) << c.what;
    EXPECT_EQ(folderOf(L"fpdepone.dll"), c.oneFrom) << c.what;
    EXPECT_EQ(folderOf(L"fpdeptwo.dll"), c.twoFrom) << c.what;
    EXPECT_TRUE(FreeLibrary(module));
    if (before) {
      EXPECT_TRUE(FreeLibrary(before));
    }
    // Freeing the module frees the dependencies it brought.
    EXPECT_EQ(GetModuleHandleW(L"fpdepone.dll"), nullptr) << c.what;
    EXPECT_EQ(GetModuleHandleW(L"fpdeptwo.dll"), nullptr) << c.what;
  }
}

// The path of a module copied into a folder whose name has characters beyond the basic plane, each two
// UTF-16 units on Windows and one wide character here.
TEST_F(WinModules, ModuleFileNameSizesCountUtf16Units) {
  const QString face = QString::fromUcs4(U"\U0001F600");
  ASSERT_EQ(face.size(), 2);
  const QString folder = dir_.path() + "/" + face + face;
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + "/a.dll";
  ASSERT_TRUE(QFile::copy(module_, path));
  HMODULE module = LoadLibraryW(wide(path).c_str());
  ASSERT_NE(module, nullptr);
  const QString d = dir_.path() + "/";
  const DWORD n = DWORD(d.size());  // ASCII: as many units as characters
  ASSERT_EQ(DWORD(path.size()), n + 10);
  struct Case {
    DWORD size;
    DWORD result;
    QString written;
    DWORD error;
  } cases[] = {
      {n + 11, n + 8, path, 1234},                              // fits: whole, the last error untouched
      {n + 10, n + 10, d + face + face + "/a.dl", ERROR_INSUFFICIENT_BUFFER},  // no room for the terminator
      {n + 9, n + 9, d + face + face + "/a.d", ERROR_INSUFFICIENT_BUFFER},     // would fit counting characters
      {n + 5, n + 5, d + face + face, ERROR_INSUFFICIENT_BUFFER},
      {n + 4, n + 4, d + face, ERROR_INSUFFICIENT_BUFFER},      // never half a character
      {n + 1, n + 1, d, ERROR_INSUFFICIENT_BUFFER},
      {1, 1, QString(), ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    std::vector<wchar_t> buffer(c.size + 4, L'#');
    SetLastError(1234);
    EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), c.size), c.result) << c.size;
    EXPECT_EQ(QString::fromWCharArray(buffer.data()), c.written) << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
    EXPECT_EQ(buffer[c.size], L'#') << "nothing written past the buffer, size " << c.size;
  }
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(module, nullptr, 0), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  FreeLibrary(module);
}

// A module in a deep folder has a path longer than Windows' classic 260 characters.
TEST_F(WinModules, LongModulePathIsCutAtTheBufferAndWholeInALargerOne) {
  QString folder = dir_.path();
  while (folder.size() < 300) folder += "/" + QString(40, QLatin1Char('d'));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + "/Deep.dll";
  ASSERT_TRUE(QFile::copy(module_, path));
  HMODULE module = LoadLibraryW(wide(path).c_str());
  ASSERT_NE(module, nullptr);
  wchar_t small[260];
  SetLastError(0);
  EXPECT_EQ(GetModuleFileNameW(module, small, 260), 260u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(QString::fromWCharArray(small), path.left(259));
  std::vector<wchar_t> large(1024);
  EXPECT_EQ(GetModuleFileNameW(module, large.data(), 1024), DWORD(path.size()));
  EXPECT_EQ(QString::fromWCharArray(large.data()), path);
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
