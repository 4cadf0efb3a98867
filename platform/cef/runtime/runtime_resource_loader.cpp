// CEF's resource path (see runtime_resource_loader.h). A load moves from thread to thread, one step
// at a time: each step runs on its thread and posts the next, so its state is never touched by two
// threads at once. What may come from anywhere (a callback's answer, abandoning) goes through the
// load's lock: a step that hands a callback out begins a wait, and either ends it (the client
// answered at once) or parks the load until the callback answers, is dropped, or the load is
// abandoned. A callback answering early (inside the call) is kept until the step parks.
#include "runtime/runtime_resource_loader.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "include/cef_request_handler.h"
#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_request_context.h"
#include "runtime/runtime_requests.h"
#include "runtime/runtime_ssl.h"

namespace fpcef {
namespace {

constexpr int kReadBufferSize = 4096;       // what each Read is offered
constexpr size_t kFilterOutputSize = 1024;  // a response filter's output buffer, smaller than a chunk
constexpr int kMaxRedirects = 20;
constexpr int kMaxRestarts = 20;
constexpr size_t kMaxBodyBytes = size_t(64) << 20;  // what a document may receive
constexpr int64 kMainFrameKey = -1;                 // the main frame in the registry, whichever object it is

// ---------------------------------------------------------------------------------------------
// The resource sequence.

struct Sequence {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::function<void()>> tasks;
  bool busy = false;
  bool stopping = false;
  uint64 posted = 0;
  std::thread thread;

  void run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stopping || !tasks.empty(); });
      if (stopping) return;
      std::function<void()> task = std::move(tasks.front());
      tasks.pop_front();
      busy = true;
      lock.unlock();
      task();
      task = nullptr;  // what it held goes here, unlocked
      lock.lock();
      busy = false;
      if (tasks.empty()) idle.notify_all();
    }
  }
};

Sequence& sequence() {
  static Sequence* s = new Sequence();  // its thread is joined at CefShutdown
  return *s;
}

// ---------------------------------------------------------------------------------------------
// Records for the test driver.

struct Records {
  std::mutex mutex;
  std::vector<cef_test_driver::RequestRecord> requests;
  cef_test_driver::ObjectCounts dropped;
};

Records& records() {
  static Records* r = new Records();
  return *r;
}

template <class F>
void updateRecord(uint64 identifier, F f) {
  Records& r = records();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.requests.rbegin(); it != r.requests.rend(); ++it) {
    if (it->identifier == identifier) {
      f(*it);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Small helpers.

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string schemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return std::string();
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::string();
  }
  return lower(url.substr(0, colon));
}

// A Location relative to the URL it came from.
std::string resolveUrl(const std::string& base, const std::string& location) {
  if (!schemeOf(location).empty()) return location;
  const size_t colon = base.find("://");
  if (colon == std::string::npos) return location;
  if (location.compare(0, 2, "//") == 0) return base.substr(0, colon + 1) + location;
  const size_t pathStart = base.find('/', colon + 3);
  const std::string root = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  if (!location.empty() && location[0] == '/') return root + location;
  std::string dir = pathStart == std::string::npos ? "/" : base.substr(pathStart, base.find_first_of("?#", pathStart) - pathStart);
  dir = dir.substr(0, dir.rfind('/') + 1);
  return root + dir + location;
}

bool sameName(const CefString& a, const char* b) { return lower(a.ToString()) == lower(b); }

std::string errorText(int code) {
  switch (code) {
    case ERR_FAILED: return "net::ERR_FAILED";
    case ERR_ABORTED: return "net::ERR_ABORTED";
    case ERR_FILE_NOT_FOUND: return "net::ERR_FILE_NOT_FOUND";
    case ERR_INSUFFICIENT_RESOURCES: return "net::ERR_INSUFFICIENT_RESOURCES";
    case ERR_NAME_NOT_RESOLVED: return "net::ERR_NAME_NOT_RESOLVED";
    case ERR_CERT_COMMON_NAME_INVALID: return "net::ERR_CERT_COMMON_NAME_INVALID";
    case ERR_CERT_DATE_INVALID: return "net::ERR_CERT_DATE_INVALID";
    case ERR_CERT_AUTHORITY_INVALID: return "net::ERR_CERT_AUTHORITY_INVALID";
    case ERR_UNKNOWN_URL_SCHEME: return "net::ERR_UNKNOWN_URL_SCHEME";
    case ERR_TOO_MANY_REDIRECTS: return "net::ERR_TOO_MANY_REDIRECTS";
    case ERR_REQUEST_RANGE_NOT_SATISFIABLE: return "net::ERR_REQUEST_RANGE_NOT_SATISFIABLE";
    case ERR_CONTENT_DECODING_FAILED: return "net::ERR_CONTENT_DECODING_FAILED";
    default: return "net::ERR_FAILED";
  }
}

// What a server's status line says with a status when the page gives no text of its own.
std::string statusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return std::string();
  }
}

cef_test_driver::HeaderList headerList(const CefRequest::HeaderMap& map) {
  cef_test_driver::HeaderList out;
  for (auto& entry : map) out.emplace_back(entry.first.ToString(), entry.second.ToString());
  return out;
}

std::string postBytes(CefRefPtr<CefPostData> post) {
  std::string out;
  if (!post) return out;
  CefPostData::ElementVector elements;
  post->GetElements(elements);
  for (auto& e : elements) {
    if (e->GetType() != PDE_TYPE_BYTES) continue;
    std::string bytes(e->GetBytesCount(), '\0');
    bytes.resize(e->GetBytes(bytes.size(), &bytes[0]));
    out += bytes;
  }
  return out;
}

// A data: URL as the content source serves it: its media type and its (base64 or percent) data.
bool decodeDataUrl(const std::string& url, cef_test_driver::Page* page) {
  const size_t comma = url.find(',');
  if (comma == std::string::npos || url.compare(0, 5, "data:") != 0) return false;
  std::string meta = url.substr(5, comma - 5);
  const bool base64 = meta.size() >= 7 && lower(meta.substr(meta.size() - 7)) == ";base64";
  if (base64) meta.resize(meta.size() - 7);
  page->mime_type = meta.empty() ? "text/plain" : meta.substr(0, meta.find(';'));
  const std::string data = url.substr(comma + 1);
  std::string body;
  if (base64) {
    int bits = 0, value = 0;
    for (char c : data) {
      const char* const kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      const char* at = std::strchr(kDigits, c);
      if (c == '=' || c == '\0' || !at) continue;
      value = (value << 6) | static_cast<int>(at - kDigits);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        body += static_cast<char>((value >> bits) & 0xFF);
      }
    }
  } else {
    for (size_t i = 0; i < data.size(); ++i) {
      if (data[i] == '%' && i + 2 < data.size() && std::isxdigit(static_cast<unsigned char>(data[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(data[i + 2]))) {
        body += static_cast<char>(std::stoi(data.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        body += data[i];
      }
    }
  }
  page->body = body;
  page->status = 200;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One request through the path.

class ResourceLoad : public std::enable_shared_from_this<ResourceLoad> {
 public:
  ResourceLoad(LoadSpec spec, LoadEvents events)
      : spec_(std::move(spec)), events_(std::move(events)), browser_id_(spec_.browser->GetIdentifier()),
        frame_key_(spec_.main_frame ? kMainFrameKey : spec_.frame->GetIdentifier()),
        identifier_(spec_.request->GetIdentifier()), context_(spec_.browser->GetRequestContext()) {}

  int browserId() const { return browser_id_; }
  int64 frameKey() const { return frame_key_; }
  bool navigation() const { return spec_.navigation; }

  void start() {
    cef_test_driver::RequestRecord record;
    record.identifier = identifier_;
    record.browser_id = browser_id_;
    if (CefRefPtr<Frame> f = frame()) record.frame_id = f->GetIdentifier();
    record.navigation = spec_.navigation;
    record.resource_type = spec_.request->GetResourceType();
    record.initiator = spec_.initiator;
    record.url = spec_.request->GetURL().ToString();
    record.method = spec_.request->GetMethod().ToString();
    {
      Records& r = records();
      std::lock_guard<std::mutex> lock(r.mutex);
      r.requests.push_back(record);
    }
    io(&ResourceLoad::begin);
  }

  // From anywhere: what is left is cancelled.
  void abandon() {
    bool cleanup = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (finished_ || abandoned_) return;
      abandoned_ = true;
      if (parked_) {
        parked_ = false;
        ++wait_id_;
        cleanup = true;
      }
    }
    if (cleanup) fail(ERR_ABORTED, false);
  }

  // A callback's answer to wait id: run (which posts the next step) now when the load is parked,
  // else keep it for park. Later answers, and answers to another wait, are ignored.
  bool answer(uint64 id, std::function<void()> run) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (id != wait_id_ || finished_ || has_answer_) return false;
      if (!parked_) {
        has_answer_ = true;
        answer_ = std::move(run);
        return true;
      }
      parked_ = false;
      ++wait_id_;
    }
    run();
    return true;
  }

  // The steps the callbacks continue with.
  void post(CefThreadId thread, void (ResourceLoad::*step)()) {
    if (thread == TID_IO) io(step);
    else rs(step);
  }
  void onBeforeLoadAnswer(bool allow) {
    auto self = shared_from_this();
    PostFunction(TID_IO, [self, allow] {
      SetRequestReadOnly(self->spec_.request, true);
      if (!allow) return self->fail(ERR_ABORTED, true);
      self->afterBeforeLoad();
    });
  }
  void onCertificateAnswer(bool allow, int error) {
    auto self = shared_from_this();
    PostFunction(TID_IO, [self, allow, error] {
      if (!allow) return self->fail(error, true);
      self->continuePage();
    });
  }
  void onOpenAnswer(bool go) {
    if (go) return io(&ResourceLoad::headersFromHandler);
    auto self = shared_from_this();
    rs([self] { self->fail(ERR_ABORTED, true); });
  }
  void onReadAnswer(std::shared_ptr<std::vector<char>> buffer, int size, int n) {
    auto self = shared_from_this();
    PostToResourceSequence([self, buffer, size, n] { self->gotData(buffer, size, n); });
  }
  void onReadResponseAnswer(bool go) {
    if (go) return rs(&ResourceLoad::readResponse);
    auto self = shared_from_this();
    rs([self] { self->fail(ERR_ABORTED, true); });
  }
  void onSkipAnswer(int64 skipped) {
    auto self = shared_from_this();
    PostToResourceSequence([self, skipped] { self->skippedBy(skipped); });
  }

  // An unanswered callback was dropped: counted, and the request fails as CEF fails it.
  void dropped(uint64 id, const std::string& kind, int error) {
    auto self = shared_from_this();
    answer(id, [self, kind, error] {
      CountDroppedCallback(kind);  // before what it sets off, which may be the last a test waits for
      self->io([self, error] { self->fail(error, true); });
    });
  }

 private:
  template <class F>
  void io(F step) {
    auto self = shared_from_this();
    PostFunction(TID_IO, [self, step] { call(self, step); });
  }
  template <class F>
  void rs(F step) {
    auto self = shared_from_this();
    if (!PostToResourceSequence([self, step] { call(self, step); })) {
      // The sequence has stopped (shutdown): what is left ends on TID_IO.
      PostFunction(TID_IO, [self] { self->fail(ERR_ABORTED, true); });
    }
  }
  static void call(const std::shared_ptr<ResourceLoad>& self, void (ResourceLoad::*step)()) { ((*self).*step)(); }
  static void call(const std::shared_ptr<ResourceLoad>&, const std::function<void()>& f) { f(); }

  CefRefPtr<Frame> frame() {
    if (!spec_.browser) return last_frame_;
    CefRefPtr<Frame> f = spec_.main_frame ? spec_.browser->mainFrame() : spec_.frame;
    if (f) last_frame_ = f;
    return f ? f : last_frame_;
  }
  bool alive() {
    if (!spec_.browser) return false;
    CefRefPtr<Frame> f = spec_.main_frame ? spec_.browser->mainFrame() : spec_.frame;
    return f && f->IsValid() && spec_.browser->IsValid();
  }
  // Fresh proxies for each call, as CEF hands them out; the last frame even when it is gone.
  CefRefPtr<CefBrowser> browserOut() { return BrowserOut(spec_.browser.get()); }
  CefRefPtr<CefFrame> frameOut() {
    CefRefPtr<Frame> f = frame();
    return f ? FrameOut(f.get()) : nullptr;
  }

  // At each step: a load that was abandoned, or whose frame or browser has gone, ends here.
  bool stopped() {
    const bool live = alive();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (finished_) return true;
      if (!abandoned_ && live) return false;
    }
    fail(ERR_ABORTED, false);
    return true;
  }

  uint64 beginWait() {
    std::lock_guard<std::mutex> lock(mutex_);
    has_answer_ = false;
    answer_ = nullptr;
    return ++wait_id_;
  }
  void endWait() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++wait_id_;
    has_answer_ = false;
    answer_ = nullptr;
  }
  // The call answers later: parked until its callback answers, unless it did already or the load
  // was abandoned meanwhile.
  void park(uint64 id) {
    std::function<void()> run;
    bool cleanup = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (id != wait_id_) return;
      if (has_answer_) {
        run.swap(answer_);
        has_answer_ = false;
        ++wait_id_;
      } else if (abandoned_ && !finished_) {
        ++wait_id_;
        cleanup = true;
      } else {
        parked_ = true;
        return;
      }
    }
    if (run) run();
    if (cleanup) fail(ERR_ABORTED, false);
  }

  // TID_IO: a leg begins.
  void begin() {
    if (stopped()) return;
    SetRequestReadOnly(spec_.request, true);
    if (!handlers_asked_) {
      handlers_asked_ = true;
      bool disable_default = false;
      if (CefRefPtr<CefRequestHandler> h = spec_.browser->handler(&CefClient::GetRequestHandler))
        rrh_ = h->GetResourceRequestHandler(browserOut(), frameOut(), spec_.request, spec_.navigation, false,
                                            spec_.initiator, disable_default);
      if (!rrh_) {
        if (CefRefPtr<CefRequestContextHandler> ch = context_ ? context_->GetHandler() : nullptr)
          rrh_ = ch->GetResourceRequestHandler(browserOut(), frameOut(), spec_.request, spec_.navigation, false,
                                               spec_.initiator, disable_default);
      }
      disable_default_ = disable_default;
      if (rrh_) cookie_filter_ = rrh_->GetCookieAccessFilter(browserOut(), frameOut(), spec_.request);
      if (stopped()) return;
    }
    attachCookies();
    beforeResourceLoad();
  }

  void setRequestHeader(const char* name, const std::string& value) {
    CefRequest::HeaderMap map;
    spec_.request->GetHeaderMap(map);
    for (auto it = map.begin(); it != map.end();) it = sameName(it->first, name) ? map.erase(it) : std::next(it);
    if (!value.empty()) map.emplace(name, value);
    SetRequestReadOnly(spec_.request, false);
    spec_.request->SetHeaderMap(map);
    SetRequestReadOnly(spec_.request, true);
  }

  // The stored cookies the URL matches, as far as the filter lets them go.
  void attachCookies() {
    if (!spec_.cookies) return;
    const std::string url = spec_.request->GetURL().ToString();
    std::vector<CefCookie> allowed;
    for (const CefCookie& c : CookiesForRequest(CookieStoreOf(context_), url)) {
      if (!cookie_filter_ || cookie_filter_->CanSendCookie(browserOut(), frameOut(), spec_.request, c))
        allowed.push_back(c);
    }
    const std::string line = CookieHeader(allowed);
    // The runtime's own header of the leg before goes; one the client set stays.
    if (!cookie_header_.empty() && spec_.request->GetHeaderByName("Cookie").ToString() == cookie_header_)
      setRequestHeader("Cookie", std::string());
    if (!line.empty()) setRequestHeader("Cookie", line);
    cookie_header_ = line;
  }

  void beforeResourceLoad() {
    url_before_ = spec_.request->GetURL().ToString();
    if (!rrh_) return afterBeforeLoad();
    SetRequestReadOnly(spec_.request, false);
    const uint64 id = beginWait();
    CefRefPtr<CefRequestCallback> callback = newBeforeLoadCallback(id);
    const cef_return_value_t rv = rrh_->OnBeforeResourceLoad(browserOut(), frameOut(), spec_.request, callback);
    callback = nullptr;  // before the load goes on: the client keeps its own to answer later
    if (rv == RV_CONTINUE_ASYNC) return park(id);  // writable until the callback answers
    endWait();
    SetRequestReadOnly(spec_.request, true);
    if (rv != RV_CONTINUE) return fail(ERR_ABORTED, true);
    afterBeforeLoad();
  }

  // TID_IO: OnBeforeResourceLoad let the request go on.
  void afterBeforeLoad() {
    if (stopped()) return;
    const std::string url = spec_.request->GetURL().ToString();
    if (url != url_before_) {
      // A changed URL is an internal redirect, which OnResourceRedirect sees from the old URL.
      SetRequestReadOnly(spec_.request, false);
      spec_.request->SetURL(url_before_);
      SetRequestReadOnly(spec_.request, true);
      response_ = CreateResponse();
      response_->SetStatus(307);
      response_->SetStatusText("Internal Redirect");
      response_->SetHeaderByName("Location", url, true);
      response_->SetHeaderByName("Non-Authoritative-Reason", "Internal Redirect", true);
      response_->SetURL(url_before_);
      return redirectTo(url, 307);
    }
    chooseServer();
  }

  // TID_IO: who serves the request.
  void chooseServer() {
    const std::string url = spec_.request->GetURL().ToString();
    CefRequest::HeaderMap headers;
    spec_.request->GetHeaderMap(headers);
    const std::string method = spec_.request->GetMethod().ToString();
    const std::string post = postBytes(spec_.request->GetPostData());
    updateRecord(identifier_, [&](cef_test_driver::RequestRecord& r) {
      r.url = url;
      r.method = method;
      r.headers = headerList(headers);
      r.post_data = post;
    });
    const std::string scheme = schemeOf(url);
    CefRefPtr<CefResourceHandler> h;
    std::string served_by;
    if (rrh_) h = rrh_->GetResourceHandler(browserOut(), frameOut(), spec_.request);
    if (h) {
      served_by = "handler";
    } else if (CefRefPtr<CefSchemeHandlerFactory> factory = SchemeHandlerFactoryFor(context_, scheme, HostOf(url))) {
      h = factory->Create(browserOut(), frameOut(), scheme, spec_.request);
      if (h) served_by = "scheme";
    }
    if (stopped()) return;
    if (h) {
      handler_ = h;
      handler_active_ = true;
      updateRecord(identifier_, [&](cef_test_driver::RequestRecord& r) { r.served_by = served_by; });
      return rs(&ResourceLoad::open);
    }
    if (disable_default_) return fail(ERR_ABORTED, true);
    if (IsBuiltInScheme(scheme)) return servePage();
    if (spec_.navigation && !IsCustomScheme(scheme) && rrh_) {
      bool allow = false;
      rrh_->OnProtocolExecution(browserOut(), frameOut(), spec_.request, allow);
      updateRecord(identifier_, [allow](cef_test_driver::RequestRecord& r) { r.os_execution_allowed = allow; });
    }
    fail(ERR_UNKNOWN_URL_SCHEME, true);
  }

  // TID_IO: the content source.
  void servePage() {
    const std::string url = spec_.request->GetURL().ToString();
    bool found = false;
    {
      World& w = BrowserWorld();
      std::lock_guard<std::mutex> lock(w.mutex);
      auto it = w.pages.find(url);
      if (it != w.pages.end()) {
        page_ = it->second;
        found = true;
      }
    }
    if (!found && url == "about:blank") {
      page_ = cef_test_driver::Page();
      page_.status = 0;
      page_.title = "about:blank";
      found = true;
    }
    if (!found) found = decodeDataUrl(url, &page_);
    updateRecord(identifier_, [](cef_test_driver::RequestRecord& r) { r.served_by = "content"; });
    if (!found) return fail(schemeOf(url) == "file" ? ERR_FILE_NOT_FOUND : ERR_NAME_NOT_RESOLVED, true);
    if (page_.error_code != 0) {
      error_text_ = page_.error_text;
      return fail(page_.error_code, true);
    }
    const int cert_error = page_.has_certificate && schemeOf(url) == "https"
                               ? CertificateError(page_.certificate.cert_status)
                               : ERR_NONE;
    if (cert_error == ERR_NONE) return continuePage();
    if (!spec_.navigation) return fail(cert_error, true);
    askCertificate(url, cert_error);
  }

  // TID_UI: the request handler decides about the certificate error, at once or through its callback.
  void askCertificate(const std::string& url, int error);

  void continuePage() {
    if (stopped()) return;
    const std::string url = spec_.request->GetURL().ToString();
    response_ = CreateResponse();
    response_->SetURL(url);
    response_->SetStatus(page_.status);
    response_->SetStatusText(!page_.status_text.empty() ? page_.status_text : statusText(page_.status));
    response_->SetMimeType(page_.mime_type);
    CefResponse::HeaderMap headers;
    for (auto& h : page_.headers) headers.emplace(h.first, h.second);
    for (auto& c : page_.set_cookies) headers.emplace("Set-Cookie", c);
    if (!page_.redirect_to.empty()) headers.emplace("Location", page_.redirect_to);
    response_->SetHeaderMap(headers);
    if (!page_.redirect_to.empty()) {
      if (page_.status < 300 || page_.status > 399) {
        response_->SetStatus(302);
        response_->SetStatusText(statusText(302));
      }
      return redirectTo(resolveUrl(url, page_.redirect_to), response_->GetStatus());
    }
    headersReceived();
  }

  // The resource sequence: Open, or the older ProcessRequest.
  void open() {
    if (stopped()) return;
    SetRequestReadOnly(spec_.request, true);
    const uint64 id = beginWait();
    CefRefPtr<CefCallback> callback = newOpenCallback(id, "open callback");
    bool handle = false;
    const bool ok = handler_->Open(spec_.request, handle, callback);
    callback = nullptr;
    if (ok && !handle) return park(id);
    endWait();
    if (handle) {
      if (!ok) return fail(ERR_ABORTED, true);  // the handler cancelled
      return io(&ResourceLoad::headersFromHandler);
    }
    const uint64 legacy = beginWait();
    CefRefPtr<CefCallback> process = newOpenCallback(legacy, "process request callback");
    const bool takes = handler_->ProcessRequest(spec_.request, process);
    process = nullptr;
    if (takes) return park(legacy);
    endWait();
    fail(ERR_ABORTED, true);
  }

  // TID_IO: the handler's response.
  void headersFromHandler() {
    if (stopped()) return;
    const std::string url = spec_.request->GetURL().ToString();
    response_ = CreateResponse();
    response_->SetURL(url);
    int64 length = -1;
    CefString redirect;
    handler_->GetResponseHeaders(response_, length, redirect);
    if (stopped()) return;
    if (response_->GetError() != ERR_NONE) return fail(response_->GetError(), true);
    std::string location = redirect.ToString();
    const int status = response_->GetStatus();
    if (location.empty() && status >= 300 && status <= 399) location = response_->GetHeaderByName("Location").ToString();
    if (!location.empty()) {
      if (status < 300 || status > 399) response_->SetStatus(302);
      return redirectTo(resolveUrl(url, location), response_->GetStatus());
    }
    length_ = length;
    page_ = cef_test_driver::Page();
    page_.status = status;
    page_.status_text = response_->GetStatusText().ToString();
    page_.mime_type = response_->GetMimeType().ToString();
    headersReceived();
  }

  // The Set-Cookie headers of a response, as far as the filter lets them be stored.
  void saveCookies(CefRefPtr<CefResponse> response) {
    if (!spec_.cookies || !response) return;
    SetResponseReadOnly(response, true);
    CefResponse::HeaderMap headers;
    response->GetHeaderMap(headers);
    const std::string url = spec_.request->GetURL().ToString();
    std::shared_ptr<CookieStore> store = CookieStoreOf(context_);
    for (auto& entry : headers) {
      if (!sameName(entry.first, "Set-Cookie")) continue;
      CefCookie cookie;
      if (!ParseSetCookie(url, entry.second.ToString(), &cookie)) continue;
      if (!cookie_filter_ ||
          cookie_filter_->CanSaveCookie(browserOut(), frameOut(), spec_.request, response, cookie))
        StoreCookie(store, cookie);
    }
  }

  // TID_IO: the response is there (not a redirect).
  void headersReceived() {
    saveCookies(response_);
    const int status = response_->GetStatus();
    updateRecord(identifier_, [status](cef_test_driver::RequestRecord& r) { r.status = status; });
    if (rrh_) {
      const std::string url = spec_.request->GetURL().ToString();
      SetRequestReadOnly(spec_.request, false);
      const bool restart = rrh_->OnResourceResponse(browserOut(), frameOut(), spec_.request, response_);
      SetRequestReadOnly(spec_.request, true);
      if (stopped()) return;
      if (restart) {
        if (++restarts_ > kMaxRestarts) return fail(ERR_TOO_MANY_REDIRECTS, false);
        letHandlerGo();
        const std::string changed = spec_.request->GetURL().ToString();
        if (changed != url) {
          SetRequestReadOnly(spec_.request, false);
          spec_.request->SetURL(url);
          SetRequestReadOnly(spec_.request, true);
          return redirectTo(changed, 307);
        }
        response_ = nullptr;
        length_ = -1;
        return begin();
      }
      filter_ = rrh_->GetResourceResponseFilter(browserOut(), frameOut(), spec_.request, response_);
      if (filter_ && !filter_->InitFilter()) filter_ = nullptr;
      if (stopped()) return;
    }
    if (!spec_.navigation) return readBody();
    const uint64 id = beginWait();
    auto self = shared_from_this();
    LoadResult headers;
    headers.response = response_;
    headers.page = page_;
    // Nothing of it stays here: this thread may still be on its way out when the load ends.
    PostFunction(TID_UI, [self, id, headers = std::move(headers), events = events_] {
      events.response(headers, [self, id] { self->answer(id, [self] { self->io(&ResourceLoad::readBody); }); });
    });
    park(id);
  }

  // The handler is let go before its response is complete: it hears Cancel on its sequence.
  void letHandlerGo() {
    if (!handler_active_) return;
    handler_active_ = false;
    CefRefPtr<CefResourceHandler> h;
    h.swap(handler_);
    PostToResourceSequence([h] { h->Cancel(); });
  }

  // TID_IO: to location; the redirect response is response_.
  void redirectTo(const std::string& location, int status) {
    saveCookies(response_);
    if (++redirects_ > kMaxRedirects) return fail(ERR_TOO_MANY_REDIRECTS, false);
    letHandlerGo();
    SetResponseReadOnly(response_, true);
    CefString new_url = location;
    if (rrh_) rrh_->OnResourceRedirect(browserOut(), frameOut(), spec_.request, response_, new_url);
    if (stopped()) return;
    const std::string target = new_url.ToString();
    const std::string from = spec_.request->GetURL().ToString();
    SetRequestReadOnly(spec_.request, false);
    const std::string method = spec_.request->GetMethod().ToString();
    // 301 and 302 turn a POST into a GET, 303 everything but HEAD; the body goes with it.
    if (((status == 301 || status == 302) && method == "POST") || (status == 303 && method != "HEAD")) {
      spec_.request->SetMethod("GET");
      spec_.request->SetPostData(nullptr);
    }
    spec_.request->SetURL(target);
    SetRequestReadOnly(spec_.request, true);
    updateRecord(identifier_, [&](cef_test_driver::RequestRecord& r) {
      r.redirects.push_back(from);
      r.url = target;
    });
    response_ = nullptr;
    length_ = -1;
    page_ = cef_test_driver::Page();
    if (!spec_.navigation || !events_.redirect) return begin();
    const uint64 id = beginWait();
    auto self = shared_from_this();
    LoadEvents events = events_;
    PostFunction(TID_UI, [self, id, target, events] {
      events.redirect(target, [self, id](bool follow) {
        self->answer(id, [self, follow] {
          if (follow) return self->io(&ResourceLoad::begin);
          self->io([self] { self->fail(ERR_ABORTED, true); });
        });
      });
    });
    park(id);
  }

  // TID_IO: the owner wants the body.
  void readBody() {
    if (stopped()) return;
    if (!handler_active_) {
      const std::string& body = page_.body;
      for (size_t at = 0; at < body.size(); at += kReadBufferSize) {
        const size_t n = std::min(body.size() - at, static_cast<size_t>(kReadBufferSize));
        received_ += static_cast<int64>(n);
        if (!filterChunk(body.data() + at, n)) return;
      }
      return endOfBody();
    }
    const std::string range = spec_.request->GetHeaderByName("Range").ToString();
    if (lower(range).compare(0, 6, "bytes=") == 0) {
      char* end = nullptr;
      const long long from = std::strtoll(range.c_str() + 6, &end, 10);
      if (end != range.c_str() + 6 && *end == '-' && from > 0) {
        skip_left_ = from;
        return rs(&ResourceLoad::skip);
      }
    }
    rs(&ResourceLoad::read);
  }

  // The resource sequence: the body's range starts further on.
  void skip() {
    if (stopped()) return;
    const uint64 id = beginWait();
    CefRefPtr<CefResourceSkipCallback> callback = newSkipCallback(id);
    int64 skipped = 0;
    const bool ok = handler_->Skip(skip_left_, skipped, callback);
    callback = nullptr;
    if (ok && skipped == 0) return park(id);
    endWait();
    if (!ok) return fail(skipped < 0 ? static_cast<int>(skipped) : static_cast<int>(ERR_FAILED), true);
    skippedBy(skipped);
  }
  void skippedBy(int64 skipped) {
    if (stopped()) return;
    if (skipped <= 0) return fail(ERR_REQUEST_RANGE_NOT_SATISFIABLE, true);
    skip_left_ -= skipped;
    if (skip_left_ > 0) return skip();
    read();
  }

  int nextReadSize() const {
    if (length_ < 0) return kReadBufferSize;
    return static_cast<int>(std::min<int64>(kReadBufferSize, length_ - received_));
  }

  // The resource sequence: the next piece of the body.
  void read() {
    if (stopped()) return;
    const int size = nextReadSize();
    if (size <= 0) return io(&ResourceLoad::endOfBody);
    if (legacy_read_) return readResponse();
    // The buffer stays with the callback, valid until it answers.
    auto buffer = std::make_shared<std::vector<char>>(static_cast<size_t>(size));
    const uint64 id = beginWait();
    CefRefPtr<CefResourceReadCallback> callback = newReadCallback(id, buffer, size);
    int n = 0;
    const bool ok = handler_->Read(buffer->data(), size, n, callback);
    callback = nullptr;
    if (ok && n == 0) return park(id);
    endWait();
    if (ok) return gotData(buffer, size, n);
    if (n == -1) {
      legacy_read_ = true;
      return readResponse();
    }
    if (n < 0) return fail(n, true);
    handler_active_ = false;  // the end
    io(&ResourceLoad::endOfBody);
  }

  void readResponse() {
    if (stopped()) return;
    const int size = nextReadSize();
    if (size <= 0) return io(&ResourceLoad::endOfBody);
    auto buffer = std::make_shared<std::vector<char>>(static_cast<size_t>(size));
    const uint64 id = beginWait();
    CefRefPtr<CefCallback> callback = newReadResponseCallback(id);
    int n = 0;
    const bool ok = handler_->ReadResponse(buffer->data(), size, n, callback);
    callback = nullptr;
    if (ok && n <= 0) return park(id);  // its callback says when to call again
    endWait();
    if (ok) return gotData(buffer, size, n);
    handler_active_ = false;
    io(&ResourceLoad::endOfBody);
  }

  // The resource sequence: n bytes in buffer (a count beyond it fails the load).
  void gotData(std::shared_ptr<std::vector<char>> buffer, int size, int n) {
    if (stopped()) return;
    if (n < 0) return fail(n, true);
    if (n == 0) {
      handler_active_ = false;
      return io(&ResourceLoad::endOfBody);
    }
    if (n > size) return fail(ERR_FAILED, false);
    auto self = shared_from_this();
    PostFunction(TID_IO, [self, buffer, n] {
      if (self->stopped()) return;
      self->received_ += n;
      if (self->filterChunk(buffer->data(), static_cast<size_t>(n))) self->rs(&ResourceLoad::read);
    });
  }

  bool append(const char* data, size_t n) {
    if (body_.size() + n > kMaxBodyBytes) {
      fail(ERR_INSUFFICIENT_RESOURCES, false);
      return false;
    }
    body_.append(data, n);
    return true;
  }

  // TID_IO: a piece of the body through the filter, as CEF drives one: until the input is read,
  // then on with no input while the output buffer came back full and more is pending. False when
  // the load failed.
  bool filterChunk(const char* data, size_t size) {
    if (!filter_) return append(data, size);
    char* in = size > 0 ? const_cast<char*>(data) : nullptr;
    size_t in_size = size;
    std::vector<char> out(kFilterOutputSize);
    for (;;) {
      size_t in_read = 0, out_written = 0;
      filter_status_ = filter_->Filter(in, in_size, in_read, out.data(), out.size(), out_written);
      if (filter_status_ == RESPONSE_FILTER_ERROR || in_read > in_size || out_written > out.size() ||
          (out_written == 0 && in_read != in_size)) {
        fail(ERR_CONTENT_DECODING_FAILED, false);
        return false;
      }
      if (!append(out.data(), out_written)) return false;
      if (in_read < in_size) {
        in += in_read;
        in_size -= in_read;
        continue;
      }
      in = nullptr;
      in_size = 0;
      if (out_written == out.size() && filter_status_ == RESPONSE_FILTER_NEED_MORE_DATA) continue;
      return true;
    }
  }

  // TID_IO: the body has ended; a filter with output pending writes it, then must be done.
  void endOfBody() {
    if (stopped()) return;
    if (filter_) {
      if (filter_status_ == RESPONSE_FILTER_NEED_MORE_DATA && !filterChunk(nullptr, 0)) return;
      if (filter_status_ != RESPONSE_FILTER_DONE) return fail(ERR_CONTENT_DECODING_FAILED, false);
    }
    handler_active_ = false;
    if (finish()) complete(0);
  }

  // The load ends here, once: no wait is open any more.
  bool finish() {
    std::function<void()> stale;  // an answer kept for a park that will not come
    std::lock_guard<std::mutex> lock(mutex_);
    if (finished_) return false;
    finished_ = true;
    parked_ = false;
    ++wait_id_;
    has_answer_ = false;
    stale.swap(answer_);
    return true;
  }

 public:
  // From any step's thread, once: a handler still answering hears Cancel (unless it ended the load
  // itself), then the request completes on TID_IO.
  void fail(int code, bool handler_finished) {
    if (!finish()) return;
    auto self = shared_from_this();
    CefRefPtr<CefResourceHandler> h = handler_active_ && !handler_finished ? handler_ : nullptr;
    handler_active_ = false;
    if (h && PostToResourceSequence([self, h, code] {
          h->Cancel();
          PostFunction(TID_IO, [self, code] { self->complete(code); });
        }))
      return;
    PostFunction(TID_IO, [self, code] { self->complete(code); });
  }

 private:
  // TID_IO: OnResourceLoadComplete, the record, and the owner's done.
  void complete(int code);

  CefRefPtr<CefRequestCallback> newBeforeLoadCallback(uint64 id);
  CefRefPtr<CefCallback> newOpenCallback(uint64 id, const char* kind);
  CefRefPtr<CefCallback> newReadResponseCallback(uint64 id);
  CefRefPtr<CefResourceReadCallback> newReadCallback(uint64 id, std::shared_ptr<std::vector<char>> buffer, int size);
  CefRefPtr<CefResourceSkipCallback> newSkipCallback(uint64 id);

  LoadSpec spec_;  // its objects go when the load completes
  LoadEvents events_;
  const int browser_id_;
  const int64 frame_key_;
  const uint64 identifier_;
  CefRefPtr<CefRequestContext> context_;
  CefRefPtr<Frame> last_frame_;

  // Guarded by mutex_: the wait, abandoning, the end.
  std::mutex mutex_;
  uint64 wait_id_ = 0;
  bool parked_ = false;
  bool has_answer_ = false;
  std::function<void()> answer_;
  bool abandoned_ = false;
  bool finished_ = false;

  // The steps' own, one thread at a time.
  bool handlers_asked_ = false;
  bool disable_default_ = false;
  CefRefPtr<CefResourceRequestHandler> rrh_;
  CefRefPtr<CefCookieAccessFilter> cookie_filter_;
  std::string cookie_header_;
  std::string url_before_;
  CefRefPtr<CefResourceHandler> handler_;
  bool handler_active_ = false;  // chosen, and its response not complete yet
  bool legacy_read_ = false;
  int64 skip_left_ = 0;
  CefRefPtr<CefResponse> response_;
  int64 length_ = -1;
  int64 received_ = 0;
  int redirects_ = 0;
  int restarts_ = 0;
  CefRefPtr<CefResponseFilter> filter_;
  cef_response_filter_status_t filter_status_ = RESPONSE_FILTER_NEED_MORE_DATA;
  cef_test_driver::Page page_;
  std::string body_;
  std::string error_text_;
};

namespace {

// ---------------------------------------------------------------------------------------------
// The callbacks CEF hands out. Each answers its wait once; dropped unanswered, it is counted and
// the request fails as CEF fails it.

// What every callback of a load holds: the load, the wait it answers, and its life. Dropped, it tells
// the load, which fails the request with dropError unless the wait was answered. A callback counts as
// alive until its destructor begins: what a dropped one sets off may be over before the rest of the
// destructor is.
template <class Interface>
class LoadCallback : public Interface {
 public:
  LoadCallback(const LoadCallback&) = delete;
  LoadCallback& operator=(const LoadCallback&) = delete;

 protected:
  LoadCallback(std::shared_ptr<ResourceLoad> load, uint64 id, const char* kind, int dropError = ERR_ABORTED)
      : load_(std::move(load)), id_(id), kind_(kind), drop_error_(dropError) {
    CountLive(LiveKind::kCallback, 1);
  }
  ~LoadCallback() override {
    CountLive(LiveKind::kCallback, -1);
    load_->dropped(id_, kind_, drop_error_);
  }
  // The wait's answer: step runs on the load, which is held until then.
  template <class Step>
  void answer(Step step) {
    auto load = load_;
    load->answer(id_, [load, step] { step(*load); });
  }

 private:
  const std::shared_ptr<ResourceLoad> load_;
  const uint64 id_;
  const char* const kind_;
  const int drop_error_;
};

class BeforeLoadCallback : public LoadCallback<CefRequestCallback> {
 public:
  BeforeLoadCallback(std::shared_ptr<ResourceLoad> load, uint64 id)
      : LoadCallback(std::move(load), id, "request callback") {}
  void Continue(bool allow) override {
    answer([allow](ResourceLoad& load) { load.onBeforeLoadAnswer(allow); });
  }
  void Cancel() override { Continue(false); }

 private:
  IMPLEMENT_REFCOUNTING(BeforeLoadCallback);
};

// Open's, ProcessRequest's and ReadResponse's: Continue goes on, Cancel cancels.
class GoOnCallback : public LoadCallback<CefCallback> {
 public:
  typedef void (ResourceLoad::*Answer)(bool go);
  GoOnCallback(std::shared_ptr<ResourceLoad> load, uint64 id, const char* kind, Answer answer)
      : LoadCallback(std::move(load), id, kind), answer_(answer) {}
  void Continue() override { goOn(true); }
  void Cancel() override { goOn(false); }

 private:
  void goOn(bool go) {
    const Answer step = answer_;
    answer([step, go](ResourceLoad& load) { (load.*step)(go); });
  }
  const Answer answer_;
  IMPLEMENT_REFCOUNTING(GoOnCallback);
};

class ReadCallback : public LoadCallback<CefResourceReadCallback> {
 public:
  ReadCallback(std::shared_ptr<ResourceLoad> load, uint64 id, std::shared_ptr<std::vector<char>> buffer, int size)
      : LoadCallback(std::move(load), id, "read callback"), buffer_(std::move(buffer)), size_(size) {}
  void Continue(int bytes_read) override {
    auto buffer = buffer_;
    const int size = size_;
    answer([buffer, size, bytes_read](ResourceLoad& load) { load.onReadAnswer(buffer, size, bytes_read); });
  }

 private:
  const std::shared_ptr<std::vector<char>> buffer_;  // the handler writes into it until it answers
  const int size_;
  IMPLEMENT_REFCOUNTING(ReadCallback);
};

class SkipCallback : public LoadCallback<CefResourceSkipCallback> {
 public:
  SkipCallback(std::shared_ptr<ResourceLoad> load, uint64 id) : LoadCallback(std::move(load), id, "skip callback") {}
  void Continue(int64 bytes_skipped) override {
    answer([bytes_skipped](ResourceLoad& load) { load.onSkipAnswer(bytes_skipped); });
  }

 private:
  IMPLEMENT_REFCOUNTING(SkipCallback);
};

class CertificateCallback : public LoadCallback<CefRequestCallback> {
 public:
  CertificateCallback(std::shared_ptr<ResourceLoad> load, uint64 id, int error)
      : LoadCallback(std::move(load), id, "certificate callback", error), error_(error) {}
  void Continue(bool allow) override {
    const int error = error_;
    answer([allow, error](ResourceLoad& load) { load.onCertificateAnswer(allow, error); });
  }
  void Cancel() override { Continue(false); }

 private:
  const int error_;
  IMPLEMENT_REFCOUNTING(CertificateCallback);
};

// ---------------------------------------------------------------------------------------------
// The loads in flight, for abandoning them.

struct Entry {
  int browser_id;
  int64 frame_key;
  bool committed;  // the frame's document (its body or sub-resources), else a pending navigation
  std::weak_ptr<ResourceLoad> load;
};

struct Registry {
  std::mutex mutex;
  std::map<ResourceLoad*, Entry> loads;
};

Registry& registry() {
  static Registry* r = new Registry();
  return *r;
}

// Takes the matching loads out of the registry; the caller abandons them, unlocked.
template <class Match>
std::vector<std::shared_ptr<ResourceLoad>> takeLoads(Match match) {
  std::vector<std::shared_ptr<ResourceLoad>> out;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.loads.begin(); it != r.loads.end();) {
    if (match(it->first, it->second)) {
      if (auto load = it->second.load.lock()) out.push_back(load);
      it = r.loads.erase(it);
    } else {
      ++it;
    }
  }
  return out;
}

void forget(ResourceLoad* load) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.loads.erase(load);
}

}  // namespace

CefRefPtr<CefRequestCallback> ResourceLoad::newBeforeLoadCallback(uint64 id) {
  return new BeforeLoadCallback(shared_from_this(), id);
}
CefRefPtr<CefCallback> ResourceLoad::newOpenCallback(uint64 id, const char* kind) {
  return new GoOnCallback(shared_from_this(), id, kind, &ResourceLoad::onOpenAnswer);
}
CefRefPtr<CefCallback> ResourceLoad::newReadResponseCallback(uint64 id) {
  return new GoOnCallback(shared_from_this(), id, "read response callback", &ResourceLoad::onReadResponseAnswer);
}
CefRefPtr<CefResourceReadCallback> ResourceLoad::newReadCallback(uint64 id, std::shared_ptr<std::vector<char>> buffer,
                                                                 int size) {
  return new ReadCallback(shared_from_this(), id, std::move(buffer), size);
}
CefRefPtr<CefResourceSkipCallback> ResourceLoad::newSkipCallback(uint64 id) {
  return new SkipCallback(shared_from_this(), id);
}

void ResourceLoad::askCertificate(const std::string& url, int error) {
  const uint64 id = beginWait();
  auto self = shared_from_this();
  const cef_test_driver::Certificate certificate = page_.certificate;
  // The browser as it is now: the load, parked meanwhile, may be abandoned and let go of its own.
  CefRefPtr<Browser> browser = spec_.browser;
  // Parked once the handler has decided, on TID_UI, and the runtime's reference is gone: an answer
  // given inside waits for that.
  PostFunction(TID_UI, [self, browser, id, url, error, certificate] {
    CefRefPtr<CertificateCallback> callback = new CertificateCallback(self, id, error);
    CefRefPtr<CefRequestHandler> h = browser->handler(&CefClient::GetRequestHandler);
    const bool decides = h && browser->IsValid() &&
                         h->OnCertificateError(BrowserOut(browser.get()), static_cast<cef_errorcode_t>(error), url,
                                               CreateSSLInfo(certificate), callback.get());
    // Declined: the request fails with the certificate's error, which is no callback dropped.
    if (!decides) callback->Continue(false);
    callback = nullptr;
    self->park(id);
  });
}

void ResourceLoad::complete(int code) {
  forget(this);
  LoadResult result;
  LoadEvents events;
  {
    CefRefPtr<CefResponse> response = response_ ? response_ : CreateResponse();
    SetResponseReadOnly(response, false);
    if (code != 0) response->SetError(static_cast<cef_errorcode_t>(code));
    SetResponseReadOnly(response, true);
    SetRequestReadOnly(spec_.request, true);
    const cef_urlrequest_status_t status = code == 0 ? UR_SUCCESS : code == ERR_ABORTED ? UR_CANCELED : UR_FAILED;
    if (rrh_) rrh_->OnResourceLoadComplete(browserOut(), frameOut(), spec_.request, response, status, received_);
    const int http_status = response->GetStatus();
    CefRefPtr<Frame> f = frame();
    const int64 frame_id = f ? f->GetIdentifier() : 0;
    updateRecord(identifier_, [&](cef_test_driver::RequestRecord& r) {
      r.frame_id = frame_id;  // the main frame a commit may have replaced
      r.status = http_status;
      r.error_code = code;
      r.completion = status;
      r.received = received_;
      r.body = body_;
    });
    result.error = code;
    result.error_text = !error_text_.empty() ? error_text_ : errorText(code);
    result.response = response;
    result.body = body_;
    result.page = page_;
    // What the load holds goes before its owner hears of the end: the task that carried it, with
    // the load, may be destroyed later on this thread. The client's objects go here, on TID_IO.
    handler_ = nullptr;
    filter_ = nullptr;
    rrh_ = nullptr;
    cookie_filter_ = nullptr;
    response_ = nullptr;
    events.done.swap(events_.done);
    events_ = LoadEvents();
    spec_.browser = nullptr;
    spec_.frame = nullptr;
    spec_.request = nullptr;
    last_frame_ = nullptr;
    context_ = nullptr;
  }
  if (!events.done) return;
  // Nothing stays behind here: the owner's end may be the last the test waits for.
  auto done = std::make_shared<std::pair<LoadEvents, LoadResult>>(std::move(events), std::move(result));
  PostFunction(TID_UI, [done = std::move(done)] { done->first.done(done->second); });
}

// ---------------------------------------------------------------------------------------------

bool PostToResourceSequence(std::function<void()> f) {
  Sequence& s = sequence();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.stopping || !ThreadsRunning()) return false;
  if (!s.thread.joinable()) s.thread = std::thread([&s] { s.run(); });
  s.tasks.push_back(std::move(f));
  ++s.posted;
  s.wake.notify_all();
  return true;
}

void DrainResourceLoads() {
  Sequence& s = sequence();
  auto idle = [&s](uint64* posted) {
    std::unique_lock<std::mutex> lock(s.mutex);
    s.idle.wait(lock, [&s] { return s.tasks.empty() && !s.busy; });
    *posted = s.posted;
  };
  // Quiet once a round of CEF's threads left the sequence idle with nothing posted to it meanwhile.
  for (;;) {
    uint64 before = 0, after = 0;
    idle(&before);
    RunPendingTasks();
    idle(&after);
    if (after == before) return;
  }
}

void StopResourceSequence() {
  Sequence& s = sequence();
  std::deque<std::function<void()>> left;
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.stopping = true;
    s.wake.notify_all();
    thread.swap(s.thread);
  }
  if (thread.joinable()) thread.join();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    left.swap(s.tasks);
    s.stopping = false;  // a later CefInitialize starts it again
  }
  left.clear();  // released unrun, unlocked
}

std::shared_ptr<ResourceLoad> StartLoad(LoadSpec spec, LoadEvents events) {
  auto load = std::make_shared<ResourceLoad>(std::move(spec), std::move(events));
  const int browser_id = load->browserId();
  const int64 key = load->frameKey();
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.loads[load.get()] = Entry{browser_id, key, !load->navigation(), load};
  }
  load->start();
  return load;
}

void CommitLoad(const std::shared_ptr<ResourceLoad>& load) {
  if (!load) return;
  const int browser_id = load->browserId();
  const int64 key = load->frameKey();
  ResourceLoad* self = load.get();
  // A main-frame document replaces every frame's; a sub-frame's only that frame's.
  auto earlier = takeLoads([=](ResourceLoad* l, const Entry& e) {
    return l != self && e.browser_id == browser_id && (key == kMainFrameKey || (e.frame_key == key && e.committed));
  });
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.loads.find(self);
    if (it != r.loads.end()) it->second.committed = true;
  }
  for (auto& old : earlier) old->abandon();
}

void AbandonLoad(const std::shared_ptr<ResourceLoad>& load) {
  if (!load) return;
  forget(load.get());
  load->abandon();
}

void AbandonBrowserLoads(int browser_id) {
  for (auto& load : takeLoads([browser_id](ResourceLoad*, const Entry& e) { return e.browser_id == browser_id; }))
    load->abandon();
}

std::string OriginOf(const std::string& url) {
  const std::string scheme = schemeOf(url);
  const size_t colon = url.find("://");
  if (scheme.empty() || colon == std::string::npos) return std::string();
  if (scheme == "file") return "file://";
  std::string authority = url.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  return authority.empty() ? std::string() : scheme + "://" + lower(authority);
}

std::vector<cef_test_driver::RequestRecord> RequestRecords() {
  Records& r = records();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.requests;
}

cef_test_driver::ObjectCounts DroppedCallbacks() {
  Records& r = records();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.dropped;
}

void CountDroppedCallback(const std::string& kind) {
  Records& r = records();
  std::lock_guard<std::mutex> lock(r.mutex);
  ++r.dropped[kind];
}

void ClearLoadRecords() {
  Records& r = records();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.requests.clear();
  r.dropped.clear();
}

}  // namespace fpcef
