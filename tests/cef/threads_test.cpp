// CEF's threads: per-thread order, delays, shutdown, task runners and the external pump.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "cef_fixture.h"
#include "include/base/cef_ref_counted.h"
#include "include/cef_browser.h"
#include "include/cef_command_line.h"
#include "include/wrapper/cef_helpers.h"

namespace {

using ThreadsTest = CefProcessTest;

TEST_F(ThreadsTest, TasksRunInOrderOnTheirThread) {
  const CefThreadId threads[] = {TID_FILE_BACKGROUND, TID_FILE_USER_VISIBLE, TID_FILE_USER_BLOCKING,
                                 TID_PROCESS_LAUNCHER, TID_IO};
  constexpr int kPerThread = 200;
  std::mutex mutex;
  std::vector<std::vector<int>> seen(6);
  std::atomic<int> wrongThread{0};
  std::atomic<int> finished{0};
  EXPECT_TRUE(CefCurrentlyOn(TID_UI));
  for (int i = 0; i < kPerThread; ++i) {
    for (CefThreadId t : threads) {
      ASSERT_TRUE(CefPostTask(t, new LambdaTask([&, t, i] {
        if (!CefCurrentlyOn(t) || CefCurrentlyOn(TID_UI)) ++wrongThread;
        {
          std::lock_guard<std::mutex> lock(mutex);
          seen[t].push_back(i);
        }
        if (i == kPerThread - 1 && ++finished == 5) CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); }));
      })));
    }
  }
  CefRunMessageLoop();
  EXPECT_EQ(wrongThread, 0);
  for (CefThreadId t : threads) {
    ASSERT_EQ(seen[t].size(), size_t(kPerThread));
    for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
  }
  EXPECT_FALSE(CefPostTask(TID_RENDERER, new LambdaTask([] {})));  // no render thread in this process
}

TEST_F(ThreadsTest, DelayedTaskRunsAfterLaterImmediateOnes) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::string> order;
  std::atomic<int64> ioWaited{-1};
  std::atomic<int> delayedLeft{2};
  const Clock::time_point posted = Clock::now();
  Clock::time_point ran;
  auto doneOne = [&] {
    if (--delayedLeft == 0) CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); }));
  };
  // A worker thread keeps the delay too.
  CefPostDelayedTask(TID_IO, new LambdaTask([&] {
                       ioWaited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted).count();
                       doneOne();
                     }),
                     20);
  CefPostDelayedTask(TID_UI, new LambdaTask([&] {
                       ran = Clock::now();
                       order.push_back("delayed");
                       doneOne();
                     }),
                     30);
  CefPostTask(TID_UI, new LambdaTask([&] { order.push_back("first"); }));
  CefPostTask(TID_UI, new LambdaTask([&] { order.push_back("second"); }));
  CefRunMessageLoop();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "delayed"}));
  EXPECT_GE(ran - posted, std::chrono::milliseconds(30)) << "ran before its delay";
  EXPECT_GE(ioWaited, 20) << "ran before its delay";
}

TEST_F(ThreadsTest, DoMessageLoopWorkRunsWhatIsDueOnly) {
  int ran = 0;
  CefPostTask(TID_UI, new LambdaTask([&] {
    ++ran;
    CefPostTask(TID_UI, new LambdaTask([&] { ++ran; }));  // next pass
  }));
  CefDoMessageLoopWork();
  EXPECT_EQ(ran, 1);
  CefDoMessageLoopWork();
  EXPECT_EQ(ran, 2);
}

TEST_F(ThreadsTest, TaskRunnersAndDeleteOnThread) {
  CefRefPtr<CefTaskRunner> io = CefTaskRunner::GetForThread(TID_IO);
  ASSERT_TRUE(io);
  EXPECT_TRUE(io->BelongsToThread(TID_IO));
  EXPECT_FALSE(io->BelongsToCurrentThread());
  EXPECT_TRUE(CefTaskRunner::GetForCurrentThread()->BelongsToThread(TID_UI));
  bool onIo = false;
  io->PostTask(new LambdaTask([&] {
    onIo = CefTaskRunner::GetForCurrentThread()->IsSame(CefTaskRunner::GetForThread(TID_IO));
    CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); }));
  }));
  CefRunMessageLoop();
  EXPECT_TRUE(onIo);
}

// Released anywhere, deleted on TID_IO.
class IoBound : public base::RefCountedThreadSafe<IoBound, CefDeleteOnIOThread> {
 public:
  explicit IoBound(std::atomic<bool>* deletedOnIo) : deletedOnIo_(deletedOnIo) {}
  ~IoBound() {
    *deletedOnIo_ = CefCurrentlyOn(TID_IO);
    CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); }));
  }

 private:
  std::atomic<bool>* deletedOnIo_;
};

TEST_F(ThreadsTest, DeleteOnThreadDeletesThere) {
  std::atomic<bool> deletedOnIo{false};
  {
    CefRefPtr<IoBound> object = new IoBound(&deletedOnIo);
  }
  CefRunMessageLoop();
  EXPECT_TRUE(deletedOnIo);
}

TEST(ThreadsShutdown, DelayedTasksNotYetDueAreReleasedWithoutRunning) {
  CefMainArgs args;
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  std::atomic<int> alive{0};
  std::atomic<bool> ran{false};
  ASSERT_TRUE(CefPostDelayedTask(TID_IO, new LambdaTask([&] { ran = true; }, &alive), 60000));
  // A delayed task posted while CEF shuts down is not waited for either.
  ASSERT_TRUE(CefPostTask(TID_UI, new LambdaTask([&] {
    CefPostDelayedTask(TID_UI, new LambdaTask([&] { ran = true; }, &alive), 60000);
  }, &alive)));
  EXPECT_EQ(alive, 2);
  CefShutdown();
  EXPECT_EQ(alive, 0);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(CefPostTask(TID_IO, new LambdaTask([&] { ran = true; }, &alive)));
  EXPECT_EQ(alive, 0);  // refused and released at once
}

class PumpHandler : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnContextInitialized() override { ++initialized; }
  void OnScheduleMessagePumpWork(int64 delay_ms) override {
    std::lock_guard<std::mutex> lock(mutex);
    delays.push_back(delay_ms);
  }
  std::mutex mutex;
  std::vector<int64> delays;
  int initialized = 0;
  IMPLEMENT_REFCOUNTING(PumpHandler);
};

TEST(ThreadsExternalPump, PostsScheduleThePump) {
  CefRefPtr<PumpHandler> app = new PumpHandler();
  CefMainArgs args;
  CefSettings settings;
  settings.external_message_pump = 1;
  ASSERT_TRUE(CefInitialize(args, settings, app.get(), nullptr));
  EXPECT_EQ(app->initialized, 1) << "OnContextInitialized runs inside CefInitialize";
  CefPostDelayedTask(TID_UI, new LambdaTask([] {}), 25);
  CefPostTask(TID_UI, new LambdaTask([] {}));
  {
    std::lock_guard<std::mutex> lock(app->mutex);
    EXPECT_EQ(app->delays, (std::vector<int64>{25, 0}));
  }
  CefDoMessageLoopWork();
  CefShutdown();
  EXPECT_TRUE(app->HasOneRef());  // the runtime let go of the application
}

// Released on TID_IO, deleted on TID_UI.
class UiBound : public base::RefCountedThreadSafe<UiBound, CefDeleteOnUIThread> {
 public:
  explicit UiBound(std::atomic<int>* deletedOn) : deletedOn_(deletedOn) {}
  ~UiBound() { *deletedOn_ = CefCurrentlyOn(TID_UI) ? 1 : 2; }

 private:
  std::atomic<int>* deletedOn_;
};

// The poster's own references to a posted task are still there while it schedules the pump: this
// one lets TID_UI run the task meanwhile.
class SlowPumpApp : public CefApp, public CefBrowserProcessHandler {
 public:
  CefRefPtr<CefBrowserProcessHandler> GetBrowserProcessHandler() override { return this; }
  void OnScheduleMessagePumpWork(int64) override {
    if (!CefCurrentlyOn(TID_IO)) return;
    std::unique_lock<std::mutex> lock(mutex);
    const int start = passes;
    changed.wait_for(lock, std::chrono::seconds(10), [&] { return passes >= start + 2; });
  }
  void pumped() {
    std::lock_guard<std::mutex> lock(mutex);
    ++passes;
    changed.notify_all();
  }
  std::mutex mutex;
  std::condition_variable changed;
  int passes = 0;
  IMPLEMENT_REFCOUNTING(SlowPumpApp);
};

TEST(ThreadsExternalPump, DeleteOnThreadDeletesThereWhenTheTaskRunsAtOnce) {
  CefRefPtr<SlowPumpApp> app = new SlowPumpApp();
  CefMainArgs args;
  CefSettings settings;
  settings.external_message_pump = 1;
  ASSERT_TRUE(CefInitialize(args, settings, app.get(), nullptr));
  std::atomic<int> deletedOn{0};
  CefRefPtr<UiBound> object = new UiBound(&deletedOn);
  std::atomic<bool> released{false};
  ASSERT_TRUE(CefPostTask(TID_IO, new LambdaTask([&object, &released] {
    object = nullptr;
    released = true;
  })));
  while (!released || deletedOn == 0) {
    CefDoMessageLoopWork();
    app->pumped();
    std::this_thread::yield();
  }
  EXPECT_EQ(deletedOn, 1) << "deleted off TID_UI";
  CefShutdown();
}

}  // namespace

namespace {

TEST(ThreadsShutdown, NavigationInFlightDoesNotOutliveShutdown) {
  for (int round = 0; round < 2; ++round) {
    CefMainArgs args;
    CefSettings settings;
    ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
    CefWindowInfo info;
    CefBrowserSettings browserSettings;
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, nullptr, "about:blank", browserSettings, nullptr, nullptr));
    CefShutdown();  // creation and navigation still queued
    EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
  }
  CefMainArgs args;
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(1000)) << "nothing is left in flight from before";
  CefShutdown();
}

}  // namespace

namespace {

class SwitchingApp : public CefApp {
 public:
  void OnBeforeCommandLineProcessing(const CefString& type, CefRefPtr<CefCommandLine> cl) override {
    seen_type = type.ToString();
    cl->AppendSwitchWithValue("lang", "de");
  }
  std::string seen_type = "unset";
  IMPLEMENT_REFCOUNTING(SwitchingApp);
};

TEST(Initialization, TheApplicationAdjustsTheGlobalCommandLine) {
  CefRefPtr<SwitchingApp> app = new SwitchingApp();
  CefMainArgs args;
  EXPECT_EQ(CefExecuteProcess(args, app.get(), nullptr), -1);  // no --type: the browser process
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, app.get(), nullptr));
  EXPECT_EQ(app->seen_type, "");
  CefRefPtr<CefCommandLine> global = CefCommandLine::GetGlobalCommandLine();
  ASSERT_TRUE(global);
  EXPECT_EQ(global->GetSwitchValue("lang").ToString(), "de");
  EXPECT_TRUE(global->IsReadOnly());
  global->AppendSwitch("late");
  EXPECT_FALSE(global->HasSwitch("late"));
  // Once: a second call answers true and changes nothing.
  app->seen_type = "unset";
  EXPECT_TRUE(CefInitialize(args, settings, app.get(), nullptr));
  EXPECT_EQ(app->seen_type, "unset");
  CefShutdown();
  EXPECT_TRUE(app->HasOneRef());
}

}  // namespace

namespace {

class UiThreadClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    if (!CefCurrentlyOn(TID_UI)) onUi = false;
    std::lock_guard<std::mutex> lock(mutex);
    browser = b;
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int) override {
    if (!CefCurrentlyOn(TID_UI)) onUi = false;
    ++loads;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    if (!CefCurrentlyOn(TID_UI)) onUi = false;
    std::lock_guard<std::mutex> lock(mutex);
    browser = nullptr;
  }
  std::mutex mutex;
  CefRefPtr<CefBrowser> browser;
  std::atomic<bool> onUi{true};
  std::atomic<int> loads{0};
  IMPLEMENT_REFCOUNTING(UiThreadClient);
};

TEST(ThreadsMultiThreadedLoop, TidUiIsAThreadOfItsOwn) {
  CefMainArgs args;
  CefSettings settings;
  settings.multi_threaded_message_loop = 1;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  EXPECT_FALSE(CefCurrentlyOn(TID_UI));
  CefRefPtr<UiThreadClient> client = new UiThreadClient();
  CefWindowInfo info;
  CefBrowserSettings browserSettings;
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), "about:blank", browserSettings, nullptr, nullptr));
  EXPECT_FALSE(CefBrowserHost::CreateBrowserSync(info, client.get(), "", browserSettings, nullptr, nullptr))
      << "synchronous creation belongs on TID_UI";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());  // waits for the UI thread from here
  EXPECT_EQ(client->loads, 1);
  CefRefPtr<CefBrowser> b;
  {
    std::lock_guard<std::mutex> lock(client->mutex);
    b = client->browser;
  }
  ASSERT_TRUE(b);
  b->GetHost()->CloseBrowser(true);
  b = nullptr;
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_TRUE(client->onUi);
  CefShutdown();  // from the thread that initialised
  EXPECT_TRUE(client->HasOneRef());
}

}  // namespace
