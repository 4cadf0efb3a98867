// The service's lifecycle: CEF's sub-process entry in a child process and in the browser process,
// Initialize's success, failure and second try, structured exceptions in both, and the times.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QProcess>

#include <windows.h>

#include "core/XFrameport.h"
#include "core/frameport_entry.h"
#include "core/interfaces/jsapi_records.h"
#include "include/cef_task.h"
#include "recording_host_app.h"
#include "suite_install.h"

namespace {

// Makes every load of "libcef.dll" fail with ERROR_MOD_NOT_FOUND while it lives: the first CEF call
// then raises the delay-load mechanism's structured exception.
class UnloadableRuntime {
 public:
  UnloadableRuntime() { qputenv("FRAMEPORT_WIN_FAIL_LOAD", "libcef.dll:126"); }
  ~UnloadableRuntime() { qunsetenv("FRAMEPORT_WIN_FAIL_LOAD"); }
  UnloadableRuntime(const UnloadableRuntime&) = delete;
  UnloadableRuntime& operator=(const UnloadableRuntime&) = delete;
};

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(install_.isValid()) << install_.errorString().toStdString();
    CreateJSApiCefService(0, install_.ipcModulePath().toStdWString().c_str(), false, false, &service_);
    ASSERT_NE(service_, nullptr);
    args_.instance = GetModuleHandleW(nullptr);
  }
  void TearDown() override {
    if (service_) {
      if (service_->IsReady() == S_OK) service_->Shutdown();
      service_->Release();
    }
  }
  std::pair<int64_t, int64_t> times() const {
    int64_t before = -1, after = -1;
    EXPECT_EQ(service_->GetInitTimes(&before, &after), S_OK);
    return {before, after};
  }

  fpsuite::SuiteInstall install_;
  IJSApiCefService* service_ = nullptr;
  JSApiCefMainArgs args_;
  JSApiCefSettings settings_;
};

TEST_F(Lifecycle, InitializeReadiesTheServiceOnceAndRecordsTheTimesAroundCef) {
  EXPECT_EQ(times(), std::make_pair(int64_t(0), int64_t(0)));
  RecordingHostApp app(service_, false);
  const int64_t start = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(service_->Initialize(&args_, &settings_, &app, nullptr));
  const int64_t end = QDateTime::currentMSecsSinceEpoch();
  EXPECT_EQ(app.hookCalls, 1) << "the host's application reached CEF";
  EXPECT_GT(app.refs, 1) << "CEF keeps the application adapter while it runs";
  const auto [before, after] = times();
  EXPECT_LE(start, before);
  EXPECT_LE(before, after);
  EXPECT_LE(after, end);
  EXPECT_EQ(service_->IsInitialized(), S_OK);
  EXPECT_EQ(service_->IsReady(), S_OK);
  EXPECT_TRUE(CefCurrentlyOn(TID_UI)) << "CEF runs on the thread that initialised it";

  // Ready: answered at once, CEF is not initialised again and the times stay.
  EXPECT_TRUE(service_->Initialize(&args_, &settings_, &app, nullptr));
  EXPECT_EQ(times(), std::make_pair(before, after));
  EXPECT_EQ(app.hookCalls, 1);

  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(app.refs, 1) << "CEF let the application go at shutdown";
}

// The runtime binds once per process, so this test needs a process of its own (ctest runs every test
// on its own).
TEST_F(Lifecycle, StructuredExceptionInInitializeLeavesTheServiceNotReadyAndASecondTryInitializes) {
  settings_.user_agent = "agent/1.0";  // strings to convert, which need the runtime
  settings_.locale = "en-US";
  {
    UnloadableRuntime unloadable;
    EXPECT_FALSE(service_->Initialize(&args_, &settings_, nullptr, nullptr));
  }
  EXPECT_EQ(service_->IsInitialized(), E_FAIL);
  EXPECT_EQ(service_->IsReady(), E_FAIL);
  EXPECT_EQ(service_->DoMessageLoopWork(), E_FAIL);
  EXPECT_EQ(times(), std::make_pair(int64_t(0), int64_t(0))) << "the fault came before CEF's initialisation";

  ASSERT_TRUE(service_->Initialize(&args_, &settings_, nullptr, nullptr)) << "a second try initialises CEF";
  EXPECT_EQ(service_->IsReady(), S_OK);
  const auto [before, after] = times();
  EXPECT_GT(before, 0);
  EXPECT_LE(before, after);
}

// A fault raised inside CEF's initialisation (here by the host's hook, which CEF calls there) leaves the
// service not ready, and the application adapter gives its reference back.
TEST_F(Lifecycle, StructuredExceptionInsideCefsInitialisationLeavesTheServiceNotReady) {
  RecordingHostApp faulting(service_, true);
  EXPECT_FALSE(service_->Initialize(&args_, &settings_, &faulting, nullptr));
  EXPECT_EQ(faulting.hookCalls, 1) << "the host's application reached CEF";
  EXPECT_FALSE(faulting.readyInHook) << "not ready while CEF initialises";
  EXPECT_EQ(faulting.refs, 1);
  EXPECT_EQ(service_->IsReady(), E_FAIL);
  EXPECT_EQ(service_->DoMessageLoopWork(), E_FAIL);
}

// In the browser process CEF's sub-process entry runs nothing: the service does not count as ready, so
// that Initialize initialises CEF.
TEST_F(Lifecycle, ExecuteProcessInTheBrowserProcessLeavesInitializeToInitialiseCef) {
  RecordingHostApp app(service_, false);
  EXPECT_EQ(service_->ExecuteProcess(&args_, &app, nullptr), -1);
  EXPECT_EQ(app.refs, 1) << "the adapter gave its reference back";
  EXPECT_EQ(service_->IsReady(), E_FAIL);
  EXPECT_EQ(service_->DoMessageLoopWork(), E_FAIL);
  ASSERT_TRUE(service_->Initialize(&args_, &settings_, nullptr, nullptr));
  EXPECT_GT(times().first, 0) << "Initialize ran CEF's initialisation";
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
  EXPECT_EQ(service_->DoMessageLoopWork(), S_OK);

  // Once ready, the browser-process answer of the entry leaves it ready.
  EXPECT_EQ(service_->ExecuteProcess(&args_, nullptr, nullptr), -1);
  EXPECT_EQ(service_->IsReady(), S_OK);
}

TEST_F(Lifecycle, ShutdownEndsReadinessAndAGatedCallAnswersNotReady) {
  ASSERT_TRUE(service_->Initialize(&args_, &settings_, nullptr, nullptr));
  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_FALSE(CefCurrentlyOn(TID_UI)) << "CEF shut down";
  EXPECT_EQ(service_->IsReady(), E_FAIL);
  EXPECT_EQ(service_->RunMessageLoop(), E_FAIL) << "no loop of a CEF that is gone";
  EXPECT_EQ(service_->Shutdown(), E_FAIL);
}

// CEF's sub-process entry in a child process that the test starts.
struct ChildRun {
  int exitCode;
  QString output;
};

enum class Fault { kNone, kUnloadableRuntime, kHostHookRaises };

ChildRun runChild(const fpsuite::SuiteInstall& install, const QStringList& arguments, Fault fault) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (fault == Fault::kUnloadableRuntime) env.insert("FRAMEPORT_WIN_FAIL_LOAD", "libcef.dll:126");
  if (fault == Fault::kHostHookRaises) env.insert("FRAMEPORT_PROBE_RAISE", "1");
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(FRAMEPORT_BINARY_DIR "/bin/fp_service_process_probe"),
                QStringList{install.ipcModulePath()} + arguments);
  if (!process.waitForFinished(60000)) return {-1000, "did not finish"};
  if (process.exitStatus() != QProcess::NormalExit) return {-2000, "crashed"};
  return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()).trimmed()};
}

struct ChildCase {
  const char* what;
  QStringList arguments;
  Fault fault;
  int exitCode;
  const char* output;
};

void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.what; }

class LifecycleChild : public ::testing::TestWithParam<ChildCase> {};

TEST_P(LifecycleChild, RunsCefsSubProcessEntry) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid()) << install.errorString().toStdString();
  const ChildCase& c = GetParam();
  const ChildRun run = runChild(install, c.arguments, c.fault);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.output.toStdString(), c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LifecycleChild,
    ::testing::Values(
        // A sub-process: ready while the entry runs (the host's hook, called inside it, sees it) and
        // after (so Initialize answers at once without CEF, the times stay 0); its exit code is the
        // process's.
        ChildCase{"render process", {"--type=renderer"}, Fault::kNone, 0,
                  "hook ready exit 0 ready yes initialize yes times 0 0"},
        ChildCase{"browser process", {}, Fault::kNone, 101, "hook not called exit -1 ready no"},
        // A structured exception inside CEF's entry ends the process at once with -1 (255 to a POSIX
        // parent): ExecuteProcess does not return.
        ChildCase{"runtime that cannot be loaded, render process", {"--type=renderer"}, Fault::kUnloadableRuntime,
                  255, ""},
        ChildCase{"runtime that cannot be loaded, browser process", {}, Fault::kUnloadableRuntime, 255, ""},
        ChildCase{"fault in the host's hook inside CEF", {"--type=renderer"}, Fault::kHostHookRaises, 255, ""}),
    [](const ::testing::TestParamInfo<ChildCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
