// Probes of what CEF did on its threads: which CEF thread the caller is on, a thread-safe log of
// what host tasks and host objects saw, self-deleting host tasks and objects that write to it, and
// a gate that holds a CEF thread busy until the test opens it. Waits are hang guards, never a
// measure of speed.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <windows.h>

#include "core/interfaces/jsapi_task.h"
#include "host_object.h"
#include "include/cef_task.h"

namespace thread_probe {

constexpr int kNotACefThread = -1;

// The CEF thread the caller is on, or kNotACefThread.
inline int currentCefThread() {
  for (int id = TID_UI; id <= TID_RENDERER; ++id)
    if (CefCurrentlyOn(static_cast<CefThreadId>(id))) return id;
  return kNotACefThread;
}

// "name ran on 5", "name released on 0": what happened, in order, from any thread. Where a task is
// released depends on who drops the last reference: the thread that ran it, or the poster still
// returning from the post, unless the test holds the thread until the post has returned.
class Log {
 public:
  void add(const std::string& what, const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(name + " " + what + " on " + std::to_string(currentCefThread()));
    changed_.notify_all();
  }
  std::vector<std::string> entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  bool has(const std::string& entry) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(entries_.begin(), entries_.end(), entry) != entries_.end();
  }
  // Waits for the entry, pumping the UI thread's tasks meanwhile when pump is set (the test's
  // thread is CEF's UI thread). False after timeout_ms: a hang.
  bool waitFor(const std::string& entry, const std::function<void()>& pump = nullptr, int timeout_ms = 10000) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> lock(mutex_);
    while (std::find(entries_.begin(), entries_.end(), entry) == entries_.end()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      if (pump) {
        lock.unlock();
        pump();
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(1));
      } else {
        changed_.wait_until(lock, give_up);
      }
    }
    return true;
  }

 private:
  mutable std::mutex mutex_;  // guards entries_
  std::condition_variable changed_;
  std::vector<std::string> entries_;
};

// A host object of interface I that deletes itself with its last reference, which it logs as
// "name released on N". The count starts at 1, the test's.
template <class I>
class Counted : public TestHostObject<I> {
 public:
  Counted(Log* log, std::string name) : log_(log), name_(std::move(name)) {}
  virtual ~Counted() = default;
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = TestHostObject<I>::Release();
    if (left == 0) {
      log_->add("released", name_);
      delete this;
    }
    return left;
  }

 protected:
  Log* log_;
  const std::string name_;
};

// A host task that runs onRun, then logs "name ran on N"; what onRun wrote is there for whoever
// saw the entry.
class Task : public Counted<IJSApiCefTask> {
 public:
  using Counted::Counted;
  HRESULT Execute() override {
    if (onRun) onRun();
    log_->add("ran", name_);
    return S_OK;
  }
  std::function<void()> onRun;  // set before posting
};

// A new task of the test's (count 1).
inline Task* newTask(Log* log, const std::string& name) { return new Task(log, name); }

// Holds the CEF thread it runs on until opened; posted first, it keeps what is posted after it
// queued there. Going out of scope it opens and waits until its thread has left it, so a test that
// stops early neither leaves the thread stuck nor frees the gate under it.
class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() {
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_ || left_; });
  }
  void hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    held_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    left_ = true;
    changed_.notify_all();
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until the gate holds its thread; false after timeout_ms: a hang.
  bool waitHeld(int timeout_ms = 10000) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [this] { return held_; });
  }

 private:
  std::mutex mutex_;  // guards held_, open_, left_
  std::condition_variable changed_;
  bool held_ = false;
  bool open_ = false;
  bool left_ = false;
};

// A CEF task that runs a function.
class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> run) : run_(std::move(run)) {}
  void Execute() override { run_(); }

 private:
  std::function<void()> run_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

// Holds thread until gate opens (at the latest when the gate goes out of scope).
inline bool holdThread(CefThreadId thread, Gate* gate) {
  return CefPostTask(thread, new FunctionTask([gate] { gate->hold(); })) && gate->waitHeld();
}

}  // namespace thread_probe
