// CEF's named threads. TID_UI is the thread that called CefInitialize; its tasks run inside
// CefRunMessageLoop and CefDoMessageLoopWork. The FILE threads, PROCESS_LAUNCHER and IO are
// threads of their own. Tasks of one thread run in posting order (delayed ones when due). At
// shutdown the tasks of TID_UI, the FILE threads and TID_IO run, as CEF guarantees for what was
// posted before CefShutdown; delayed tasks not yet due and PROCESS_LAUNCHER's tasks are released
// without running.
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "runtime/runtime_core.h"

namespace fpcef {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreadCount = TID_RENDERER;  // TID_UI .. TID_IO

struct Queue {
  std::mutex mutex;
  std::condition_variable wake;
  // Ordered by due time, then by posting order.
  std::map<std::pair<Clock::time_point, uint64_t>, CefRefPtr<CefTask>> tasks;
  uint64_t next_seq = 0;
  bool accepting = false;
  bool quit = false;
  int run_depth = 0;       // CefRunMessageLoop calls in progress (TID_UI on the initialising thread)
  bool busy = false;       // a task of this queue is running
  bool draining = false;   // shutting down: delayed posts are parked instead of queued
  std::vector<CefRefPtr<CefTask>> parked;  // released unrun when the threads stop
  std::condition_variable idle;            // busy became false
  std::thread::id owner;
  std::thread thread;
};

// The threads whose tasks CEF runs at shutdown.
constexpr CefThreadId kGuaranteedThreads[] = {TID_UI, TID_FILE_BACKGROUND, TID_FILE_USER_VISIBLE,
                                              TID_FILE_USER_BLOCKING, TID_IO};

struct State {
  std::mutex mutex;  // guards running, external_pump, multi_threaded, init_thread, process_handler
  bool running = false;
  bool external_pump = false;
  bool multi_threaded = false;
  std::thread::id init_thread;
  CefRefPtr<CefBrowserProcessHandler> process_handler;
  Queue queues[kThreadCount];
  std::atomic<int> work{0};
  std::atomic<uint64_t> posted{0};  // tasks queued on any thread, ever
};

State& state() {
  static State* s = new State();  // lives until process exit; threads may still look at it
  return *s;
}

// Takes the first task that is due, or none.
CefRefPtr<CefTask> takeDue(Queue& q, Clock::time_point now) {
  if (q.tasks.empty() || q.tasks.begin()->first.first > now) return nullptr;
  CefRefPtr<CefTask> task = std::move(q.tasks.begin()->second);
  q.tasks.erase(q.tasks.begin());
  return task;
}

// Runs a task taken from its queue with the queue unlocked, and releases it there too: its
// destructor may post.
void runUnlocked(Queue& q, std::unique_lock<std::mutex>& lock, CefRefPtr<CefTask> task) {
  const bool was_busy = q.busy;  // a nested message loop runs inside a task
  q.busy = true;
  lock.unlock();
  task->Execute();
  task = nullptr;
  lock.lock();
  q.busy = was_busy;
  if (!q.busy) q.idle.notify_all();
}

// Runs the queue's tasks as they fall due until quit is set; the lock is held on entry and exit.
void runUntilQuit(Queue& q, std::unique_lock<std::mutex>& lock) {
  while (!q.quit) {
    if (CefRefPtr<CefTask> task = takeDue(q, Clock::now())) {
      runUnlocked(q, lock, std::move(task));
      continue;
    }
    if (q.tasks.empty()) {
      q.wake.wait(lock);
    } else {
      // A copy: the wait reads it again on waking, when the task may be gone from the queue.
      const Clock::time_point due = q.tasks.begin()->first.first;
      q.wake.wait_until(lock, due);
    }
  }
}

void workerLoop(Queue& q) {
  std::unique_lock<std::mutex> lock(q.mutex);
  runUntilQuit(q, lock);
}

class TaskRunner : public CefTaskRunner {
 public:
  explicit TaskRunner(CefThreadId thread) : thread_(thread) {}
  bool IsSame(CefRefPtr<CefTaskRunner> that) override { return that && that->BelongsToThread(thread_); }
  bool BelongsToCurrentThread() override { return CurrentlyOn(thread_); }
  bool BelongsToThread(CefThreadId thread) override { return thread == thread_; }
  bool PostTask(CefRefPtr<CefTask> task) override { return fpcef::PostTask(thread_, task, 0); }
  bool PostDelayedTask(CefRefPtr<CefTask> task, int64 delay_ms) override {
    return fpcef::PostTask(thread_, task, delay_ms);
  }

 private:
  CefThreadId thread_;
  IMPLEMENT_REFCOUNTING(TaskRunner);
};

}  // namespace

bool StartThreads(CefRefPtr<CefApp> app, bool external_pump, bool multi_threaded) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.running) return false;
  s.running = true;
  s.external_pump = external_pump && !multi_threaded;
  s.multi_threaded = multi_threaded;
  s.init_thread = std::this_thread::get_id();
  s.process_handler = app ? app->GetBrowserProcessHandler() : nullptr;
  for (int i = 0; i < kThreadCount; ++i) {
    Queue& q = s.queues[i];
    std::lock_guard<std::mutex> qlock(q.mutex);
    q.accepting = true;
    q.quit = false;
    q.draining = false;
  }
  // With a multi-threaded message loop, TID_UI is a thread of the runtime's own.
  // Owners are set under their queue's lock: any thread may ask CefCurrentlyOn at any time. A
  // worker waits for that lock before it looks at its queue.
  const int first_worker = multi_threaded ? TID_UI : TID_UI + 1;
  if (!multi_threaded) {
    std::lock_guard<std::mutex> qlock(s.queues[TID_UI].mutex);
    s.queues[TID_UI].owner = std::this_thread::get_id();
  }
  for (int i = first_worker; i < kThreadCount; ++i) {
    Queue& q = s.queues[i];
    std::lock_guard<std::mutex> qlock(q.mutex);
    q.thread = std::thread([&q] { workerLoop(q); });
    q.owner = q.thread.get_id();
  }
  return true;
}

void StopThreads() {
  State& s = state();
  std::vector<CefRefPtr<CefTask>> dropped;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.running) return;
    s.running = false;
  }
  // Stop accepting first everywhere, so no thread posts into a queue that is being drained.
  for (int i = 0; i < kThreadCount; ++i) {
    Queue& q = s.queues[i];
    std::lock_guard<std::mutex> qlock(q.mutex);
    q.accepting = false;
    q.quit = true;
    q.wake.notify_all();
  }
  // No lock while joining: the worker needs its queue's lock to see quit. Nobody else touches
  // the thread object once accepting is off.
  for (int i = TID_UI; i < kThreadCount; ++i) {
    if (s.queues[i].thread.joinable()) s.queues[i].thread.join();
  }
  for (int i = 0; i < kThreadCount; ++i) {
    Queue& q = s.queues[i];
    std::lock_guard<std::mutex> qlock(q.mutex);
    q.owner = std::thread::id();
    for (auto& entry : q.tasks) dropped.push_back(std::move(entry.second));
    q.tasks.clear();
    for (auto& task : q.parked) dropped.push_back(std::move(task));
    q.parked.clear();
  }
  CefRefPtr<CefBrowserProcessHandler> handler;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    handler.swap(s.process_handler);
  }
  dropped.clear();  // released without running, outside every lock
  s.work.store(0);  // what was in flight went with them
}

bool OnInitThread() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.running && s.init_thread == std::this_thread::get_id();
}

bool ThreadsRunning() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.running;
}

bool CurrentlyOn(CefThreadId thread) {
  if (thread == TID_RENDERER) return OnRenderThread();
  if (thread < TID_UI || thread >= kThreadCount) return false;
  Queue& q = state().queues[thread];
  std::lock_guard<std::mutex> lock(q.mutex);
  return q.accepting && q.owner == std::this_thread::get_id();
}

bool PostTask(CefThreadId thread, CefRefPtr<CefTask> task, int64 delay_ms) {
  if (task && thread == TID_RENDERER) return PostRenderTask(task, delay_ms);
  if (!task || thread < TID_UI || thread >= kThreadCount) return false;
  State& s = state();
  Queue& q = s.queues[thread];
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    if (!q.accepting) return false;  // task released by the caller's reference going away
    if (q.draining && delay_ms > 0) {
      q.parked.push_back(std::move(task));  // shutdown does not wait out a delay
      return true;
    }
    const auto due = Clock::now() + std::chrono::milliseconds(delay_ms > 0 ? delay_ms : 0);
    q.tasks.emplace(std::make_pair(due, q.next_seq++), std::move(task));
    s.posted.fetch_add(1);
    q.wake.notify_all();
  }
  if (thread == TID_UI) {
    CefRefPtr<CefBrowserProcessHandler> handler;
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      if (s.external_pump) handler = s.process_handler;
    }
    if (handler) handler->OnScheduleMessagePumpWork(delay_ms > 0 ? delay_ms : 0);
  }
  return true;
}

bool PostFunction(CefThreadId thread, std::function<void()> f, int64 delay_ms) {
  return PostTask(thread, new FunctionTask(std::move(f)), delay_ms);
}

// CefDoMessageLoopWork and CefRunMessageLoop belong to the initialising thread, and only when it is
// TID_UI (no multi-threaded message loop).
bool OnInitThreadAsUi() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.running && !s.multi_threaded && s.init_thread == std::this_thread::get_id();
}

void DoMessageLoopWork() {
  if (!OnInitThreadAsUi()) return;
  Queue& q = state().queues[TID_UI];
  // One pass: the tasks that are due now, not those they post.
  std::unique_lock<std::mutex> lock(q.mutex);
  if (q.owner != std::this_thread::get_id()) return;
  const auto now = Clock::now();
  const uint64_t limit = q.next_seq;
  while (!q.tasks.empty() && q.tasks.begin()->first.first <= now) {
    if (q.tasks.begin()->first.second >= limit) break;
    runUnlocked(q, lock, takeDue(q, now));
  }
}

void RunMessageLoop() {
  if (!OnInitThreadAsUi()) return;
  Queue& q = state().queues[TID_UI];
  std::unique_lock<std::mutex> lock(q.mutex);
  if (q.owner != std::this_thread::get_id()) return;
  q.quit = false;
  ++q.run_depth;
  runUntilQuit(q, lock);
  --q.run_depth;
  q.quit = false;
}

// Quits the innermost CefRunMessageLoop; from another thread, or with no loop running, it does
// nothing (a later CefRunMessageLoop runs until its own quit).
void QuitMessageLoop() {
  if (!OnInitThreadAsUi()) return;
  Queue& q = state().queues[TID_UI];
  std::lock_guard<std::mutex> lock(q.mutex);
  if (q.run_depth == 0) return;
  q.quit = true;
  q.wake.notify_all();
}

void RunPendingTasks() {
  State& s = state();
  if (!ThreadsRunning()) return;
  const auto start = Clock::now();
  for (CefThreadId t : kGuaranteedThreads) {
    Queue& q = s.queues[t];
    std::lock_guard<std::mutex> lock(q.mutex);
    q.draining = true;
    for (auto it = q.tasks.begin(); it != q.tasks.end();) {
      if (it->first.first > start) {
        q.parked.push_back(std::move(it->second));
        it = q.tasks.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Every queued task is due now and every new one arrives through a post: once a round finds each
  // queue empty and idle and nothing was posted meanwhile, nothing is left to run.
  for (;;) {
    const uint64_t before = s.posted.load();
    bool quiet = true;
    for (CefThreadId t : kGuaranteedThreads) {
      Queue& q = s.queues[t];
      std::unique_lock<std::mutex> lock(q.mutex);
      if (q.owner == std::this_thread::get_id()) {
        while (CefRefPtr<CefTask> task = takeDue(q, Clock::now())) runUnlocked(q, lock, std::move(task));
      } else if (!q.idle.wait_for(lock, std::chrono::milliseconds(1), [&q] { return !q.busy && q.tasks.empty(); })) {
        quiet = false;  // back to TID_UI meanwhile: the worker may be waiting for it
      }
    }
    if (quiet && s.posted.load() == before) return;
  }
}

// Off TID_UI (a multi-threaded message loop): waits until done() holds and a marker task posted
// to TID_UI after that has run, so everything posted before it has run too.
bool WaitForUiUntil(const std::function<bool()>& done, Clock::time_point deadline) {
  for (;;) {
    if (done()) {
      auto ran = std::make_shared<std::pair<std::mutex, std::condition_variable>>();
      auto flag = std::make_shared<bool>(false);
      if (!PostFunction(TID_UI, [ran, flag] {
            std::lock_guard<std::mutex> lock(ran->first);
            *flag = true;
            ran->second.notify_all();
          }))
        return false;
      std::unique_lock<std::mutex> lock(ran->first);
      if (!ran->second.wait_until(lock, deadline, [&flag] { return *flag; })) return false;
      lock.unlock();
      if (done()) return true;
    } else {
      Queue& q = state().queues[TID_UI];
      std::unique_lock<std::mutex> lock(q.mutex);
      // EndWork wakes this wait.
      q.wake.wait_until(lock, std::min(deadline, Clock::now() + std::chrono::milliseconds(50)));
    }
    if (Clock::now() >= deadline) return false;
  }
}

bool RunUiUntil(const std::function<bool()>& done, int timeout_ms) {
  Queue& q = state().queues[TID_UI];
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::unique_lock<std::mutex> lock(q.mutex);
  if (q.owner != std::this_thread::get_id()) {
    const bool ui_thread_of_its_own = q.accepting && q.thread.joinable();
    lock.unlock();
    return ui_thread_of_its_own && WaitForUiUntil(done, deadline);
  }
  for (;;) {
    if (CefRefPtr<CefTask> task = takeDue(q, Clock::now())) {
      runUnlocked(q, lock, std::move(task));
      continue;
    }
    lock.unlock();
    const bool finished = done();
    lock.lock();
    if (finished && (q.tasks.empty() || q.tasks.begin()->first.first > Clock::now())) return true;
    if (Clock::now() >= deadline) return false;
    auto until = deadline;
    if (!q.tasks.empty() && q.tasks.begin()->first.first < until) until = q.tasks.begin()->first.first;
    // Work that finishes elsewhere posts its completion to TID_UI, which wakes this wait.
    q.wake.wait_until(lock, std::min(until, Clock::now() + std::chrono::milliseconds(50)));
  }
}

CefRefPtr<CefTaskRunner> TaskRunnerForThread(CefThreadId thread) {
  if (thread == TID_RENDERER) return RenderThreadRunning() ? new TaskRunner(thread) : nullptr;
  if (thread < TID_UI || thread >= kThreadCount || !ThreadsRunning()) return nullptr;
  return new TaskRunner(thread);
}

CefRefPtr<CefTaskRunner> TaskRunnerForCurrentThread() {
  if (OnRenderThread()) return new TaskRunner(TID_RENDERER);
  for (int i = 0; i < kThreadCount; ++i) {
    if (CurrentlyOn(static_cast<CefThreadId>(i))) return new TaskRunner(static_cast<CefThreadId>(i));
  }
  return nullptr;
}

void BeginWork() { state().work.fetch_add(1); }
void EndWork() {
  state().work.fetch_sub(1);
  Queue& q = state().queues[TID_UI];
  std::lock_guard<std::mutex> lock(q.mutex);
  q.wake.notify_all();
}
int WorkInFlight() { return state().work.load(); }

}  // namespace fpcef
