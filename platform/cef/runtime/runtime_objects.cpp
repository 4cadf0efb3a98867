// The count of the runtime's live objects by kind, which the test driver reads to show that
// nothing is left once a browser has closed.
#include <array>
#include <atomic>

#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"

namespace fpcef {
namespace {

// Objects report their creation and end as deltas to one process-wide table of atomic counters,
// indexed by kind, and the driver's entry copies the non-zero ones out under readable names.
constexpr size_t kKinds = static_cast<size_t>(LiveKind::kCount);

// Indexed by LiveKind's value, so the order must follow the enum; the assertion below checks only
// the length, not the order.
const char* const kNames[] = {
    "browser",      "frame",         "browser proxy",     "host proxy",     "frame proxy", "request context",
    "value",        "binary value",  "dictionary value",  "list value",     "process message",
    "request",      "post data",     "post data element", "response",       "callback",
    "context menu params", "download item", "menu model", "drag data", "cookie manager", "stream",
    "navigation entry", "dom document", "dom node", "image",
    "invalid V8 call", "unanswered router query", "router call off its thread"};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kKinds, "a name for every kind");

std::array<std::atomic<int>, kKinds>& counts() {
  // Never deleted, so objects that end during static destruction can still count; the parentheses
  // start every counter at zero.
  static auto* c = new std::array<std::atomic<int>, kKinds>();
  return *c;
}

}  // namespace

void CountLive(LiveKind kind, int delta) {
  counts()[static_cast<size_t>(kind)].fetch_add(delta, std::memory_order_relaxed);
}

}  // namespace fpcef

FP_CEF_ENTRY cef_test_driver::ObjectCounts fpcef_driver_live_objects() {
  cef_test_driver::ObjectCounts out;
  for (size_t k = 0; k < fpcef::kKinds; ++k) {
    // Each counter is read on its own, so the result is no single snapshot while other threads
    // still count.
    const int n = fpcef::counts()[k].load(std::memory_order_relaxed);
    // A negative count shows too.
    if (n != 0) out[fpcef::kNames[k]] = n;
  }
  return out;
}

FP_CEF_ENTRY void fpcef_note_unanswered_query() { fpcef::CountLive(fpcef::LiveKind::kUnansweredQuery, 1); }
FP_CEF_ENTRY void fpcef_note_router_call_off_thread() { fpcef::CountLive(fpcef::LiveKind::kRouterCallOffThread, 1); }
