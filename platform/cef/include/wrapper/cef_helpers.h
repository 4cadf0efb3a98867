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
    class DeleteTask : public CefTask {
     public:
      explicit DeleteTask(const T* object) : object_(object) {}
      ~DeleteTask() override { delete object_; }
      void Execute() override {}

     private:
      const T* object_;
      IMPLEMENT_REFCOUNTING(DeleteTask);
    };
    // The object goes with the task: when it ran, or when it was released without running.
    CefPostTask(thread, new DeleteTask(x));
  }
};

struct CefDeleteOnUIThread : public CefDeleteOnThread<TID_UI> {};
struct CefDeleteOnIOThread : public CefDeleteOnThread<TID_IO> {};
