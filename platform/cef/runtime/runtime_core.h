// Internals of the CEF runtime module shared by its parts.
#pragma once

#include <atomic>
#include <functional>
#include <string>

#include "include/cef_app.h"
#include "include/cef_task.h"
#include "include/cef_values.h"

namespace fpcef {

// Objects of the runtime alive now, by kind, for the test driver (LiveObjects). A counted class
// says FP_COUNTED_REFCOUNTING(Class, kind) where it would say IMPLEMENT_REFCOUNTING(Class).
enum class LiveKind {
  kBrowser,
  kFrame,
  kBrowserProxy,
  kHostProxy,
  kFrameProxy,
  kRequestContext,
  kValue,
  kBinaryValue,
  kDictionaryValue,
  kListValue,
  kProcessMessage,
  kRequest,
  kPostData,
  kPostDataElement,
  kResponse,
  kCallback,
  kContextMenuParams,
  kDownloadItem,
  kMenuModel,
  kDragData,
  kCookieManager,
  kStream,
  kNavigationEntry,
  kDOMDocument,
  kDOMNode,
  kImage,
  kInvalidV8Call,  // not an object: calls made on invalid V8 objects since the process started
  kUnansweredQuery,     // not objects either: message-router callbacks released unanswered,
  kRouterCallOffThread,  // and router calls made off their thread, since the process started
  kCount
};
void CountLive(LiveKind kind, int delta);

template <LiveKind K>
class Live {
 public:
  Live() { CountLive(K, 1); }
  Live(const Live&) { CountLive(K, 1); }
  Live& operator=(const Live&) { return *this; }
  ~Live() { CountLive(K, -1); }
};

#define FP_COUNTED_REFCOUNTING(ClassName, kind) \
  IMPLEMENT_REFCOUNTING(ClassName);             \
  ::fpcef::Live<::fpcef::LiveKind::kind> live_

// A task made from a function.
class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override {
    if (f_) f_();
  }

 private:
  std::function<void()> f_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

bool PostFunction(CefThreadId thread, std::function<void()> f, int64 delay_ms = 0);

// Threads and the UI message loop.
// multi_threaded: TID_UI gets a thread of its own (CefSettings::multi_threaded_message_loop).
bool StartThreads(CefRefPtr<CefApp> app, bool external_pump, bool multi_threaded);
// The thread that called CefInitialize (TID_UI too, unless the message loop is multi-threaded).
bool OnInitThread();
// Runs what was posted to TID_UI, the FILE threads and TID_IO (and what those tasks post) until
// nothing is left; from then on delayed posts are held back, released unrun by StopThreads.
void RunPendingTasks();
void StopThreads();
bool ThreadsRunning();
bool CurrentlyOn(CefThreadId thread);
bool PostTask(CefThreadId thread, CefRefPtr<CefTask> task, int64 delay_ms);
void DoMessageLoopWork();
void RunMessageLoop();
void QuitMessageLoop();
CefRefPtr<CefTaskRunner> TaskRunnerForThread(CefThreadId thread);
CefRefPtr<CefTaskRunner> TaskRunnerForCurrentThread();
// TID_RENDERER: the render process's main thread while its loop runs (runtime_render_main.cpp).
bool RenderThreadRunning();
bool OnRenderThread();
bool PostRenderTask(CefRefPtr<CefTask> task, int64 delay_ms);
// Runs due UI tasks until done() holds, waiting for posts in between (off TID_UI, with a UI thread
// of the runtime's own: waits for it to get there); false on timeout.
bool RunUiUntil(const std::function<bool()>& done, int timeout_ms);

// The work the runtime has in flight (navigations, creations, closes): RunUntilIdle waits for it.
void BeginWork();
void EndWork();
int WorkInFlight();

// Values.
CefRefPtr<CefValue> CreateValue();
CefRefPtr<CefBinaryValue> CreateBinary(const void* data, size_t size);
CefRefPtr<CefDictionaryValue> CreateDictionary();
CefRefPtr<CefListValue> CreateList();
CefRefPtr<CefProcessMessage> CreateProcessMessage(const CefString& name);
// Sends: takes the message's arguments (the message and every reference into its arguments become
// invalid) and answers the read-only message that arrives; null for an invalid message.
CefRefPtr<CefProcessMessage> TransferProcessMessage(CefRefPtr<CefProcessMessage> message);

// Browsers at shutdown: OnBeforeClose for each one left (posted to TID_UI), then dropping what is
// still there and the state.
void CloseBrowsersForShutdown();
void ShutdownBrowsers();

}  // namespace fpcef
