// The service's thread methods: task runners, the thread test, task posting, release on a chosen
// thread, and CEF's command lines. Every thread number goes through toCefThreadId.
#include <cstddef>
#include <utility>

#include "bridge/adapter_factories.h"
#include "bridge/wrapper_factories.h"
#include "core/XFrameport.h"
#include "core/XJSDeleteOnThread.h"
#include "core/record_converters.h"
#include "core/service_gate.h"
#include "include/cef_command_line.h"
#include "include/cef_task.h"

namespace {

template <CefThreadId N>
IJSApiCefDeleteOnThread* makeDeleteOnThread(IUnknown* object) {
  // The handle's count of 1 is the receiver's; the holder's first reference is the handle's.
  return new XJCXS_RefCountWarp<XJSDeleteOnThread<N>>(new XJSCefDeleteOnThread<N>(object));
}

template <std::size_t... N>
IJSApiCefDeleteOnThread* makeDeleteOnThreadOf(CefThreadId thread, IUnknown* object, std::index_sequence<N...>) {
  using Make = IJSApiCefDeleteOnThread* (*)(IUnknown*);
  static constexpr Make kMakers[] = {&makeDeleteOnThread<static_cast<CefThreadId>(N)>...};
  return kMakers[thread](object);
}

}  // namespace

IJSApiCefDeleteOnThread* createDeleteOnThread(CefThreadId thread, IUnknown* object) {
  constexpr std::size_t kThreads = TID_RENDERER + 1;
  if (thread < TID_UI || static_cast<std::size_t>(thread) >= kThreads) thread = TID_UI;
  return makeDeleteOnThreadOf(thread, object, std::make_index_sequence<kThreads>());
}

HRESULT XFrameport::GetTaskRunnerForCurrentThread(IJSApiCefTaskRunner** out) {
  XFRAMEPORT_REQUIRE_READY();
  // Nothing written on a thread CEF does not run.
  return wrapCefTaskRunner(CefTaskRunner::GetForCurrentThread(), out);
}

HRESULT XFrameport::GetTaskRunnerForThread(int threadId, IJSApiCefTaskRunner** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefTaskRunner(CefTaskRunner::GetForThread(toCefThreadId(threadId)), out);
}

bool XFrameport::CurrentlyOn(int threadId) {
  XFRAMEPORT_REQUIRE_READY();
  return CefCurrentlyOn(toCefThreadId(threadId));
}

// A null host task gives CEF no task, which CEF refuses; a refused task's adapter gives the host
// task back at once.
bool XFrameport::PostTask(int threadId, IJSApiCefTask* task) {
  XFRAMEPORT_REQUIRE_READY();
  return CefPostTask(toCefThreadId(threadId), wrapHostTask(task));
}

bool XFrameport::PostDelayedTask(int threadId, IJSApiCefTask* task, int64_t delayMs) {
  XFRAMEPORT_REQUIRE_READY();
  return CefPostDelayedTask(toCefThreadId(threadId), wrapHostTask(task), delayMs);
}

HRESULT XFrameport::CreateDeleteOnThread(int threadId, IUnknown* object, IJSApiCefDeleteOnThread** out) {
  XFRAMEPORT_REQUIRE_READY();
  if (!out) return E_POINTER;
  *out = createDeleteOnThread(toCefThreadId(threadId), object);
  return S_OK;
}

// Both always write a wrapper, also around no command line.
HRESULT XFrameport::CreateCommandLine(IJSApiCefCommandLine** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefCommandLine(CefCommandLine::CreateCommandLine(), out);
}

HRESULT XFrameport::GetGlobalCommandLine(IJSApiCefCommandLine** out) {
  XFRAMEPORT_REQUIRE_READY();
  return wrapCefCommandLine(CefCommandLine::GetGlobalCommandLine(), out);
}
