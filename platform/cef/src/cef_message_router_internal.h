// What the two halves of the message router share.
#pragma once

#include <climits>
#include <functional>
#include <string>

#include "include/cef_task.h"
#include "include/wrapper/cef_message_router.h"

namespace cef_router_internal {

// No query, request or context has this id: a cancel with it means every request of its context.
constexpr int kReservedId = 0;
constexpr int kCanceledErrorCode = -1;
constexpr char kCanceledErrorMessage[] = "The query has been canceled";

// The process-message name of a window function.
inline std::string MessageName(const CefString& function) { return function.ToString() + "Msg"; }

inline bool ValidConfig(const CefMessageRouterConfig& config) {
  return !config.js_query_function.empty() && !config.js_cancel_function.empty() &&
         config.js_query_function != config.js_cancel_function;
}

// The next id after last, never kReservedId (after INT_MAX it starts again at 1).
inline int NextId(int& last) {
  last = last == INT_MAX ? kReservedId + 1 : last + 1;
  return last;
}

// True on the thread CEF requires for the call; elsewhere the call is counted for the test driver
// and the caller does nothing.
bool RequireThread(CefThreadId thread);
// A query callback released while its query was pending, without a final answer.
void NoteUnansweredQuery();

class FunctionTask : public CefTask {
 public:
  explicit FunctionTask(std::function<void()> f) : f_(std::move(f)) {}
  void Execute() override { f_(); }

 private:
  std::function<void()> f_;
  IMPLEMENT_REFCOUNTING(FunctionTask);
};

inline void Post(CefThreadId thread, std::function<void()> f) { CefPostTask(thread, new FunctionTask(std::move(f))); }

}  // namespace cef_router_internal
