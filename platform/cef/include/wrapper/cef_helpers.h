// Helpers of CEF's wrapper library: thread assertions and deletion on a chosen thread.
#pragma once

#include <cassert>

#include "include/cef_task.h"

#define CEF_REQUIRE_UI_THREAD() assert(CefCurrentlyOn(TID_UI))
#define CEF_REQUIRE_IO_THREAD() assert(CefCurrentlyOn(TID_IO))

namespace cef_internal {
// Counts an object that CefDeleteOnThread could not delete on its thread (the stand-in's test driver
// reports the count: cef_test_driver::UndeletedObjects).
void NoteUndeletedObject();
}  // namespace cef_internal

// Deletes the object on the given thread: at once when already there, else through a posted task.
// As in CEF, an object whose task never runs (the post is refused, or the task is dropped at
// shutdown) is not deleted at all: deleting it wherever the task happens to be released would run
// its destructor on the wrong thread.
template <CefThreadId thread>
struct CefDeleteOnThread {
  template <typename T>
  static void Destruct(const T* x) {
    if (CefCurrentlyOn(thread)) {
      delete x;
      return;
    }
    // Deleted when the task runs, there: the poster's own references may outlive the run.
    class DeleteTask : public CefTask {
     public:
      explicit DeleteTask(const T* object) : object_(object) {}
      ~DeleteTask() override {
        if (object_) cef_internal::NoteUndeletedObject();
      }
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
