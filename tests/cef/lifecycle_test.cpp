// CEF's life cycle: a second initialisation, the message loop's quit, the context's start, what
// runs at shutdown, deletion on a thread whose task cannot run, and each process's custom schemes.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cef_fixture.h"
#include "include/base/cef_ref_counted.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_helpers.h"

extern char** environ;

namespace {

// An application that counts what CEF asks of it.
class CountingApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnBeforeCommandLineProcessing(const CefString&, CefRefPtr<CefCommandLine>) override { ++command_lines; }
  void OnRegisterCustomSchemes(CefRawPtr<CefSchemeRegistrar>) override { ++scheme_calls; }
  void OnContextInitialized() override {
    std::lock_guard<std::mutex> lock(mutex);
    ++initialized;
    on_ui = CefCurrentlyOn(TID_UI);
    thread = std::this_thread::get_id();
    // The context is there: posting works from here.
    posted = CefPostTask(TID_IO, new LambdaTask([] {}));
  }
  std::atomic<int> command_lines{0};
  std::atomic<int> scheme_calls{0};
  std::mutex mutex;  // guards what OnContextInitialized records
  int initialized = 0;
  bool on_ui = false;
  bool posted = false;
  std::thread::id thread;
  IMPLEMENT_REFCOUNTING(CountingApp);
};

TEST(Lifecycle, ASecondInitializeWhileTheContextExistsAnswersTrueAndChangesNothing) {
  CefRefPtr<CountingApp> first = new CountingApp();
  CefRefPtr<CountingApp> second = new CountingApp();
  CefMainArgs args;
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, first.get(), nullptr));
  EXPECT_TRUE(CefInitialize(args, settings, second.get(), nullptr));
  bool fromAnotherThread = false;
  std::thread([&] { fromAnotherThread = CefInitialize(args, settings, second.get(), nullptr); }).join();
  EXPECT_TRUE(fromAnotherThread);
  EXPECT_TRUE(CefCurrentlyOn(TID_UI)) << "TID_UI stays the first initialiser's thread";
  EXPECT_EQ(second->command_lines + second->scheme_calls, 0);
  EXPECT_EQ(second->initialized, 0);
  EXPECT_EQ(first->scheme_calls, 1);
  EXPECT_EQ(first->initialized, 1);
  CefShutdown();
  EXPECT_FALSE(CefPostTask(TID_UI, new LambdaTask([] {}))) << "one shutdown ends the one context";
  EXPECT_TRUE(second->HasOneRef()) << "the runtime kept the second application";
  EXPECT_TRUE(first->HasOneRef());
}

// OnContextInitialized on TID_UI: inside CefInitialize when the initialising thread is TID_UI, on
// the runtime's own TID_UI thread with a multi-threaded message loop.
class ContextInitialized : public ::testing::TestWithParam<bool> {};

TEST_P(ContextInitialized, RunsOnTidUi) {
  const bool multiThreaded = GetParam();
  CefRefPtr<CountingApp> app = new CountingApp();
  CefMainArgs args;
  CefSettings settings;
  settings.multi_threaded_message_loop = multiThreaded ? 1 : 0;
  ASSERT_TRUE(CefInitialize(args, settings, app.get(), nullptr));
  if (!multiThreaded) {
    std::lock_guard<std::mutex> lock(app->mutex);
    EXPECT_EQ(app->initialized, 1) << "not run inside CefInitialize";
  }
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  {
    std::lock_guard<std::mutex> lock(app->mutex);
    EXPECT_EQ(app->initialized, 1);
    EXPECT_TRUE(app->on_ui);
    EXPECT_TRUE(app->posted);
    EXPECT_EQ(app->thread == std::this_thread::get_id(), !multiThreaded);
  }
  CefShutdown();
}

INSTANTIATE_TEST_SUITE_P(MessageLoop, ContextInitialized, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "MultiThreaded" : "SingleThreaded");
                         });

using QuitTest = CefProcessTest;

TEST_F(QuitTest, AQuitBeforeTheLoopRunsIsIgnored) {
  CefQuitMessageLoop();
  int ran = 0;
  CefPostTask(TID_UI, new LambdaTask([&] {
    ++ran;
    CefQuitMessageLoop();
  }));
  CefRunMessageLoop();
  EXPECT_EQ(ran, 1) << "the loop ended before its own quit";
}

TEST_F(QuitTest, AQuitFromAnotherThreadIsIgnored) {
  for (CefThreadId thread : {TID_IO, TID_FILE_BACKGROUND}) {
    std::atomic<int> ran{0};
    CefPostTask(thread, new LambdaTask([&] {
      CefQuitMessageLoop();
      CefPostTask(TID_UI, new LambdaTask([&] {
        ++ran;
        CefQuitMessageLoop();
      }));
    }));
    CefRunMessageLoop();
    EXPECT_EQ(ran, 1) << "thread " << thread << " ended the loop";
  }
}

TEST(QuitMultiThreaded, QuitMessageLoopLeavesTheRuntimesUiThreadRunning) {
  CefMainArgs args;
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  CefQuitMessageLoop();  // the initialising thread, which is not TID_UI here
  ASSERT_TRUE(CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); })));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  std::atomic<bool> ran{false};
  ASSERT_TRUE(CefPostTask(TID_UI, new LambdaTask([&] { ran = true; })));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle()) << "TID_UI stopped";
  EXPECT_TRUE(ran);
  CefShutdown();
}

// Opened by a task on TID_UI; a waiter gives up after a long while, so that a runtime that does
// not run TID_UI's tasks at shutdown fails instead of hanging.
class Gate {
 public:
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(LifecycleShutdown, TasksPostedBeforeShutdownRunOnTheirThreads) {
  CefMainArgs args;
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  const CefThreadId workers[] = {TID_FILE_BACKGROUND, TID_FILE_USER_VISIBLE, TID_FILE_USER_BLOCKING, TID_IO};
  constexpr int kPerThread = 50;
  Gate gate;
  std::mutex mutex;
  std::map<CefThreadId, int> ran;  // guarded by mutex
  std::atomic<int> followUps{0};
  std::atomic<int> wrongThread{0};
  // Each worker is held until TID_UI runs, which it does only once CefShutdown has begun.
  for (CefThreadId t : workers) ASSERT_TRUE(CefPostTask(t, new LambdaTask([&gate] { gate.wait(); })));
  for (int i = 0; i < kPerThread; ++i) {
    for (CefThreadId t : workers) {
      ASSERT_TRUE(CefPostTask(t, new LambdaTask([&, t] {
        if (!CefCurrentlyOn(t)) ++wrongThread;
        {
          std::lock_guard<std::mutex> lock(mutex);
          ++ran[t];
        }
        // What a task posts while CEF shuts down runs too.
        CefPostTask(TID_UI, new LambdaTask([&] {
          if (!CefCurrentlyOn(TID_UI)) ++wrongThread;
          ++followUps;
        }));
      })));
    }
  }
  ASSERT_TRUE(CefPostTask(TID_UI, new LambdaTask([&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      ++ran[TID_UI];
    }
    gate.open();
  })));
  CefShutdown();
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(ran[TID_UI], 1);
  for (CefThreadId t : workers) EXPECT_EQ(ran[t], kPerThread) << "thread " << t;
  EXPECT_EQ(followUps, kPerThread * 4);
  EXPECT_EQ(wrongThread, 0);
}

// Counts OnBeforeClose, those that came off TID_UI and those whose window was still there; keeps
// the browsers' windows.
class ClosingClient : public CefClient, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    std::lock_guard<std::mutex> lock(mutex_);
    windows_.push_back(b->GetHost()->GetWindowHandle());
  }
  void OnBeforeClose(CefRefPtr<CefBrowser> b) override {
    ++closed;
    if (!CefCurrentlyOn(TID_UI)) ++offUi;
    if (IsWindow(b->GetHost()->GetWindowHandle())) ++windowLeft;
  }
  std::vector<HWND> windows() {
    std::lock_guard<std::mutex> lock(mutex_);
    return windows_;
  }
  std::atomic<int> closed{0};
  std::atomic<int> offUi{0};
  std::atomic<int> windowLeft{0};

 private:
  std::mutex mutex_;
  std::vector<HWND> windows_;
  IMPLEMENT_REFCOUNTING(ClosingClient);
};

class ShutdownWithBrowsers : public ::testing::TestWithParam<bool> {};

TEST_P(ShutdownWithBrowsers, CallsOnBeforeCloseForEachOnTidUi) {
  CefMainArgs args;
  CefSettings settings;
  settings.multi_threaded_message_loop = GetParam() ? 1 : 0;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  CefRefPtr<ClosingClient> client = new ClosingClient();
  CefWindowInfo info;
  CefBrowserSettings browserSettings;
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), "about:blank", browserSettings, nullptr, nullptr));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  ASSERT_EQ(cef_test_driver::LiveBrowserCount(), 2);
  const std::vector<HWND> windows = client->windows();
  ASSERT_EQ(windows.size(), 2u);
  for (HWND w : windows) EXPECT_TRUE(IsWindow(w));
  CefShutdown();
  EXPECT_EQ(client->closed, 2);
  EXPECT_EQ(client->offUi, 0);
  EXPECT_EQ(client->windowLeft, 0) << "OnBeforeClose while the browser's window was still there";
  for (HWND w : windows) EXPECT_FALSE(IsWindow(w)) << "a browser window outlived CefShutdown";
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
  EXPECT_TRUE(client->HasOneRef()) << "the runtime still holds the client";
}

INSTANTIATE_TEST_SUITE_P(MessageLoop, ShutdownWithBrowsers, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "MultiThreaded" : "SingleThreaded");
                         });

// Released anywhere, deleted on TID_IO.
class IoOwned : public base::RefCountedThreadSafe<IoOwned, CefDeleteOnIOThread> {
 public:
  explicit IoOwned(std::atomic<int>* deletedOffIo) : deletedOffIo_(deletedOffIo) {}
  ~IoOwned() {
    if (!CefCurrentlyOn(TID_IO)) ++*deletedOffIo_;
  }

 private:
  std::atomic<int>* deletedOffIo_;
};

IoOwned* leftUndeleted = nullptr;  // keeps the object CEF leaks reachable for the leak checker

TEST(LifecycleDeleteOnThread, AnObjectWhoseTaskIsRefusedIsLeftUndeletedAndCounted) {
  std::atomic<int> deletedOffIo{0};
  const int before = cef_test_driver::UndeletedObjects();
  {
    // No CEF context: the post to TID_IO is refused.
    CefRefPtr<IoOwned> object = new IoOwned(&deletedOffIo);
    leftUndeleted = object.get();
  }
  EXPECT_EQ(deletedOffIo, 0) << "deleted off TID_IO";
  EXPECT_EQ(cef_test_driver::UndeletedObjects(), before + 1);
}

TEST(CustomSchemes, TheBrowserProcessRegistersThemInInitialize) {
  CefRefPtr<CountingApp> app = new CountingApp();
  CefMainArgs args;
  EXPECT_EQ(CefExecuteProcess(args, app.get(), nullptr), -1);
  EXPECT_EQ(app->scheme_calls, 0) << "CEF's browser process returns at once from CefExecuteProcess";
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, app.get(), nullptr));
  EXPECT_EQ(app->scheme_calls, 1);
  CefShutdown();
}

// Runs the probe as CEF runs a sub-process and answers what it recorded, "status" being its exit status.
std::map<std::string, std::string> runSubProcess(const std::string& type) {
  const std::string record = ::testing::TempDir() + "/subprocess-" + type + ".txt";
  std::remove(record.c_str());
  std::string program = FRAMEPORT_BINARY_DIR "/bin/fp_cef_subprocess_probe";
  std::string typeArg = "--type=" + type, recordArg = "--record=" + record;
  char* argv[] = {&program[0], &typeArg[0], &recordArg[0], nullptr};
  std::map<std::string, std::string> fields;
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return fields;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return fields;
  fields["status"] = WIFEXITED(status) ? std::to_string(WEXITSTATUS(status)) : "signal";
  std::ifstream in(record);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return fields;
}

TEST(CustomSchemes, EverySubProcessRegistersThemInExecuteProcess) {
  for (const char* type : {"renderer", "gpu-process", "utility"}) {
    std::map<std::string, std::string> fields = runSubProcess(type);
    EXPECT_EQ(fields["status"], "0") << type;
    EXPECT_EQ(fields["exit"], "0") << type;
    EXPECT_EQ(fields["type"], type);
    EXPECT_EQ(fields["scheme_calls"], "1") << type;
    EXPECT_EQ(fields["added"], "1") << type << ": the registrar refused a new scheme";
  }
}

}  // namespace
