// Helpers of CEF's wrapper library: thread assertions and deletion on a chosen thread.
#pragma once

#include <cassert>

#include "include/cef_task.h"

#define CEF_REQUIRE_UI_THREAD() assert(CefCurrentlyOn(TID_UI))
#define CEF_REQUIRE_IO_THREAD() assert(CefCurrentlyOn(TID_IO))

// Deletes the object on the given thread: at once when already there, else through a posted task.
template <CefThreadId thread>
struct CefDeleteOnThread {
  template <typename T>
  static void Destruct(const T* x) {
    if (CefCurrentlyOn(thread)) {
      delete x;
      return;
    }
    // Deleted when the task runs, there: the poster's own references may outlive the run. A task
    // that never runs (refused, or dropped at shutdown) deletes it when released.
    class DeleteTask : public CefTask {
     public:
      explicit DeleteTask(const T* object) : object_(object) {}
      ~DeleteTask() override { delete object_; }
      void Execute() override {
        const T* object = object_;
        object_ = nullptr;
        delete object;
      }

     private:
      const T* object_;
      IMPLEMENT_REFCOUNTING(DeleteTask);
    };
    CefPostTask(thread, new DeleteTask(x));
  }
};

struct CefDeleteOnUIThread : public CefDeleteOnThread<TID_UI> {};
struct CefDeleteOnIOThread : public CefDeleteOnThread<TID_IO> {};
