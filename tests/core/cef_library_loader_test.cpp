// The CEF runtime loader: the library's delay-load hook, the load from the plug-in folder, and the
// marker file a failed load deletes.
#include <cstdlib>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <delayimp.h>
#include <excpt.h>
#include <windows.h>

#include "core/cef_library_loader.h"
#include "core/frameport_entry.h"
#include "include/cef_values.h"
#include "suite_install.h"

namespace {

// Makes every load of "libcef.dll" fail with the given last error (0: none) while it lives.
class InjectedLoadFailure {
 public:
  explicit InjectedLoadFailure(DWORD error) {
    if (error) qputenv("FRAMEPORT_WIN_FAIL_LOAD", QByteArray("libcef.dll:") + QByteArray::number(uint(error)));
  }
  ~InjectedLoadFailure() { qunsetenv("FRAMEPORT_WIN_FAIL_LOAD"); }
  InjectedLoadFailure(const InjectedLoadFailure&) = delete;
  InjectedLoadFailure& operator=(const InjectedLoadFailure&) = delete;
};

class CefLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    ASSERT_TRUE(markerExists());
    cefPluginDir.set(QDir::toNativeSeparators(install_.cefPluginDir()));
  }
  void TearDown() override { cefPluginDir.set(QString()); }

  bool markerExists() const { return QFileInfo::exists(install_.cefPluginDir() + "/__attr.plg"); }
  // The path the module was loaded from, or empty; the module is freed again.
  static QString pathOfAndFree(HMODULE module) {
    if (!module) return QString();
    wchar_t path[4096] = {};
    const DWORD length = GetModuleFileNameW(module, path, 4096);
    FreeLibrary(module);
    return QString::fromWCharArray(path, int(length));
  }

  fpsuite::SuiteInstall install_;
};

struct LoadCase {
  const char* what;
  bool folderKnown;  // cefPluginDir set to the install's folder
  DWORD error;       // the load fails with this last error; 0: a real load
  bool loads;
  bool markerStays;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }

class CefLoaderLoad : public CefLoader, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(CefLoaderLoad, LoadsFromThePluginFolderOrDeletesTheMarker) {
  const LoadCase& c = GetParam();
  if (!c.folderKnown) cefPluginDir.set(QString());
  SetLastError(0);
  HMODULE module = nullptr;
  {
    InjectedLoadFailure failure(c.error);
    module = loadCefLibrary();
  }
  EXPECT_EQ(module != nullptr, c.loads);
  if (module) {
    EXPECT_EQ(pathOfAndFree(module).toStdString(), (install_.cefPluginDir() + "/libcef.dll").toStdString());
  } else if (c.error) {
    EXPECT_EQ(GetLastError(), c.error) << "the load's own error is left for the caller";
  }
  EXPECT_EQ(markerExists(), c.markerStays);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CefLoaderLoad,
    ::testing::Values(LoadCase{"runtime in the folder", true, 0, true, true},
                      LoadCase{"access denied (5)", true, ERROR_ACCESS_DENIED, false, true},
                      LoadCase{"module not found (126)", true, ERROR_MOD_NOT_FOUND, false, false},
                      LoadCase{"no system resources (1450)", true, ERROR_NO_SYSTEM_RESOURCES, false, true},
                      LoadCase{"commitment limit (1455)", true, ERROR_COMMITMENT_LIMIT, false, true},
                      LoadCase{"bad image (193)", true, ERROR_BAD_EXE_FORMAT, false, false},
                      LoadCase{"not enough memory (8)", true, ERROR_NOT_ENOUGH_MEMORY, false, false},
                      LoadCase{"folder unknown, module not found (126)", false, ERROR_MOD_NOT_FOUND, false, true}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(CefLoader, MissingRuntimeFileDeletesTheMarkerAndAMissingMarkerIsNoError) {
  ASSERT_TRUE(QFile::remove(install_.cefPluginDir() + "/libcef.dll"));
  EXPECT_EQ(loadCefLibrary(), nullptr);
  EXPECT_FALSE(markerExists());
  EXPECT_EQ(loadCefLibrary(), nullptr) << "again, with the marker already gone";
  EXPECT_FALSE(markerExists());
}

struct HookCase {
  const char* what;
  unsigned notice;
  const char* library;
  bool answers;
};

void PrintTo(const HookCase& c, std::ostream* os) { *os << c.what; }

class CefLoaderHook : public CefLoader, public ::testing::WithParamInterface<HookCase> {
 protected:
  FARPROC callHook() const {
    DelayLoadInfo info{};
    info.cb = sizeof info;
    info.szDll = GetParam().library;
    info.dlp.fImportByName = TRUE;
    info.dlp.szProcName = "fpcef_initialize";
    return cefDelayLoadHook(GetParam().notice, &info);
  }
};

// A hook that answers loads the runtime; one that does not never tries (a failing load would have
// deleted the marker).
TEST_P(CefLoaderHook, AnswersOnlyThePreLoadNoticeOfExactlyTheRuntime) {
  const HookCase& c = GetParam();
  const FARPROC answer = callHook();
  EXPECT_EQ(answer != nullptr, c.answers);
  EXPECT_EQ(pathOfAndFree(reinterpret_cast<HMODULE>(answer)).toStdString(),
            c.answers ? (install_.cefPluginDir() + "/libcef.dll").toStdString() : std::string());
  {
    InjectedLoadFailure failure(ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(callHook(), nullptr);
  }
  EXPECT_EQ(markerExists(), !c.answers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CefLoaderHook,
    ::testing::Values(HookCase{"before loading the runtime", dliNotePreLoadLibrary, "libcef.dll", true},
                      HookCase{"upper case", dliNotePreLoadLibrary, "LIBCEF.DLL", false},
                      HookCase{"capitalised", dliNotePreLoadLibrary, "Libcef.dll", false},
                      HookCase{"another library", dliNotePreLoadLibrary, "user32.dll", false},
                      HookCase{"a longer name", dliNotePreLoadLibrary, "libcef.dll.bak", false},
                      HookCase{"start of processing", dliStartProcessing, "libcef.dll", false},
                      HookCase{"before the entry lookup", dliNotePreGetProcAddress, "libcef.dll", false},
                      HookCase{"failed load", dliFailLoadLib, "libcef.dll", false},
                      HookCase{"end of processing", dliNoteEndProcessing, "libcef.dll", false}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(CefLoader, HookWithoutInformationAnswersNull) {
  EXPECT_EQ(cefDelayLoadHook(dliNotePreLoadLibrary, nullptr), nullptr);
}

// The library's hook is the process's: the first CEF call asks it (a failing load deletes the marker)
// before the mechanism raises at the call; the next call tries again and binds.
TEST_F(CefLoader, FirstCefCallBindsTheRuntimeThroughTheLibrarysHook) {
  bool raised = false;
  {
    InjectedLoadFailure failure(ERROR_MOD_NOT_FOUND);
    __try {
      CefDictionaryValue::Create();
    } __except (GetExceptionCode() == FP_DELAYLOAD_MOD_NOT_FOUND ? EXCEPTION_EXECUTE_HANDLER
                                                                  : EXCEPTION_CONTINUE_SEARCH) {
      raised = true;
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_FALSE(markerExists()) << "the library's hook ran";

  CefRefPtr<CefDictionaryValue> dictionary = CefDictionaryValue::Create();
  ASSERT_TRUE(dictionary);
  EXPECT_TRUE(dictionary->SetInt("bound", 1));
  EXPECT_EQ(dictionary->GetInt("bound"), 1);
}

// With the folder unknown the bare name is loaded, which the loader finds beside the executable first.
TEST(CefLoaderBareName, FolderUnknownLoadsTheBareName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString probe = dir.path() + "/loader_probe";
  ASSERT_TRUE(QFile::copy(QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_cef_loader_probe"), probe));
  QFile::setPermissions(probe, QFile::permissions(probe) | QFile::ExeOwner);
  ASSERT_TRUE(QFile::link(QStringLiteral(FRAMEPORT_MODULE_DIR "/libcef.dll"), dir.path() + "/libcef.dll"));
  QProcess process;
  process.start(probe, QStringList());
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitCode(), 0);
  EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).trimmed().toStdString(),
            (dir.path() + "/libcef.dll").toStdString());
}

}  // namespace
