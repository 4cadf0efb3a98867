// The plain parts of the CEF runtime's test driver, which need no CEF header: the pages of its content
// source and the counts of its live objects. cef_test_driver.h and cef_test_host_driver.h share them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace cef_test_driver {

struct Page {
  int status = 200;                 // the HTTP status of the response
  std::string title;                // empty: the title is the URL, as browsers show it
  std::string mime_type = "text/html";
  // Sub-frames the page creates once it starts loading: (frame name, URL).
  std::vector<std::pair<std::string, std::string>> sub_frames;
  std::string redirect_to;          // non-empty: the response redirects (status 302) there
  int error_code = 0;               // non-zero (a cef_errorcode_t): the load fails with it
  std::string error_text;
  // The document's markup (a frame's GetSource); empty: a minimal document with the title.
  std::string source;
  std::string text;  // the document's text (a frame's GetText)
  std::vector<std::string> favicon_urls;  // announced after the title (main frame only)
  // Script the document runs in its frame's V8 context in the render process when it commits,
  // after OnContextCreated.
  std::string script;
};

// Live objects by kind (see LiveObjects).
typedef std::map<std::string, int> ObjectCounts;

// CEF's V8 objects (contexts, values, stack traces and frames) say: "Do not call any other methods if
// this method [IsValid] returns false". The runtime answers such a call with the empty value and
// counts it, since its process started, among the live objects as this kind (IsValid and IsSame are
// not counted, nor a context's GetTaskRunner, which CEF allows on any thread).
inline constexpr char kInvalidV8Calls[] = "invalid V8 call";
inline int InvalidV8Calls(const ObjectCounts& counts) {
  auto found = counts.find(kInvalidV8Calls);
  return found == counts.end() ? 0 : found->second;
}

// CEF's message router (wrapper/cef_message_router.h) asserts what these count, since the process
// started, among the live objects: a query callback its handler released while the query was pending,
// without a final answer ("It is a runtime error to destroy a Callback object associated with an
// uncanceled query without first executing one of the callback methods"), and a router call made off
// the thread CEF requires for it (TID_UI in the browser process, TID_RENDERER in a render process).
inline constexpr char kUnansweredRouterQueries[] = "unanswered router query";
inline constexpr char kRouterCallsOffThread[] = "router call off its thread";
inline int CountOf(const ObjectCounts& counts, const char* kind) {
  auto found = counts.find(kind);
  return found == counts.end() ? 0 : found->second;
}

}  // namespace cef_test_driver
