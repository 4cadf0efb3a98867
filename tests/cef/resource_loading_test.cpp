// CEF's resource path: pages with bodies, headers, cookies, certificates and sub-resources; the
// order of the resource handlers on their threads; resource handlers, scheme handler factories and
// response filters with their callbacks; redirects, restarts and the load-complete notice.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "include/cef_request_context.h"
#include "include/cef_scheme.h"
#include "cef_test_host_driver.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "net_client.h"

namespace {

using cef_test_driver::Page;

Page page(const std::string& body, int status = 200) {
  Page p;
  p.status = status;
  p.body = body;
  return p;
}

// A resource handler that answers as a test sets it up and records each call with its thread.
class ScriptedHandler : public CefResourceHandler {
 public:
  enum class Open { kNow, kCancel, kLater, kLegacy };
  enum class Read { kNow, kLater, kLegacy, kOverflow, kError };

  explicit ScriptedHandler(EventLog* log) : log_(log) {}

  // Recorded once it has decided (a callback to answer later is kept by then).
  bool Open(CefRefPtr<CefRequest> r, bool& handle_request, CefRefPtr<CefCallback> callback) override {
    bool result = false;
    handle_request = open != Open::kLater && open != Open::kLegacy;
    if (open == Open::kLater) keep(callback);
    result = open == Open::kNow || open == Open::kLater;
    log_->add("open " + r->GetURL().ToString() + " ro=" + std::to_string(!Writable(r)) + " @" + ThreadName());
    return result;
  }
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    log_->add("process @" + ThreadName());
    if (!process_takes) return false;
    callback->Continue();  // the headers are there at once: Continue from inside counts
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString& redirect) override {
    log_->add("headers rw=" + std::to_string(Writable(response)) + " length=" + std::to_string(length) + " @" +
              ThreadName());
    response->SetStatus(status);
    response->SetMimeType("text/plain");
    for (auto& h : headers) response->SetHeaderByName(h.first, h.second, false);
    if (error) response->SetError(static_cast<cef_errorcode_t>(error));
    length = response_length;
    redirect = redirect_url;
  }
  bool Skip(int64 n, int64& skipped, CefRefPtr<CefResourceSkipCallback>) override {
    log_->add("skip " + std::to_string(n) + " @" + ThreadName());
    pos_ = static_cast<size_t>(std::min<int64>(n, static_cast<int64>(body.size())));
    skipped = static_cast<int64>(pos_);
    return true;
  }
  // Recorded once it has decided (a callback to answer later is kept by then).
  bool Read(void* out, int size, int& read, CefRefPtr<CefResourceReadCallback> callback) override {
    const std::string call = "read " + std::to_string(size) + " @" + ThreadName();
    if (read_mode == Read::kLegacy || read_mode == Read::kError) {
      log_->add(call);
      read = read_mode == Read::kLegacy ? -1 : ERR_CONNECTION_RESET;
      return false;
    }
    if (pos_ >= body.size()) {
      log_->add(call);
      read = 0;
      return false;
    }
    const size_t n = std::min(body.size() - pos_, static_cast<size_t>(size));
    if (read_mode == Read::kOverflow) {
      log_->add(call);
      read = size + 1;
      return true;
    }
    if (read_mode == Read::kLater) {
      // Answered from another thread once the test lets it: the buffer must still be there.
      {
        std::lock_guard<std::mutex> lock(mutex_);
        later_out_ = static_cast<char*>(out);
        later_n_ = n;
        read_callback_ = callback;
      }
      log_->add(call);
      read = 0;
      return true;
    }
    log_->add(call);
    std::memcpy(out, body.data() + pos_, n);
    pos_ += n;
    read = static_cast<int>(n);
    return true;
  }
  bool ReadResponse(void* out, int size, int& read, CefRefPtr<CefCallback>) override {
    log_->add("readresponse " + std::to_string(size) + " @" + ThreadName());
    if (pos_ >= body.size()) return false;
    const size_t n = std::min(body.size() - pos_, static_cast<size_t>(size));
    std::memcpy(out, body.data() + pos_, n);
    pos_ += n;
    read = static_cast<int>(n);
    return true;
  }
  void Cancel() override { log_->add("cancel @" + ThreadName()); }

  // The pending Read's answer, written into the buffer it was given, from another thread.
  void answerRead() {
    std::thread([this] {
      CefRefPtr<CefResourceReadCallback> callback;
      char* out;
      size_t n;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        callback.swap(read_callback_);
        out = later_out_;
        n = later_n_;
      }
      std::memcpy(out, body.data() + pos_, n);
      pos_ += n;
      callback->Continue(static_cast<int>(n));
    }).join();
  }
  CefRefPtr<CefCallback> takeOpenCallback() {
    std::lock_guard<std::mutex> lock(mutex_);
    CefRefPtr<CefCallback> c;
    c.swap(open_callback_);
    return c;
  }
  bool hasReadCallback() {
    std::lock_guard<std::mutex> lock(mutex_);
    return read_callback_ != nullptr;
  }

  enum Open open = Open::kNow;
  enum Read read_mode = Read::kNow;
  bool process_takes = true;
  int status = 200;
  int error = 0;
  int64 response_length = -1;
  std::string redirect_url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

 private:
  void keep(CefRefPtr<CefCallback> callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_callback_ = callback;
  }
  EventLog* log_;
  std::mutex mutex_;
  CefRefPtr<CefCallback> open_callback_;
  CefRefPtr<CefResourceReadCallback> read_callback_;
  char* later_out_ = nullptr;
  size_t later_n_ = 0;
  size_t pos_ = 0;  // the resource sequence's alone
  IMPLEMENT_REFCOUNTING(ScriptedHandler);
};

using ResourceLoading = NetTest;

// CEF: GetResourceRequestHandler (read-only request, is_navigation, the initiator), the cookie access
// filter, OnBeforeResourceLoad (writable), GetResourceHandler (read-only), then the response
// (OnResourceResponse with a read-only response), GetResourceResponseFilter, and
// OnResourceLoadComplete, each on TID_IO; the navigation commits before its body completes, and
// the document's sub-resources load after it, before OnLoadEnd.
TEST_F(ResourceLoading, ANavigationAndItsSubResourceGoThroughTheHandlersInCefsOrderOnIo) {
  Page doc = page("<p>doc</p>");
  doc.headers = {{"X-Served", "1"}};
  doc.sub_resources = {{"http://a.test/app.js", RT_SCRIPT}};
  cef_test_driver::DefinePage("http://a.test/", doc);
  cef_test_driver::DefinePage("http://a.test/app.js", page("run()"));
  const std::vector<std::string> expected = {
      "rrh http://a.test/ nav=1 download=0 initiator= ro=1 @io",
      "filter? http://a.test/ ro=1 @io",
      "beforeload http://a.test/ rw=1 cookie= @io",
      "handler? http://a.test/ ro=1 @io",
      "response http://a.test/ 200 OK ro=1 rw=1 @io",
      "filter http://a.test/ ro=1 @io",
      "start main",
      "complete http://a.test/ 1 0 10 ro=1 @io",
      "rrh http://a.test/app.js nav=0 download=0 initiator=http://a.test ro=1 @io",
      "filter? http://a.test/app.js ro=1 @io",
      "beforeload http://a.test/app.js rw=1 cookie= @io",
      "handler? http://a.test/app.js ro=1 @io",
      "response http://a.test/app.js 200 OK ro=1 rw=1 @io",
      "filter http://a.test/app.js ro=1 @io",
      "complete http://a.test/app.js 1 0 5 ro=1 @io",
      "end main 200"};
  EXPECT_EQ(navigate("http://a.test/"), expected);

  // What the document received, and what was sent.
  const auto doc_record = record("http://a.test/");
  EXPECT_NE(doc_record.identifier, 0u);
  EXPECT_EQ(doc_record.browser_id, client_->browser->GetIdentifier());
  EXPECT_EQ(doc_record.frame_id, client_->browser->GetMainFrame()->GetIdentifier());
  EXPECT_TRUE(doc_record.navigation);
  EXPECT_EQ(doc_record.resource_type, RT_MAIN_FRAME);
  EXPECT_EQ(doc_record.method, "GET");
  EXPECT_EQ(doc_record.served_by, "content");
  EXPECT_EQ(doc_record.status, 200);
  EXPECT_EQ(doc_record.completion, UR_SUCCESS);
  EXPECT_EQ(doc_record.body, "<p>doc</p>");
  EXPECT_EQ(doc_record.received, 10);
  const auto script = record("http://a.test/app.js");
  EXPECT_FALSE(script.navigation);
  EXPECT_EQ(script.resource_type, RT_SCRIPT);
  EXPECT_EQ(script.initiator, "http://a.test");
  EXPECT_EQ(script.body, "run()");
  EXPECT_EQ(cef_test_driver::RequestRecords().size(), 2u);
}

// CEF: OnResourceLoadComplete comes once for every request, failed ones too; the frame's load ends
// after all of its document's sub-resources, whatever became of them.
TEST_F(ResourceLoading, EverySubResourceCompletesOnceBeforeTheLoadEnds) {
  Page doc = page("<p>doc</p>");
  doc.sub_resources = {{"http://a.test/1.js", RT_SCRIPT},
                       {"http://a.test/missing.png", RT_IMAGE},
                       {"http://a.test/api", RT_XHR, "POST", {{"Content-Type", "text/plain"}}, "ping"}};
  cef_test_driver::DefinePage("http://a.test/", doc);
  cef_test_driver::DefinePage("http://a.test/1.js", page("1"));
  cef_test_driver::DefinePage("http://a.test/api", page("pong", 201));
  const auto events = navigate("http://a.test/");
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "end main 200");
  const auto completes = Only(events, "complete ");
  ASSERT_EQ(completes.size(), 4u);
  EXPECT_EQ(completes[0], "complete http://a.test/ 1 0 10 ro=1 @io");
  EXPECT_EQ(Of(completes, "http://a.test/1.js"), std::vector<std::string>{"complete http://a.test/1.js 1 0 1 ro=1 @io"});
  EXPECT_EQ(Of(completes, "http://a.test/missing.png"),
            std::vector<std::string>{"complete http://a.test/missing.png 4 -105 0 ro=1 @io"});
  EXPECT_EQ(Of(completes, "http://a.test/api"), std::vector<std::string>{"complete http://a.test/api 1 0 4 ro=1 @io"});
  // The POST went as the page described it.
  const auto api = record("http://a.test/api");
  EXPECT_EQ(api.resource_type, RT_XHR);
  EXPECT_EQ(api.method, "POST");
  EXPECT_EQ(api.post_data, "ping");
  EXPECT_EQ(header(api, "Content-Type"), "text/plain");
  EXPECT_EQ(api.status, 201);
  EXPECT_EQ(api.body, "pong");
  EXPECT_EQ(record("http://a.test/missing.png").error_code, ERR_NAME_NOT_RESOLVED);
}


// The handler's own calls, in order.
std::vector<std::string> HandlerCalls(const std::vector<std::string>& events) {
  std::vector<std::string> out;
  for (const char* prefix : {"open ", "process ", "headers ", "skip ", "read ", "readresponse ", "cancel "}) (void)prefix;
  for (const auto& e : events) {
    for (const char* prefix : {"open ", "process ", "headers ", "skip ", "read ", "readresponse ", "cancel "}) {
      if (e.compare(0, std::strlen(prefix), prefix) == 0) {
        out.push_back(e);
        break;
      }
    }
  }
  return out;
}

// The load's end as the load handler heard it.
std::string LoadEnd(const std::vector<std::string>& events) {
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (it->compare(0, 9, "end main ") == 0) return *it;
    if (it->compare(0, 11, "error main ") == 0) return it->substr(0, it->rfind(' '));  // without the URL
  }
  return "none";
}

struct HandlerCase {
  const char* name;
  std::function<void(ScriptedHandler&)> setup;
  std::vector<std::string> calls;  // the handler's
  std::string end;
  std::string body;  // what the document received
  std::string range = std::string();  // a Range header the request carries
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class ResourceHandlerProtocol : public NetTest, public ::testing::WithParamInterface<HandlerCase> {};

// CEF's resource handler: Open answers at once (true/true goes on, false/true cancels) or the older
// ProcessRequest is asked (false/false), on a sequence that is neither TID_UI nor TID_IO;
// GetResponseHeaders on TID_IO (redirectUrl or a 3xx with Location redirects, SetError fails the
// load, a known length bounds the body); Skip only for a Range request; Read gives data, ends with
// false/0, fails below 0 and falls back to ReadResponse with false/-1; Cancel when the runtime lets
// the handler go before its response is complete.
TEST_P(ResourceHandlerProtocol, TheHandlerIsDrivenAsCefDrivesIt) {
  const HandlerCase& c = GetParam();
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler(&client_->log);
  handler->body = "hello";
  c.setup(*handler);
  cef_test_driver::DefinePage("http://h.test/next", page("next"));
  client_->resource_handler = [handler](CefRefPtr<CefRequest> r) -> CefRefPtr<CefResourceHandler> {
    return r->GetURL().ToString() == "http://h.test/" ? handler.get() : nullptr;
  };
  const std::string range = c.range;
  client_->before_load = [range](CefRefPtr<CefRequest> r, CefRefPtr<CefRequestCallback>) {
    if (!range.empty()) r->SetHeaderByName("Range", range, true);
    return RV_CONTINUE;
  };
  const auto events = navigate("http://h.test/");
  EXPECT_EQ(HandlerCalls(events), c.calls);
  EXPECT_EQ(LoadEnd(events), c.end);
  const auto served = record(c.end == "end main 200" && c.body == "next" ? "http://h.test/next" : "http://h.test/");
  EXPECT_EQ(served.body, c.body);
  client_->resource_handler = nullptr;
}

const char* const kOpen = "open http://h.test/ ro=1 @other";
const char* const kHeaders = "headers rw=1 length=-1 @io";
const char* const kRead = "read 4096 @other";

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceHandlerProtocol,
    ::testing::Values(
        HandlerCase{"OpenGoesOn", [](ScriptedHandler&) {}, {kOpen, kHeaders, kRead, kRead}, "end main 200", "hello"},
        HandlerCase{"OpenCancels", [](ScriptedHandler& h) { h.open = ScriptedHandler::Open::kCancel; }, {kOpen},
                    "error main -3", ""},
        HandlerCase{"ProcessRequestContinuesFromInside",
                    [](ScriptedHandler& h) { h.open = ScriptedHandler::Open::kLegacy; },
                    {kOpen, "process @other", kHeaders, kRead, kRead}, "end main 200", "hello"},
        HandlerCase{"ProcessRequestRefuses",
                    [](ScriptedHandler& h) {
                      h.open = ScriptedHandler::Open::kLegacy;
                      h.process_takes = false;
                    },
                    {kOpen, "process @other"}, "error main -3", ""},
        HandlerCase{"ReadFallsBackToReadResponse",
                    [](ScriptedHandler& h) { h.read_mode = ScriptedHandler::Read::kLegacy; },
                    {kOpen, kHeaders, kRead, "readresponse 4096 @other", "readresponse 4096 @other"}, "end main 200",
                    "hello"},
        HandlerCase{"AKnownLengthBoundsTheBody", [](ScriptedHandler& h) { h.response_length = 3; },
                    {kOpen, kHeaders, "read 3 @other"}, "end main 200", "hel"},
        HandlerCase{"ARedirectUrlRedirects", [](ScriptedHandler& h) { h.redirect_url = "next"; },
                    {kOpen, kHeaders, "cancel @other"}, "end main 200", "next"},
        HandlerCase{"A3xxWithLocationRedirects",
                    [](ScriptedHandler& h) {
                      h.status = 307;
                      h.headers = {{"Location", "/next"}};
                    },
                    {kOpen, kHeaders, "cancel @other"}, "end main 200", "next"},
        HandlerCase{"SetErrorFailsTheLoad", [](ScriptedHandler& h) { h.error = ERR_CONNECTION_REFUSED; },
                    {kOpen, kHeaders}, "error main -102", ""},
        HandlerCase{"ACountBeyondTheBufferFailsTheLoad",
                    [](ScriptedHandler& h) { h.read_mode = ScriptedHandler::Read::kOverflow; },
                    {kOpen, kHeaders, kRead, "cancel @other"}, "error main -2", ""},
        HandlerCase{"AReadBelowZeroFailsTheLoad", [](ScriptedHandler& h) { h.read_mode = ScriptedHandler::Read::kError; },
                    {kOpen, kHeaders, kRead}, "error main -101", ""},
        HandlerCase{"ARangeRequestSkipsFirst", [](ScriptedHandler&) {},
                    {kOpen, kHeaders, "skip 2 @other", kRead, kRead}, "end main 200", "llo", "bytes=2-"}),
    [](const ::testing::TestParamInfo<HandlerCase>& info) { return std::string(info.param.name); });

// CEF: Open with handle_request false and true decides later, its callback's Continue coming from any
// thread; the request waits for it (and nothing of the response is asked before).
TEST_F(ResourceLoading, OpenDecidedLaterWaitsForTheCallbackFromAnyThread) {
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler(&client_->log);
  handler->open = ScriptedHandler::Open::kLater;
  handler->body = "later";
  client_->resource_handler = [handler](CefRefPtr<CefRequest>) -> CefRefPtr<CefResourceHandler> { return handler.get(); };
  client_->browser->GetMainFrame()->LoadURL("http://h.test/");
  ASSERT_TRUE(client_->log.waitFor("open "));
  EXPECT_FALSE(cef_test_driver::RunUntilIdle(100)) << "the load waits for the callback";
  EXPECT_TRUE(HandlerCalls(client_->log.peek()) == std::vector<std::string>{kOpen}) << "headers asked before Continue";
  CefRefPtr<CefCallback> callback = handler->takeOpenCallback();
  ASSERT_TRUE(callback);
  std::thread([callback] { callback->Continue(); }).join();
  callback = nullptr;
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  const auto events = client_->log.take();
  EXPECT_EQ(HandlerCalls(events), (std::vector<std::string>{kOpen, kHeaders, kRead, kRead}));
  EXPECT_EQ(LoadEnd(events), "end main 200");
  EXPECT_EQ(record("http://h.test/").body, "later");
  client_->resource_handler = nullptr;
}

// CEF: the callback's Cancel cancels the request; a callback dropped without an answer does too,
// and the driver counts it.
TEST_F(ResourceLoading, AnOpenCallbackCancelledOrDroppedCancelsTheRequest) {
  for (const bool drop : {false, true}) {
    SCOPED_TRACE(drop ? "dropped" : "cancelled");
    CefRefPtr<ScriptedHandler> handler = new ScriptedHandler(&client_->log);
    handler->open = ScriptedHandler::Open::kLater;
    client_->resource_handler = [handler](CefRefPtr<CefRequest>) -> CefRefPtr<CefResourceHandler> { return handler.get(); };
    client_->browser->GetMainFrame()->LoadURL("http://h.test/");
    ASSERT_TRUE(client_->log.waitFor("open "));
    CefRefPtr<CefCallback> callback = handler->takeOpenCallback();
    ASSERT_TRUE(callback);
    if (!drop) callback->Cancel();
    callback = nullptr;
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
    const auto events = client_->log.take();
    EXPECT_EQ(LoadEnd(events), "error main -3");
    EXPECT_EQ(Only(events, "complete "), std::vector<std::string>{"complete http://h.test/ 3 -3 0 ro=1 @io"});
    EXPECT_TRUE(Only(events, "cancel ").empty()) << "the handler ended it itself";
    const auto dropped = cef_test_driver::DroppedCallbacks();
    EXPECT_EQ(dropped.count("open callback") ? dropped.at("open callback") : 0, drop ? 1 : 0);
    client_->resource_handler = nullptr;
  }
}

// CEF: a Read that answers later keeps the buffer it was given valid until its callback runs, from any
// thread.
TEST_F(ResourceLoading, AReadAnsweredLaterFillsTheBufferItWasGiven) {
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler(&client_->log);
  handler->read_mode = ScriptedHandler::Read::kLater;
  handler->body = "slow body";
  client_->resource_handler = [handler](CefRefPtr<CefRequest>) -> CefRefPtr<CefResourceHandler> { return handler.get(); };
  client_->browser->GetMainFrame()->LoadURL("http://h.test/");
  ASSERT_TRUE(client_->log.waitFor("read "));
  EXPECT_FALSE(cef_test_driver::RunUntilIdle(100)) << "the load waits for the read";
  ASSERT_TRUE(handler->hasReadCallback());
  handler->answerRead();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  const auto events = client_->log.take();
  EXPECT_EQ(LoadEnd(events), "end main 200");
  EXPECT_EQ(record("http://h.test/").body, "slow body");
  EXPECT_EQ(Only(events, "complete "), std::vector<std::string>{"complete http://h.test/ 1 0 9 ro=1 @io"});
  client_->resource_handler = nullptr;
}

// CEF: a request abandoned while its handler answers later (the browser closed, the navigation was
// replaced) has the handler hear Cancel on its sequence, and completes cancelled.
TEST_F(ResourceLoading, AnAbandonedRequestCancelsItsHandler) {
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "browser closed" : "navigation replaced");
    CefRefPtr<ScriptedHandler> handler = new ScriptedHandler(&client_->log);
    handler->open = ScriptedHandler::Open::kLater;
    client_->resource_handler = [handler](CefRefPtr<CefRequest> r) -> CefRefPtr<CefResourceHandler> {
      return r->GetURL().ToString() == "http://h.test/" ? handler.get() : nullptr;
    };
    client_->browser->GetMainFrame()->LoadURL("http://h.test/");
    ASSERT_TRUE(client_->log.waitFor("open "));
    if (close) {
      client_->browser->GetHost()->CloseBrowser(true);
    } else {
      cef_test_driver::DefinePage("http://other.test/", page("other"));
      client_->browser->GetMainFrame()->LoadURL("http://other.test/");
    }
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
    const auto events = client_->log.take();
    EXPECT_EQ(Only(events, "cancel "), std::vector<std::string>{"cancel @other"});
    EXPECT_EQ(Of(Only(events, "complete "), "http://h.test/"),
              std::vector<std::string>{"complete http://h.test/ 3 -3 0 ro=1 @io"});
    // Answering afterwards reaches nothing.
    CefRefPtr<CefCallback> late = handler->takeOpenCallback();
    ASSERT_TRUE(late);
    late->Continue();
    late = nullptr;
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
    EXPECT_TRUE(HandlerCalls(client_->log.take()).empty());
    if (!close) {
      EXPECT_TRUE(std::find(events.begin(), events.end(), "error main -3 http://h.test/") != events.end());
      EXPECT_EQ(LoadEnd(events), "end main 200");
      EXPECT_EQ(client_->browser->GetMainFrame()->GetURL().ToString(), "http://other.test/");
    } else {
      EXPECT_FALSE(client_->browser);
    }
    client_->resource_handler = nullptr;
  }
}


// CEF: OnBeforeResourceLoad may change the request (what it sets is what is sent; a changed URL is a
// redirect, which OnResourceRedirect sees from the old URL), answer later through its callback from
// any thread, or cancel; a callback dropped unanswered cancels too.
TEST_F(ResourceLoading, OnBeforeResourceLoadChangesDefersOrCancelsTheRequest) {
  cef_test_driver::DefinePage("http://a.test/", page("a"));
  cef_test_driver::DefinePage("http://b.test/", page("b"));
  client_->before_load = [](CefRefPtr<CefRequest> r, CefRefPtr<CefRequestCallback>) {
    r->SetHeaderByName("X-Added", "1", true);
    if (r->GetURL().ToString() == "http://a.test/") r->SetURL("http://b.test/");
    return RV_CONTINUE;
  };
  auto events = navigate("http://a.test/");
  EXPECT_EQ(Only(events, "redirect "),
            std::vector<std::string>{"redirect http://a.test/ -> http://b.test/ 307 ro=1 @io"});
  EXPECT_EQ(LoadEnd(events), "end main 200");
  auto sent = record("http://b.test/");
  EXPECT_EQ(sent.redirects, std::vector<std::string>{"http://a.test/"});
  EXPECT_EQ(header(sent, "X-Added"), "1");
  EXPECT_EQ(sent.body, "b");

  // Later, from another thread.
  CefRefPtr<CefRequestCallback> kept;
  std::mutex mutex;
  client_->before_load = [&](CefRefPtr<CefRequest>, CefRefPtr<CefRequestCallback> callback) {
    std::lock_guard<std::mutex> lock(mutex);
    kept = callback;
    return RV_CONTINUE_ASYNC;
  };
  client_->browser->GetMainFrame()->LoadURL("http://b.test/");
  ASSERT_TRUE(client_->log.waitFor("beforeload "));
  EXPECT_FALSE(cef_test_driver::RunUntilIdle(100));
  CefRefPtr<CefRequestCallback> callback;
  {
    std::lock_guard<std::mutex> lock(mutex);
    callback.swap(kept);
  }
  ASSERT_TRUE(callback);
  std::thread([callback] { callback->Continue(true); }).join();
  callback = nullptr;
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(LoadEnd(client_->log.take()), "end main 200");

  // Dropped unanswered: cancelled, and counted.
  client_->before_load = [](CefRefPtr<CefRequest>, CefRefPtr<CefRequestCallback>) { return RV_CONTINUE_ASYNC; };
  events = navigate("http://a.test/");
  EXPECT_EQ(LoadEnd(events), "error main -3");
  EXPECT_EQ(Only(events, "complete "), std::vector<std::string>{"complete http://a.test/ 3 -3 0 ro=1 @io"});
  EXPECT_EQ(cef_test_driver::DroppedCallbacks(), (cef_test_driver::ObjectCounts{{"request callback", 1}}));
  client_->before_load = nullptr;
}

// CEF: the request context handler is asked for a resource request handler only when the client's
// request handler gave none.
TEST_F(ResourceLoading, TheContextHandlerIsAskedWhenTheClientGivesNone) {
  class ContextHandler : public CefRequestContextHandler {
   public:
    explicit ContextHandler(EventLog* log) : log_(log) {}
    CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                   CefRefPtr<CefRequest> r, bool nav, bool, const CefString&,
                                                                   bool&) override {
      log_->add("context rrh " + r->GetURL().ToString() + " nav=" + std::to_string(nav) + " @" + ThreadName());
      return nullptr;
    }

   private:
    EventLog* log_;
    IMPLEMENT_REFCOUNTING(ContextHandler);
  };
  EventLog log;
  CefRequestContextSettings settings;
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(settings, new ContextHandler(&log));
  CefRefPtr<NetClient> client = new NetClient();
  cef_test_driver::DefinePage("http://a.test/", page("a"));
  CefWindowInfo info;
  CefBrowserSettings browser_settings;
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), "http://a.test/", browser_settings, nullptr, context));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_TRUE(log.take().empty()) << "the client gave a handler";
  client->provide_rrh = false;
  client->browser->GetMainFrame()->LoadURL("http://a.test/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(log.take(), std::vector<std::string>{"context rrh http://a.test/ nav=1 @io"});
  client->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
}

// CEF: CanSendCookie for each stored cookie the URL matches, before OnBeforeResourceLoad, which sees
// the allowed ones in the Cookie header (longest path first); CanSaveCookie for each Set-Cookie of
// the response, with the cookie as it would be stored; the filter's answers are honoured.
TEST_F(ResourceLoading, TheCookieAccessFilterDecidesWhatIsSentAndSaved) {
  CefRefPtr<CefCookieManager> cookies = CefCookieManager::GetGlobalManager(nullptr);
  auto set = [&](const std::string& url, const std::string& name, const std::string& path) {
    CefCookie c;
    CefString(&c.name) = name;
    CefString(&c.value) = "v" + name;
    CefString(&c.path) = path;
    EXPECT_TRUE(cookies->SetCookie(url, c, nullptr));
  };
  set("http://a.test/", "root", "/");
  set("http://a.test/", "deep", "/app");
  set("http://a.test/", "kept", "/");
  set("http://other.test/", "foreign", "/");
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  Page p = page("a");
  p.set_cookies = {"fresh=1; Path=/app", "refused=2", "bad; Domain=elsewhere.test"};
  cef_test_driver::DefinePage("http://a.test/app/page", p);
  client_->use_cookie_filter = true;
  client_->refuse_cookies = {"kept", "refused"};
  auto events = navigate("http://a.test/app/page");
  EXPECT_EQ(Only(events, "send "),
            (std::vector<std::string>{"send deep http://a.test/app/page ro=1 @io", "send root http://a.test/app/page ro=1 @io",
                                      "send kept http://a.test/app/page ro=1 @io"}));
  EXPECT_EQ(Only(events, "beforeload "),
            std::vector<std::string>{"beforeload http://a.test/app/page rw=1 cookie=deep=vdeep; root=vroot @io"});
  EXPECT_EQ(header(record("http://a.test/app/page"), "Cookie"), "deep=vdeep; root=vroot");
  // The line with a foreign domain is no cookie at all.
  EXPECT_EQ(Only(events, "save "), (std::vector<std::string>{"save fresh@a.test/app http://a.test/app/page ro=1 @io",
                                                             "save refused@a.test/app http://a.test/app/page ro=1 @io"}));
  client_->use_cookie_filter = false;
  cef_test_driver::DefinePage("http://a.test/app/next", page("next"));
  navigate("http://a.test/app/next");
  EXPECT_EQ(header(record("http://a.test/app/next"), "Cookie"), "deep=vdeep; fresh=1; root=vroot; kept=vkept")
      << "without a filter every matching cookie goes, by path then creation";
}

// CEF: a scheme handler factory registered with the browser's context serves its scheme (for a
// standard scheme only its domain, or every domain when registered without one), asked on TID_IO;
// null removes it; a built-in scheme the factory declines goes to its built-in handling.
TEST_F(ResourceLoading, SchemeHandlerFactoriesOfTheContextServeTheirScheme) {
  class Factory : public CefSchemeHandlerFactory {
   public:
    Factory(EventLog* log, std::string body) : log_(log), body_(std::move(body)) {}
    CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, const CefString& scheme,
                                         CefRefPtr<CefRequest> r) override {
      log_->add("create " + scheme.ToString() + " " + r->GetURL().ToString() + " ro=" + std::to_string(!Writable(r)) +
                " browser=" + std::to_string(b != nullptr) + " frame=" + std::to_string(f != nullptr) + " @" +
                ThreadName());
      if (body_.empty()) return nullptr;
      std::string* copy = new std::string(body_);
      CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForData(&(*copy)[0], copy->size());
      delete copy;
      return new CefStreamResourceHandler("text/html", stream);
    }

   private:
    EventLog* log_;
    std::string body_;
    IMPLEMENT_REFCOUNTING(Factory);
  };
  client_->provide_rrh = false;
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  ASSERT_TRUE(global->RegisterSchemeHandlerFactory("http", "served.test", new Factory(&client_->log, "http body")));
  ASSERT_TRUE(global->RegisterSchemeHandlerFactory("http", "declined.test", new Factory(&client_->log, "")));
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("https", "", new Factory(&client_->log, "any https")));
  cef_test_driver::DefinePage("http://declined.test/", page("from the content source"));
  cef_test_driver::DefinePage("http://plain.test/", page("plain"));

  auto events = navigate("http://served.test/x");
  EXPECT_EQ(Only(events, "create "),
            std::vector<std::string>{"create http http://served.test/x ro=1 browser=1 frame=1 @io"});
  EXPECT_EQ(record("http://served.test/x").body, "http body");
  EXPECT_EQ(record("http://served.test/x").served_by, "scheme");
  navigate("http://declined.test/");
  EXPECT_EQ(record("http://declined.test/").body, "from the content source");
  EXPECT_EQ(record("http://declined.test/").served_by, "content");
  events = navigate("http://plain.test/");
  EXPECT_TRUE(Only(events, "create ").empty()) << "a standard scheme's factory is for its domain";
  navigate("https://any.test/");
  EXPECT_EQ(record("https://any.test/").body, "any https");

  // Removed with a null factory: the content source again.
  ASSERT_TRUE(global->RegisterSchemeHandlerFactory("http", "served.test", nullptr));
  cef_test_driver::DefinePage("http://served.test/x", page("content"));
  events = navigate("http://served.test/x");
  EXPECT_TRUE(Only(events, "create ").empty());
  EXPECT_EQ(record("http://served.test/x").body, "content");
  EXPECT_TRUE(global->ClearSchemeHandlerFactories());
  EXPECT_FALSE(global->RegisterSchemeHandlerFactory("", "x", new Factory(&client_->log, "")));
}

// CEF: a URL of an unknown scheme goes to OnProtocolExecution and then fails with
// ERR_UNKNOWN_URL_SCHEME; a request whose default handling is disabled and that nobody serves is
// cancelled.
TEST_F(ResourceLoading, UnknownSchemesAndDisabledDefaultHandlingFail) {
  client_->allow_protocol = true;
  auto events = navigate("mailto:someone@example.test");
  EXPECT_EQ(Only(events, "protocol "), std::vector<std::string>{"protocol mailto:someone@example.test @io"});
  EXPECT_EQ(LoadEnd(events), "error main -302");
  EXPECT_TRUE(record("mailto:someone@example.test").os_execution_allowed);
  EXPECT_EQ(record("mailto:someone@example.test").served_by, "");

  cef_test_driver::DefinePage("http://a.test/", page("a"));
  client_->disable_default = true;
  events = navigate("http://a.test/");
  EXPECT_EQ(LoadEnd(events), "error main -3");
  EXPECT_EQ(Only(events, "complete "), std::vector<std::string>{"complete http://a.test/ 3 -3 0 ro=1 @io"});
  client_->disable_default = false;
}

// CEF: OnResourceRedirect may change where the redirect goes; a request handed a read-only request
// and response.
TEST_F(ResourceLoading, OnResourceRedirectChoosesTheNewUrl) {
  Page moved;
  moved.redirect_to = "http://planned.test/";
  cef_test_driver::DefinePage("http://moved.test/", moved);
  cef_test_driver::DefinePage("http://planned.test/", page("planned"));
  cef_test_driver::DefinePage("http://chosen.test/", page("chosen"));
  client_->redirect_to = "http://chosen.test/";
  client_->record_browse = true;
  const auto events = navigate("http://moved.test/");
  EXPECT_EQ(Only(events, "redirect "),
            std::vector<std::string>{"redirect http://moved.test/ -> http://planned.test/ 302 ro=1 @io"});
  EXPECT_EQ(Only(events, "browse "),
            (std::vector<std::string>{"browse http://moved.test/", "browse http://chosen.test/ redirect"}));
  EXPECT_EQ(client_->browser->GetMainFrame()->GetURL().ToString(), "http://chosen.test/");
  EXPECT_EQ(record("http://chosen.test/").redirects, std::vector<std::string>{"http://moved.test/"});
  client_->redirect_to.clear();
  client_->record_browse = false;
}

// CEF: OnResourceResponse returning true restarts the request as the handler changed it (from
// OnBeforeResourceLoad on), a changed URL as a redirect.
TEST_F(ResourceLoading, OnResourceResponseTrueRestartsTheRequest) {
  cef_test_driver::DefinePage("http://a.test/", page("a"));
  std::atomic<int> responses{0};
  client_->on_response = [&responses](CefRefPtr<CefRequest> r) {
    if (responses++ > 0) return false;
    r->SetHeaderByName("X-Retry", "1", true);
    return true;
  };
  const auto events = navigate("http://a.test/");
  EXPECT_EQ(Only(events, "beforeload ").size(), 2u);
  EXPECT_EQ(Only(events, "response ").size(), 2u);
  EXPECT_EQ(Only(events, "complete ").size(), 1u) << "one request";
  EXPECT_EQ(header(record("http://a.test/"), "X-Retry"), "1");
  EXPECT_EQ(LoadEnd(events), "end main 200");
  client_->on_response = nullptr;
}

// A request's initiator is the origin of the document that started it; the browser's own have none.
// LoadRequest sends the request's method, headers and body.
TEST_F(ResourceLoading, InitiatorsAndLoadRequest) {
  Page doc = page("doc");
  doc.sub_frames = {{"child", "http://child.test/c"}};
  cef_test_driver::DefinePage("https://doc.test:8443/page", doc);
  cef_test_driver::DefinePage("http://child.test/c", page("c"));
  cef_test_driver::DefinePage("http://next.test/", page("n"));
  auto events = navigate("https://doc.test:8443/page");
  EXPECT_EQ(Only(events, "rrh "),
            (std::vector<std::string>{"rrh https://doc.test:8443/page nav=1 download=0 initiator= ro=1 @io",
                                      "rrh http://child.test/c nav=1 download=0 initiator=https://doc.test:8443 ro=1 @io"}));
  ASSERT_TRUE(cef_test_driver::NavigateFrame(client_->browser->GetIdentifier(), 0, "http://next.test/", true));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(Only(client_->log.take(), "rrh "),
            std::vector<std::string>{"rrh http://next.test/ nav=1 download=0 initiator=https://doc.test:8443 ro=1 @io"});

  CefRefPtr<CefRequest> request = CefRequest::Create();
  CefRefPtr<CefPostData> post = CefPostData::Create();
  CefRefPtr<CefPostDataElement> element = CefPostDataElement::Create();
  element->SetToBytes(4, "form");
  post->AddElement(element);
  CefRequest::HeaderMap headers;
  headers.emplace("X-Form", "yes");
  request->Set("http://next.test/", "POST", post, headers);
  // CEF: the post data is as read-only as its request.
  std::atomic<int> post_writable_in_before_load{-1}, post_writable_in_handler{-1};
  client_->before_load = [&](CefRefPtr<CefRequest> r, CefRefPtr<CefRequestCallback>) {
    if (r->GetPostData()) post_writable_in_before_load = r->GetPostData()->IsReadOnly() ? 0 : 1;
    return RV_CONTINUE;
  };
  client_->resource_handler = [&](CefRefPtr<CefRequest> r) -> CefRefPtr<CefResourceHandler> {
    if (r->GetPostData()) post_writable_in_handler = r->GetPostData()->IsReadOnly() ? 0 : 1;
    return nullptr;
  };
  client_->browser->GetMainFrame()->LoadRequest(request);
  request->SetURL("http://changed.test/");  // after the call: the navigation has its own copy
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  const auto records = cef_test_driver::RequestRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().url, "http://next.test/");
  EXPECT_EQ(records.back().method, "POST");
  EXPECT_EQ(records.back().post_data, "form");
  EXPECT_EQ(header(records.back(), "X-Form"), "yes");
  EXPECT_EQ(post_writable_in_before_load, 1);
  EXPECT_EQ(post_writable_in_handler, 0);
  client_->before_load = nullptr;
  client_->resource_handler = nullptr;
}

// CEF: an https page whose certificate has an error asks OnCertificateError (TID_UI) with the SSL
// state; allowed, it loads; denied or declined, the navigation fails with the certificate's error.
TEST_F(ResourceLoading, ACertificateErrorAsksTheRequestHandler) {
  Page secure = page("secure");
  secure.has_certificate = true;
  secure.certificate.subject.common_name = "secure.test";
  secure.certificate.cert_status = CERT_STATUS_DATE_INVALID;
  cef_test_driver::DefinePage("https://secure.test/", secure);
  Page good = secure;
  good.certificate.cert_status = 0;
  cef_test_driver::DefinePage("https://good.test/", good);
  for (int answer : {1, 0, -1}) {
    SCOPED_TRACE(answer);
    client_->certificate_answer = answer;
    const auto events = navigate("https://secure.test/");
    EXPECT_EQ(Only(events, "certificate "),
              std::vector<std::string>{"certificate -201 https://secure.test/ 2 secure.test @ui"});
    EXPECT_EQ(LoadEnd(events), answer == 1 ? "end main 200" : "error main -201");
  }
  EXPECT_TRUE(Only(navigate("https://good.test/"), "certificate ").empty());
  client_->certificate_answer = -1;
}


// A response filter as a test sets it up; each Filter call is recorded with its thread.
class TestFilter : public CefResponseFilter {
 public:
  enum class Mode { kUpper, kHoldBack, kError, kOverRead, kOverWrite, kNeverDone, kWritesNothing };
  TestFilter(EventLog* log, Mode mode, bool init = true) : log_(log), mode_(mode), init_(init) {}
  bool InitFilter() override {
    log_->add(std::string("initfilter @") + ThreadName());
    return init_;
  }
  FilterStatus Filter(void* in, size_t in_size, size_t& in_read, void* out, size_t out_size, size_t& written) override {
    log_->add("filter in=" + (in ? std::to_string(in_size) : std::string("null")) + " out=" + std::to_string(out_size) +
              " @" + ThreadName());
    const char* data = static_cast<const char*>(in);
    char* to = static_cast<char*>(out);
    switch (mode_) {
      case Mode::kUpper: {
        const size_t n = std::min(in_size, out_size);
        for (size_t i = 0; i < n; ++i) to[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(data[i])));
        in_read = n;
        written = n;
        return in ? RESPONSE_FILTER_NEED_MORE_DATA : RESPONSE_FILTER_DONE;
      }
      case Mode::kHoldBack: {
        held_.append(data ? data : "", in_size);
        in_read = in_size;
        if (in) return RESPONSE_FILTER_NEED_MORE_DATA;
        written = std::min(out_size, held_.size());
        std::memcpy(to, held_.data(), written);
        held_.erase(0, written);
        return held_.empty() ? RESPONSE_FILTER_DONE : RESPONSE_FILTER_NEED_MORE_DATA;
      }
      case Mode::kError:
        return RESPONSE_FILTER_ERROR;
      case Mode::kOverRead:  // writes its input, and reports reading more than it had
        written = std::min(in_size, out_size);
        if (written) std::memcpy(to, data, written);
        in_read = in_size + 1;
        return RESPONSE_FILTER_DONE;
      case Mode::kOverWrite:
        in_read = in_size;
        written = out_size + 1;
        return RESPONSE_FILTER_NEED_MORE_DATA;
      case Mode::kNeverDone:
        in_read = in_size;
        return RESPONSE_FILTER_NEED_MORE_DATA;
      case Mode::kWritesNothing:
        in_read = in_size / 2;
        return RESPONSE_FILTER_NEED_MORE_DATA;
    }
    return RESPONSE_FILTER_ERROR;
  }

 private:
  EventLog* log_;
  const Mode mode_;
  const bool init_;
  std::string held_;
  IMPLEMENT_REFCOUNTING(TestFilter);
};

// CEF: InitFilter once; Filter on TID_IO with the body in pieces, called until each piece is read
// and, while the output buffer comes back full with more pending, again with no input; once the body
// has ended, with no input while the filter answers NEED_MORE_DATA.
TEST_F(ResourceLoading, AResponseFilterGetsTheBodyInPiecesAndWritesWhatTheDocumentReceives) {
  const std::string body(5000, 'x');
  cef_test_driver::DefinePage("http://a.test/", page(body));
  client_->filter = [this]() -> CefRefPtr<CefResponseFilter> {
    return new TestFilter(&client_->log, TestFilter::Mode::kUpper);
  };
  auto events = navigate("http://a.test/");
  EXPECT_EQ(LoadEnd(events), "end main 200");
  EXPECT_EQ(Only(events, "initfilter "), std::vector<std::string>{"initfilter @io"});
  const std::vector<std::string> kUpperCalls = {
      // the first piece: its input 1024 at a time, then once without input (the buffer came back full)
      "filter in=4096 out=1024 @io", "filter in=3072 out=1024 @io", "filter in=2048 out=1024 @io",
      "filter in=1024 out=1024 @io", "filter in=null out=1024 @io",
      // the second piece, then the end
      "filter in=904 out=1024 @io", "filter in=null out=1024 @io"};
  EXPECT_EQ(Only(events, "filter in="), kUpperCalls);
  EXPECT_EQ(record("http://a.test/").body, std::string(5000, 'X'));
  EXPECT_EQ(record("http://a.test/").received, 5000) << "the bytes read, before the filter";
  EXPECT_EQ(Only(events, "complete "), std::vector<std::string>{"complete http://a.test/ 1 0 5000 ro=1 @io"});

  // A filter that keeps everything back writes it at the end, a full buffer at a time.
  client_->filter = [this]() -> CefRefPtr<CefResponseFilter> {
    return new TestFilter(&client_->log, TestFilter::Mode::kHoldBack);
  };
  cef_test_driver::DefinePage("http://b.test/", page(std::string(3000, 'y')));
  events = navigate("http://b.test/");
  EXPECT_EQ(Only(events, "filter in="),
            (std::vector<std::string>{"filter in=3000 out=1024 @io", "filter in=null out=1024 @io",
                                      "filter in=null out=1024 @io", "filter in=null out=1024 @io"}));
  EXPECT_EQ(record("http://b.test/").body, std::string(3000, 'y'));

  // A handler's body goes through the filter too.
  CefRefPtr<ScriptedHandler> handler = new ScriptedHandler(&client_->log);
  handler->body = "from handler";
  client_->resource_handler = [handler](CefRefPtr<CefRequest>) -> CefRefPtr<CefResourceHandler> { return handler.get(); };
  client_->filter = [this]() -> CefRefPtr<CefResponseFilter> {
    return new TestFilter(&client_->log, TestFilter::Mode::kUpper);
  };
  navigate("http://h.test/");
  EXPECT_EQ(record("http://h.test/").body, "FROM HANDLER");
  client_->resource_handler = nullptr;
  client_->filter = nullptr;
}

struct FilterCase {
  const char* name;
  TestFilter::Mode mode;
  bool init;
  std::string end;
  std::string body;
};

void PrintTo(const FilterCase& c, std::ostream* os) { *os << c.name; }

class ResponseFilterOutcome : public NetTest, public ::testing::WithParamInterface<FilterCase> {};

// CEF: InitFilter false leaves the filter out; ERROR fails the load; counts beyond the buffers, no
// output without reading all the input, and a filter still not done after the end fail it too.
TEST_P(ResponseFilterOutcome, TheFilterDecidesTheLoad) {
  const FilterCase& c = GetParam();
  cef_test_driver::DefinePage("http://a.test/", page("body"));
  const TestFilter::Mode mode = c.mode;
  const bool init = c.init;
  client_->filter = [this, mode, init]() -> CefRefPtr<CefResponseFilter> {
    return new TestFilter(&client_->log, mode, init);
  };
  const auto events = navigate("http://a.test/");
  EXPECT_EQ(LoadEnd(events), c.end);
  if (!c.init) {
    EXPECT_TRUE(Only(events, "filter in=").empty()) << "a filter not installed is never called";
  }
  EXPECT_EQ(record("http://a.test/").body, c.body);
  if (c.end != "end main 200") {
    EXPECT_EQ(Only(events, "complete "), std::vector<std::string>{"complete http://a.test/ 4 -330 4 ro=1 @io"});
  }
  client_->filter = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResponseFilterOutcome,
    ::testing::Values(FilterCase{"NotInstalled", TestFilter::Mode::kError, false, "end main 200", "body"},
                      FilterCase{"Error", TestFilter::Mode::kError, true, "error main -330", ""},
                      FilterCase{"ReadBeyondTheInput", TestFilter::Mode::kOverRead, true, "error main -330", ""},
                      FilterCase{"WrittenBeyondTheOutput", TestFilter::Mode::kOverWrite, true, "error main -330", ""},
                      FilterCase{"NeverDone", TestFilter::Mode::kNeverDone, true, "error main -330", ""},
                      FilterCase{"WritesNothingReadsPart", TestFilter::Mode::kWritesNothing, true, "error main -330", ""}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });


class StaticFactory : public CefSchemeHandlerFactory {
 public:
  explicit StaticFactory(std::string body) : body_(std::move(body)) {}
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&,
                                       CefRefPtr<CefRequest>) override {
    return new CefStreamResourceHandler("text/plain", CefStreamReader::CreateForData(&body_[0], body_.size()));
  }

 private:
  std::string body_;
  IMPLEMENT_REFCOUNTING(StaticFactory);
};

// A browser with a request context of its own storage.
class OwnContextLoading : public NetTest {
 protected:
  void TearDown() override {
    NetTest::TearDown();
    own_ = nullptr;
  }
  CefRefPtr<CefRequestContext> context() override {
    own_ = CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr);
    return own_;
  }
  CefRefPtr<CefRequestContext> own_;
};

// CEF: scheme handler factories and cookies belong to a context's storage: what the global context
// has does not reach a browser of another storage, and contexts that share storage share both.
TEST_F(OwnContextLoading, FactoriesAndCookiesAreTheContextStoragesOwn) {
  client_->provide_rrh = false;
  ASSERT_TRUE(CefRegisterSchemeHandlerFactory("app", "", new StaticFactory("global")));
  CefCookie c;
  CefString(&c.name) = "g";
  CefString(&c.value) = "1";
  ASSERT_TRUE(CefCookieManager::GetGlobalManager(nullptr)->SetCookie("http://a.test/", c, nullptr));
  cef_test_driver::DefinePage("http://a.test/", page("a"));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  navigate("app://x/");
  EXPECT_EQ(record("app://x/").error_code, ERR_UNKNOWN_URL_SCHEME) << "the global context's factory served it";
  navigate("http://a.test/");
  EXPECT_EQ(header(record("http://a.test/"), "Cookie"), "") << "the global context's cookie went";

  // Registered with a context sharing the browser's storage: the browser's too.
  CefRefPtr<CefRequestContext> sharing = CefRequestContext::CreateContext(own_, nullptr);
  // The domain counts for standard schemes alone: app: is none.
  ASSERT_TRUE(sharing->RegisterSchemeHandlerFactory("app", "somewhere", new StaticFactory("own")));
  navigate("app://x/");
  EXPECT_EQ(record("app://x/").body, "own");
  EXPECT_TRUE(CefClearSchemeHandlerFactories());
  EXPECT_TRUE(sharing->ClearSchemeHandlerFactories());
  sharing = nullptr;
}


// The host driver gives end-to-end tests the same records in plain types.
TEST_F(ResourceLoading, TheHostDriverHandsOutTheSameRecords) {
  Page p = page("body");
  p.sub_resources = {{"http://a.test/x.css", RT_STYLESHEET}};
  cef_test_host_driver::DefinePage("http://a.test/", p);
  navigate("http://a.test/");
  const auto host = cef_test_host_driver::RequestRecords();
  const auto in_process = cef_test_driver::RequestRecords();
  ASSERT_EQ(host.size(), 2u);
  ASSERT_EQ(in_process.size(), 2u);
  EXPECT_EQ(host[0].url, "http://a.test/");
  EXPECT_EQ(host[0].body, "body");
  EXPECT_EQ(host[1].url, "http://a.test/x.css");
  EXPECT_EQ(host[1].resource_type, RT_STYLESHEET);
  EXPECT_EQ(host[1].error_code, ERR_NAME_NOT_RESOLVED);
  EXPECT_EQ(host[1].identifier, in_process[1].identifier);
  EXPECT_TRUE(cef_test_host_driver::DroppedCallbacks().empty());
}


// A handler of CEF's older interface: ProcessRequest and ReadResponse, nothing of Open, Skip or Read.
class LegacyHandler : public CefResourceHandler {
 public:
  bool ProcessRequest(CefRefPtr<CefRequest>, CefRefPtr<CefCallback> callback) override {
    callback->Continue();
    return true;
  }
  void GetResponseHeaders(CefRefPtr<CefResponse> response, int64& length, CefString&) override {
    response->SetStatus(200);
    response->SetMimeType("text/html");
    length = -1;
  }
  bool ReadResponse(void* out, int size, int& read, CefRefPtr<CefCallback>) override {
    if (done_ || size < 6) return false;
    std::memcpy(out, "legacy", 6);
    read = 6;
    done_ = true;
    return true;
  }
  void Cancel() override {}

 private:
  bool done_ = false;
  IMPLEMENT_REFCOUNTING(LegacyHandler);
};

class SourceVisitor : public CefStringVisitor {
 public:
  explicit SourceVisitor(std::string* out) : out_(out) {}
  void Visit(const CefString& text) override { *out_ = text.ToString(); }

 private:
  std::string* out_;
  IMPLEMENT_REFCOUNTING(SourceVisitor);
};

// CEF's defaults of Open and Read hand a handler of the older interface to ProcessRequest and
// ReadResponse; the document is the body it gave.
TEST_F(ResourceLoading, AHandlerOfTheOlderInterfaceServesThroughItsDefaults) {
  client_->resource_handler = [](CefRefPtr<CefRequest>) -> CefRefPtr<CefResourceHandler> { return new LegacyHandler(); };
  const auto events = navigate("http://legacy.test/");
  EXPECT_EQ(LoadEnd(events), "end main 200");
  EXPECT_EQ(record("http://legacy.test/").body, "legacy");
  std::string source;
  client_->browser->GetMainFrame()->GetSource(new SourceVisitor(&source));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(source, "legacy") << "the document is what the body brought";
  client_->resource_handler = nullptr;
}

}  // namespace
