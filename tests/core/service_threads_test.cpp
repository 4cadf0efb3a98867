// The service's thread methods on the CEF stand-in's real threads, called through the interface as
// a host calls them: task runners, CurrentlyOn, task posting, release of a host object on a chosen
// thread, and CEF's command lines. The test's thread is CEF's UI thread. Host thread numbers 1-6
// are CEF's; every other number is the UI thread.
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_dom_menu.h"
#include "core/interfaces/jsapi_records.h"
#include "core/interfaces/jsapi_service.h"
#include "core/interfaces/jsapi_task.h"
#include "include/cef_app.h"
#include "include/cef_task.h"
#include "ready_service.h"
#include "suite_install.h"
#include "testing/cef_test_driver.h"
#include "thread_probe.h"

namespace {

using thread_probe::Counted;
using thread_probe::Gate;
using thread_probe::Log;
using thread_probe::newTask;

class ServiceThreads : public ReadyServiceTest {
 protected:

  static void pumpUi() { CefDoMessageLoopWork(); }
  // Holds a CEF thread other than the UI thread (whose tasks run only when pumped) so that what is
  // posted to it stays queued until the gate opens.
  static void hold(CefThreadId thread, Gate* gate) {
    if (thread != TID_UI) {
      ASSERT_TRUE(thread_probe::holdThread(thread, gate));
    }
  }

  Log log_;
};

// A host thread number and the CEF thread it means. The renderer's thread (6) does not run in the
// browser process.
struct Mapping {
  int host;
  CefThreadId cef;
};
const Mapping kMappings[] = {{0, TID_UI},
                             {1, TID_FILE_BACKGROUND},
                             {2, TID_FILE_USER_VISIBLE},
                             {3, TID_FILE_USER_BLOCKING},
                             {4, TID_PROCESS_LAUNCHER},
                             {5, TID_IO},
                             {7, TID_UI},
                             {-1, TID_UI},
                             {1000, TID_UI}};

std::string on(CefThreadId thread) { return " on " + std::to_string(thread); }

TEST_F(ServiceThreads, EveryThreadMethodMapsTheHostNumber) {
  for (const Mapping& m : kMappings) {
    SCOPED_TRACE("host thread " + std::to_string(m.host));
    const std::string n = std::to_string(m.host);

    XJSComPtr<IJSApiCefTaskRunner> runner;
    ASSERT_EQ(service_->GetTaskRunnerForThread(m.host, runner.put()), S_OK);
    ASSERT_TRUE(runner);
    EXPECT_TRUE(runner->BelongsToThread(m.cef));

    EXPECT_EQ(service_->CurrentlyOn(m.host), m.cef == TID_UI) << "the test's thread is the UI thread";

    thread_probe::Task* now = newTask(&log_, "now " + n);
    thread_probe::Task* later = newTask(&log_, "later " + n);
    // The host number is asked for again on the target thread.
    bool onTarget = false;
    now->onRun = [&] { onTarget = service_->CurrentlyOn(m.host); };
    EXPECT_TRUE(service_->PostTask(m.host, now));
    EXPECT_TRUE(service_->PostDelayedTask(m.host, later, 1));
    now->Release();
    later->Release();
    ASSERT_TRUE(log_.waitFor("now " + n + " ran" + on(m.cef), pumpUi));
    ASSERT_TRUE(log_.waitFor("later " + n + " ran" + on(m.cef), pumpUi));
    EXPECT_TRUE(onTarget);
  }
}

TEST_F(ServiceThreads, TheRendererThreadIsKeptAndDoesNotRunInTheBrowserProcess) {
  XJSComPtr<IJSApiCefTaskRunner> runner;
  EXPECT_EQ(service_->GetTaskRunnerForThread(TID_RENDERER, runner.put()), S_OK);
  EXPECT_FALSE(runner) << "no runner written for a thread CEF does not run";
  EXPECT_FALSE(service_->CurrentlyOn(TID_RENDERER));
  thread_probe::Task* task = newTask(&log_, "t");
  EXPECT_FALSE(service_->PostTask(TID_RENDERER, task));
  EXPECT_FALSE(service_->PostDelayedTask(TID_RENDERER, task, 1));
  EXPECT_EQ(task->refs(), 1u) << "a refused task is given back at once";
  task->Release();
}

TEST_F(ServiceThreads, CurrentlyOnTestsTheMappedThreadWhereTheRunnerTakesCefsNumber) {
  XJSComPtr<IJSApiCefTaskRunner> ui;
  ASSERT_EQ(service_->GetTaskRunnerForCurrentThread(ui.put()), S_OK);
  ASSERT_TRUE(ui);
  EXPECT_TRUE(ui->BelongsToThread(TID_UI));
  EXPECT_TRUE(service_->CurrentlyOn(9));
  EXPECT_FALSE(ui->BelongsToThread(9));
}

TEST_F(ServiceThreads, RunnerForCurrentThreadIsTheCallersAndNoneOffCefThreads) {
  XJSComPtr<IJSApiCefTaskRunner> onIo;
  thread_probe::Task* task = newTask(&log_, "ask");
  task->onRun = [&] { service_->GetTaskRunnerForCurrentThread(onIo.put()); };
  ASSERT_TRUE(service_->PostTask(TID_IO, task));
  task->Release();
  ASSERT_TRUE(log_.waitFor("ask ran" + on(TID_IO)));
  ASSERT_TRUE(onIo);
  EXPECT_TRUE(onIo->BelongsToThread(TID_IO));

  IJSApiCefTaskRunner* offCef = reinterpret_cast<IJSApiCefTaskRunner*>(0x5a5a5a5a);
  HRESULT hr = E_UNEXPECTED;
  std::thread([&] { hr = service_->GetTaskRunnerForCurrentThread(&offCef); }).join();
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(offCef, reinterpret_cast<IJSApiCefTaskRunner*>(0x5a5a5a5a)) << "nothing written";
}

TEST_F(ServiceThreads, TasksOfOneThreadRunInOrderAndADelayedOneAfterItsDelay) {
  // The delay is long enough that posting the second task never takes as long.
  constexpr int64_t kDelayMs = 200;
  Gate gate;
  hold(TID_FILE_BACKGROUND, &gate);
  for (const char* name : {"delayed", "first", "second"}) {
    thread_probe::Task* task = newTask(&log_, name);
    EXPECT_TRUE(std::string(name) == "delayed" ? service_->PostDelayedTask(1, task, kDelayMs)
                                               : service_->PostTask(1, task));
    task->Release();
  }
  gate.open();
  ASSERT_TRUE(log_.waitFor("delayed released" + on(TID_FILE_BACKGROUND)));
  const std::string t = on(TID_FILE_BACKGROUND);
  EXPECT_EQ(log_.entries(), (std::vector<std::string>{"first ran" + t, "first released" + t, "second ran" + t,
                                                      "second released" + t, "delayed ran" + t,
                                                      "delayed released" + t}));
}

TEST_F(ServiceThreads, NullTaskIsRefused) {
  EXPECT_FALSE(service_->PostTask(TID_IO, nullptr));
  EXPECT_FALSE(service_->PostDelayedTask(TID_IO, nullptr, 1));
}

TEST_F(ServiceThreads, DelayedTaskDroppedAtShutdownGivesItsHostTaskBackUnrun) {
  thread_probe::Task* task = newTask(&log_, "t");
  // Cut to 32 bits the delay would be 1 ms.
  ASSERT_TRUE(service_->PostDelayedTask(TID_IO, task, (int64_t(1) << 32) + 1));
  thread_probe::Task* marker = newTask(&log_, "marker");
  ASSERT_TRUE(service_->PostDelayedTask(TID_IO, marker, 20));
  marker->Release();
  ASSERT_TRUE(log_.waitFor("marker ran" + on(TID_IO)));
  EXPECT_EQ(task->refs(), 2u);
  ASSERT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(task->refs(), 1u);
  task->Release();
  EXPECT_FALSE(log_.has("t ran" + on(TID_IO)));
}

// The host object a delete handle holds.
using HostObject = Counted<IUnknown>;

// A new handle; its one reference is the caller's.
IJSApiCefDeleteOnThread* deleteHandle(IJSApiCefService* service, int thread, IUnknown* object) {
  IJSApiCefDeleteOnThread* handle = nullptr;
  EXPECT_EQ(service->CreateDeleteOnThread(thread, object, &handle), S_OK);
  EXPECT_NE(handle, nullptr);
  return handle;
}

TEST_F(ServiceThreads, DeleteHandleReleasesTheHostObjectOnItsThread) {
  for (const Mapping& m : kMappings) {
    const std::string name = "object " + std::to_string(m.host);
    SCOPED_TRACE(name);
    Gate gate;
    hold(m.cef, &gate);
    HostObject* object = new HostObject(&log_, name);
    IJSApiCefDeleteOnThread* handle = deleteHandle(service_, m.host, object);
    EXPECT_EQ(object->refs(), 2u) << "the holder takes a reference";
    object->Release();
    EXPECT_EQ(handle->Release(), 0u);  // the host's last reference, on the UI thread
    if (m.cef != TID_UI) {
      EXPECT_FALSE(log_.has(name + " released" + on(TID_UI))) << "not released off its thread";
      EXPECT_EQ(object->refs(), 1u);
    }
    gate.open();
    ASSERT_TRUE(log_.waitFor(name + " released" + on(m.cef), pumpUi));
  }
}

TEST_F(ServiceThreads, DeleteHandleReleasedOnItsThreadReleasesTheObjectBeforeReturning) {
  HostObject* object = new HostObject(&log_, "object");
  IJSApiCefDeleteOnThread* handle = deleteHandle(service_, TID_IO, object);  // given back by the task
  object->Release();
  thread_probe::Task* task = newTask(&log_, "release");
  bool releasedBeforeReturn = false;
  task->onRun = [&] {
    handle->Release();
    releasedBeforeReturn = log_.has("object released" + on(TID_IO));
  };
  ASSERT_TRUE(service_->PostTask(TID_IO, task));
  task->Release();
  ASSERT_TRUE(log_.waitFor("release ran" + on(TID_IO)));
  EXPECT_TRUE(releasedBeforeReturn);
}

TEST_F(ServiceThreads, LastReferenceDroppedOnAnotherCefThreadStillReleasesOnTheChosenOne) {
  Gate gate;
  hold(TID_IO, &gate);
  HostObject* object = new HostObject(&log_, "object");
  IJSApiCefDeleteOnThread* handle = deleteHandle(service_, TID_IO, object);
  object->Release();
  thread_probe::Task* task = newTask(&log_, "release");
  task->onRun = [handle] { handle->Release(); };
  ASSERT_TRUE(service_->PostTask(TID_FILE_USER_VISIBLE, task));
  task->Release();
  ASSERT_TRUE(log_.waitFor("release ran" + on(TID_FILE_USER_VISIBLE)));
  EXPECT_EQ(object->refs(), 1u) << "released on the file thread";
  gate.open();
  ASSERT_TRUE(log_.waitFor("object released" + on(TID_IO)));
}

TEST_F(ServiceThreads, DeleteHandleAroundNoObjectIsStillAHandle) {
  XJSComPtr<IJSApiCefDeleteOnThread> handle(deleteHandle(service_, TID_IO, nullptr));
  ASSERT_TRUE(handle);
  XJSComPtr<IUnknown> unknown;
  ASSERT_EQ(handle->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(unknown.put())), S_OK);
  EXPECT_EQ(static_cast<IUnknown*>(handle.get()), unknown.get());
  const int undeleted = cef_test_driver::UndeletedObjects();
  unknown.reset();
  handle.reset();
  // The holder's deletion is still posted; a task behind it shows that it has run.
  thread_probe::Task* marker = newTask(&log_, "marker");
  ASSERT_TRUE(service_->PostTask(TID_IO, marker));
  marker->Release();
  ASSERT_TRUE(log_.waitFor("marker ran" + on(TID_IO)));
  EXPECT_EQ(cef_test_driver::UndeletedObjects(), undeleted);
}

HostObject* g_leftByCef = nullptr;  // keeps the host object CEF leaks reachable for the leak checker

// Allocations the leak checker is not to report: the holder CEF leaks is reachable from nowhere.
class LeakedByCef {
 public:
  LeakedByCef() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
  }
  ~LeakedByCef() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
};

TEST_F(ServiceThreads, DeleteHandleWhoseTaskCanNeverRunLeavesTheObjectHeldAsCefDoes) {
  IJSApiCefDeleteOnThread* handle = nullptr;
  HostObject* object = new HostObject(&log_, "object");
  g_leftByCef = object;
  {
    LeakedByCef leaked;
    handle = deleteHandle(service_, TID_IO, object);
  }
  ASSERT_EQ(service_->Shutdown(), S_OK);
  const int undeleted = cef_test_driver::UndeletedObjects();
  handle->Release();  // TID_IO has stopped: the deletion cannot be posted
  EXPECT_EQ(cef_test_driver::UndeletedObjects(), undeleted + 1);
  EXPECT_EQ(object->refs(), 2u) << "the host object is not released off its thread";
  EXPECT_TRUE(log_.entries().empty());
}

TEST_F(ServiceThreads, CommandLinesAreWrapped) {
  XJSComPtr<IJSApiCefCommandLine> fresh;
  ASSERT_EQ(service_->CreateCommandLine(fresh.put()), S_OK);
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->HasSwitches());
  fresh->AppendSwitchWithValue("lang", "de");
  EXPECT_EQ(fresh->GetSwitchValue("lang"), "de");

  XJSComPtr<IJSApiCefCommandLine> global;
  ASSERT_EQ(service_->GetGlobalCommandLine(global.put()), S_OK);
  ASSERT_TRUE(global);
  EXPECT_FALSE(global->HasSwitch("lang")) << "a new command line, not the global one";
}

}  // namespace
