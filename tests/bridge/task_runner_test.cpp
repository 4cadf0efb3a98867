// The task runner wrapper on the CEF stand-in's real threads: identity, thread tests in CEF's own
// numbering, and host tasks posted through it, which run on the runner's thread and are given
// back once CEF is done with them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "browser_process.h"
#include "bridge/adapter_factories.h"
#include "include/cef_task.h"
#include "thread_probe.h"

namespace {

using thread_probe::Log;
using thread_probe::newTask;

class TaskRunnerWrapper : public BrowserProcess {
 protected:
  static XJSComPtr<IJSApiCefTaskRunner> runnerOf(CefThreadId thread) {
    XJSComPtr<IJSApiCefTaskRunner> runner;
    EXPECT_EQ(wrapCefTaskRunner(CefTaskRunner::GetForThread(thread), runner.put()), S_OK);
    return runner;
  }
  static void pumpUi() { CefDoMessageLoopWork(); }

  Log log_;
};

TEST_F(TaskRunnerWrapper, RunnersOfOneThreadAreTheSameAndNullOrForeignOnesAreNot) {
  XJSComPtr<IJSApiCefTaskRunner> io = runnerOf(TID_IO);
  XJSComPtr<IJSApiCefTaskRunner> io2 = runnerOf(TID_IO);
  XJSComPtr<IJSApiCefTaskRunner> ui = runnerOf(TID_UI);
  ASSERT_TRUE(io && io2 && ui);
  EXPECT_NE(io.get(), io2.get()) << "a new wrapper per call";
  EXPECT_TRUE(io->IsSame(io2.get()));
  EXPECT_FALSE(io->IsSame(ui.get()));
  EXPECT_FALSE(io->IsSame(nullptr));
  // A host's own runner is no CEF runner.
  struct ForeignRunner : TestHostObject<IJSApiCefTaskRunner> {
    bool IsSame(IJSApiCefTaskRunner*) override { return true; }
    bool BelongsToCurrentThread() override { return true; }
    bool BelongsToThread(int32_t) override { return true; }
    bool PostTask(IJSApiCefTask*) override { return true; }
    bool PostDelayedTask(IJSApiCefTask*, int64_t) override { return true; }
  } host;
  EXPECT_FALSE(io->IsSame(&host));
  EXPECT_EQ(host.refs(), 1u) << "the other runner stays borrowed";
}

TEST_F(TaskRunnerWrapper, BelongsToThreadTakesCefNumbersUnmapped) {
  XJSComPtr<IJSApiCefTaskRunner> ui = runnerOf(TID_UI);
  XJSComPtr<IJSApiCefTaskRunner> io = runnerOf(TID_IO);
  ASSERT_TRUE(ui && io);
  EXPECT_TRUE(ui->BelongsToThread(TID_UI));
  EXPECT_TRUE(io->BelongsToThread(TID_IO));
  EXPECT_FALSE(io->BelongsToThread(TID_UI));
  // The service sends numbers outside 1-6 to the UI thread; the runner gives them to CEF as they are.
  for (int32_t outside : {7, 9, -1}) EXPECT_FALSE(ui->BelongsToThread(outside)) << outside;
}

TEST_F(TaskRunnerWrapper, BelongsToCurrentThreadOnlyOnItsThread) {
  XJSComPtr<IJSApiCefTaskRunner> ui = runnerOf(TID_UI);
  XJSComPtr<IJSApiCefTaskRunner> io = runnerOf(TID_IO);
  ASSERT_TRUE(ui && io);
  EXPECT_TRUE(ui->BelongsToCurrentThread());
  EXPECT_FALSE(io->BelongsToCurrentThread());
  std::atomic<int> onIo{-1};
  ASSERT_TRUE(CefPostTask(TID_IO, new thread_probe::FunctionTask([&] {
    onIo = io->BelongsToCurrentThread() ? 1 : 0;
    log_.add("asked", "io");
  })));
  ASSERT_TRUE(log_.waitFor("io asked on 5"));
  EXPECT_EQ(onIo, 1);
}

struct PostCase {
  CefThreadId thread;
  bool delayed;
};
void PrintTo(const PostCase& c, std::ostream* os) { *os << "thread " << c.thread << (c.delayed ? " delayed" : ""); }

class TaskRunnerPost : public TaskRunnerWrapper, public ::testing::WithParamInterface<PostCase> {};

TEST_P(TaskRunnerPost, HostTaskRunsOnTheRunnersThreadAndIsReleasedAfterwards) {
  const PostCase c = GetParam();
  XJSComPtr<IJSApiCefTaskRunner> runner = runnerOf(c.thread);
  ASSERT_TRUE(runner);
  // Nothing runs on the thread until the gate opens (UI tasks run only when pumped).
  thread_probe::Gate gate;
  if (c.thread != TID_UI) {
    ASSERT_TRUE(thread_probe::holdThread(c.thread, &gate));
  }
  thread_probe::Task* task = newTask(&log_, "t");
  const bool posted = c.delayed ? runner->PostDelayedTask(task, 1) : runner->PostTask(task);
  EXPECT_TRUE(posted);
  EXPECT_EQ(task->refs(), 2u) << "the adapter holds the host task while CEF has it";
  task->Release();
  gate.open();
  const std::string thread = std::to_string(c.thread);
  ASSERT_TRUE(log_.waitFor("t released on " + thread, pumpUi));
  EXPECT_EQ(log_.entries(), (std::vector<std::string>{"t ran on " + thread, "t released on " + thread}));
}

INSTANTIATE_TEST_SUITE_P(Threads, TaskRunnerPost,
                         ::testing::Values(PostCase{TID_UI, false}, PostCase{TID_UI, true},
                                           PostCase{TID_FILE_BACKGROUND, false}, PostCase{TID_IO, false},
                                           PostCase{TID_IO, true}, PostCase{TID_FILE_USER_BLOCKING, true}));

TEST_F(TaskRunnerWrapper, NullTaskIsRefused) {
  XJSComPtr<IJSApiCefTaskRunner> io = runnerOf(TID_IO);
  ASSERT_TRUE(io);
  EXPECT_FALSE(io->PostTask(nullptr));
  EXPECT_FALSE(io->PostDelayedTask(nullptr, 1));
}

TEST_F(TaskRunnerWrapper, DelayIsPassedInFullSixtyFourBits) {
  XJSComPtr<IJSApiCefTaskRunner> io = runnerOf(TID_IO);
  ASSERT_TRUE(io);
  // Cut to 32 bits this delay would be 1 ms, and the task would run before `later`.
  const int64_t far = (int64_t(1) << 32) + 1;
  constexpr int64_t kLaterMs = 20;
  thread_probe::Task* distant = newTask(&log_, "distant");
  thread_probe::Task* later = newTask(&log_, "later");
  ASSERT_TRUE(io->PostDelayedTask(distant, far));
  ASSERT_TRUE(io->PostDelayedTask(later, kLaterMs));
  later->Release();
  ASSERT_TRUE(log_.waitFor("later ran on 5"));
  EXPECT_FALSE(log_.has("distant ran on 5"));
  EXPECT_EQ(distant->refs(), 2u) << "a delayed task keeps its host task until it runs or CEF stops";
  shutDown();
  EXPECT_FALSE(log_.has("distant ran on 5"));
  EXPECT_EQ(distant->refs(), 1u) << "CEF's shutdown dropped the task unrun and gave the host task back";
  distant->Release();
}

TEST_F(TaskRunnerWrapper, TaskRefusedAfterShutdownIsGivenBackAtOnce) {
  XJSComPtr<IJSApiCefTaskRunner> io = runnerOf(TID_IO);
  ASSERT_TRUE(io);
  shutDown();
  thread_probe::Task* task = newTask(&log_, "t");
  EXPECT_FALSE(io->PostTask(task));
  EXPECT_FALSE(io->PostDelayedTask(task, 5));
  EXPECT_EQ(task->refs(), 1u);
  task->Release();
  EXPECT_EQ(log_.entries(), std::vector<std::string>{"t released on -1"});
}

}  // namespace
