// A page's network as a host has it through the shared library: a request context of the host's own,
// with its request-context handler and a scheme handler factory for the host's scheme; a browser of
// that context loads a page whose sub-resources come from a stream resource handler of the service,
// from a host resource handler that answers later from a thread of its own, and from the host's
// factory; a host response filter rewrites a body that arrives in several chunks; the host's cookie
// access filter sees the cookie the host set and the page's Set-Cookie lines; a browser closed while
// the host owes a read cancels it; preferences change on CEF's UI thread only. What CEF sent and
// served is read from the runtime's request records, and every host object, wrapper and CEF object is
// back at its start once the browser and the context are gone.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <QStringList>

#include "cef_test_host_driver.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_host.h"
#include "e2e_fixture.h"
#include "host_object.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace driver = cef_test_host_driver;

namespace {

// CEF's numbers as the host passes and reads them.
constexpr int kUiThread = 0;             // TID_UI
constexpr int kIoThread = 5;             // TID_IO
constexpr int kMainFrameResource = 0;    // RT_MAIN_FRAME
constexpr int kStylesheetResource = 2;   // RT_STYLESHEET
constexpr int kScriptResource = 3;       // RT_SCRIPT
constexpr int kXhrResource = 13;         // RT_XHR
constexpr int kRequestSucceeded = 1;     // UR_SUCCESS
constexpr int kRequestCancelled = 3;     // UR_CANCELED
constexpr int kAborted = -3;             // ERR_ABORTED
constexpr int kFailed = -2;              // ERR_FAILED
constexpr int kContinueLater = 2;        // RV_CONTINUE_ASYNC
constexpr int kStandardScheme = 1;       // CEF_SCHEME_OPTION_STANDARD
constexpr int kFilterNeedsMoreData = 0;  // RESPONSE_FILTER_NEED_MORE_DATA
constexpr int kFilterDone = 1;           // RESPONSE_FILTER_DONE
constexpr int kWaitMs = 60000;           // a hang guard: the machine may be loaded

const QString kPageUrl = QStringLiteral("http://net.test/page");
const QString kStreamUrl = QStringLiteral("http://net.test/stream.js");
const QString kAsyncUrl = QStringLiteral("http://net.test/async.txt");
const QString kStyleUrl = QStringLiteral("hostapp://assets/style.css");
const QString kHostScheme = QStringLiteral("hostapp");

// Bodies longer than one of CEF's 4096-byte reads, in lines that straddle the reads.
std::string linesOf(const std::string& line, int count) {
  std::string body;
  for (int i = 0; i < count; ++i) body += line + std::to_string(i) + "\n";
  return body;
}
const std::string kStreamBody = linesOf("var streamed = ", 400);
const std::string kAsyncBody = linesOf("a line the host hands over later, number ", 140);
const std::string kStyleBody = "body { color: teal; }\n";

// What the host's response filter makes of a body: each line numbered.
std::string numbered(const std::string& body) {
  std::string out;
  int line = 0;
  bool atStart = true;
  for (char c : body) {
    if (atStart) out += std::to_string(++line) + ": ";
    out += c;
    atStart = c == '\n';
  }
  return out;
}

// What the host's objects heard, from whichever thread CEF called them on.
class Journal {
 public:
  void add(const QString& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_ << entry;
    changed_.notify_all();
  }
  QStringList entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }
  // The entries that begin with prefix, in order.
  QStringList of(const QString& prefix) const {
    QStringList found;
    for (const QString& entry : entries())
      if (entry.startsWith(prefix)) found << entry;
    return found;
  }
  bool has(const QString& entry) const { return entries().contains(entry); }
  // Waits a little for a new entry (between two turns of CEF's UI thread).
  void waitForChange() {
    std::unique_lock<std::mutex> lock(mutex_);
    const int seen = entries_.size();
    changed_.wait_for(lock, std::chrono::milliseconds(1), [&] { return entries_.size() != seen; });
  }

 private:
  mutable std::mutex mutex_;  // guards entries_
  std::condition_variable changed_;
  QStringList entries_;
};

// A thread of the host's that runs jobs in order, as a host answers CEF later from its own thread.
class HostThread {
 public:
  HostThread() : thread_([this] { run(); }) {}
  HostThread(const HostThread&) = delete;
  HostThread& operator=(const HostThread&) = delete;
  ~HostThread() { stop(); }
  void post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(job));
    wake_.notify_all();
  }
  // Runs what is queued, then ends; what the jobs held goes with them.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      wake_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  }

  std::mutex mutex_;  // guards jobs_, stopping_
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

// What every host object of this test reaches: the service, the journal, the host's own thread.
struct HostSide {
  IJSApiCefService* service = nullptr;
  Journal journal;
  HostThread thread;

  // The CEF thread the caller is on, as the host asks the service.
  QString threadName() const {
    if (service->CurrentlyOn(kUiThread)) return QStringLiteral("UI");
    if (service->CurrentlyOn(kIoThread)) return QStringLiteral("IO");
    return QStringLiteral("elsewhere");
  }
};

// The path of a request's URL, as the journal names requests.
QString pathOf(IJSApiCefRequest* request) {
  if (!request) return QStringLiteral("no request");
  const QString url = request->GetURL();
  return url.mid(url.indexOf(QLatin1Char('/'), url.indexOf(QLatin1String("://")) + 3));
}

// A header's values on a request, as the host reads them.
QString headerOf(IJSApiCefRequest* request, const QString& name) {
  std::multimap<QString, QString> headers;
  request->GetHeaderMap(headers);
  QStringList values;
  for (auto range = headers.equal_range(name); range.first != range.second; ++range.first)
    values << range.first->second;
  return values.join(QLatin1Char(','));
}

// The host's application: it registers its scheme, standard, as CEF wants a custom scheme registered.
class HostApp : public TestHostObject<IJSApiCefApp> {
 public:
  HRESULT OnBeforeCommandLineProcessing(const QString&, IJSApiCefCommandLine*) override { return S_OK; }
  HRESULT OnRegisterCustomSchemes(IJSApiCefSchemeRegistrar* registrar) override {
    registered = registrar->AddCustomScheme(kHostScheme, kStandardScheme);
    return S_OK;
  }
  HRESULT GetResourceBundleHandler(IUnknown**) override { return S_OK; }
  HRESULT GetBrowserProcessHandler(IJSApiCefBrowserProcessHandler**) override { return S_OK; }
  HRESULT GetRenderProcessHandler(IJSApiCefRenderProcessHandler**) override { return S_OK; }
  bool registered = false;
};

// The host's cookie access filter: no cookie goes with the XHR, and the page may not keep "refused".
class HostCookieFilter : public TestHostObject<IJSApiCefCookieAccessFilter> {
 public:
  explicit HostCookieFilter(HostSide* side) : side_(side) {}
  bool CanSendCookie(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                     const JSApiCefCookie& cookie) override {
    const bool allow = pathOf(request) != QLatin1String("/async.txt");
    side_->journal.add(QStringLiteral("%1 send %2=%3 path %4 (b%5, %6) on %7: %8")
                           .arg(pathOf(request), cookie.name, cookie.value, cookie.path)
                           .arg(browser ? browser->GetIdentifier() : 0)
                           .arg(frame && frame->IsMain() ? "main" : "no main frame", side_->threadName(),
                                allow ? "allowed" : "refused"));
    return allow;
  }
  bool CanSaveCookie(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest* request, IJSApiCefResponse* response,
                     const JSApiCefCookie& cookie) override {
    const bool allow = cookie.name != QLatin1String("refused");
    side_->journal.add(QStringLiteral("%1 save %2=%3 from a %4 on %5: %6")
                           .arg(pathOf(request), cookie.name, cookie.value)
                           .arg(response ? response->GetStatus() : 0)
                           .arg(side_->threadName(), allow ? "allowed" : "refused"));
    return allow;
  }

 private:
  HostSide* const side_;
};

// The host's response filter: numbers the lines of a body, whatever chunks it comes in and however
// little CEF's output buffer takes.
class LineNumberFilter : public TestHostObject<IJSApiCefResponseFilter> {
 public:
  explicit LineNumberFilter(HostSide* side) : side_(side) {}
  bool InitFilter() override {
    side_->journal.add(QStringLiteral("filter init on ") + side_->threadName());
    return true;
  }
  int32_t Filter(void* dataIn, uint32_t dataInSize, uint32_t* dataInRead, void* dataOut, uint32_t dataOutSize,
                 uint32_t* dataOutWritten) override {
    const char* in = static_cast<const char*>(dataIn);
    if (in) {
      chunks << QString::number(dataInSize);
      for (uint32_t i = 0; i < dataInSize; ++i) {
        if (atLineStart_) pending_ += std::to_string(++line_) + ": ";
        pending_ += in[i];
        atLineStart_ = in[i] == '\n';
      }
    } else {
      ++emptyInputs;
    }
    *dataInRead = dataInSize;
    const size_t n = std::min<size_t>(pending_.size(), dataOutSize);
    std::memcpy(dataOut, pending_.data(), n);
    pending_.erase(0, n);
    *dataOutWritten = static_cast<uint32_t>(n);
    if (!side_->service->CurrentlyOn(kIoThread)) offIoThread = true;
    return pending_.empty() ? kFilterDone : kFilterNeedsMoreData;
  }

  // Read on the test's thread once the request has completed.
  QStringList chunks;   // the sizes of the input chunks, in order
  int emptyInputs = 0;  // calls without input, for output that was still pending
  bool offIoThread = false;

 private:
  HostSide* const side_;
  std::string pending_;  // filtered output CEF's buffer had no room for yet
  int line_ = 0;
  bool atLineStart_ = true;
};

// The host's resource handler of the XHR: Open and each Read answer later, from the host's thread,
// through their callbacks; the body comes in pieces as large as CEF asks for, its end is a read of 0.
class LaterResourceHandler : public TestHostObject<IJSApiCefResourceHandler> {
 public:
  explicit LaterResourceHandler(HostSide* side) : side_(side) {}
  bool ProcessRequest(IJSApiCefRequest*, IJSApiCefCallback*) override {
    side_->journal.add(QStringLiteral("/async.txt ProcessRequest"));
    return false;
  }
  HRESULT GetResponseHeaders(IJSApiCefResponse* response, int64_t* responseLength, QString* redirectUrl) override {
    side_->journal.add(QStringLiteral("/async.txt headers on %1, redirect '%2'").arg(side_->threadName(), *redirectUrl));
    response->SetStatus(203);
    response->SetStatusText(QStringLiteral("From The Host"));
    response->SetMimeType(QStringLiteral("text/plain"));
    response->SetHeaderMap({{QStringLiteral("X-Answered"), QStringLiteral("later")}});
    *responseLength = -1;  // read until the host says it has ended
    return S_OK;
  }
  bool ReadResponse(void*, int32_t, int32_t*, IJSApiCefCallback*) override {
    side_->journal.add(QStringLiteral("/async.txt ReadResponse"));
    return false;
  }
  bool CanGetCookie(const void*) override { return false; }
  bool CanSetCookie(const void*) override { return false; }
  HRESULT Cancel() override {
    side_->journal.add(QStringLiteral("/async.txt cancelled"));
    return S_OK;
  }
  bool Open(IJSApiCefRequest* request, bool* handleRequest, IJSApiCefCallback* callback) override {
    side_->journal.add(QStringLiteral("/async.txt open %1 on %2").arg(request->GetMethod(), side_->threadName()));
    *handleRequest = false;
    HostSide* side = side_;
    side_->thread.post([side, callback = XJSComPtr<IJSApiCefCallback>::retain(callback)] {
      side->journal.add(QStringLiteral("/async.txt open continued on ") + side->threadName());
      callback->Continue();
    });
    return true;
  }
  bool Skip(int64_t, int64_t* bytesSkipped, IJSApiCefResourceSkipCallback*) override {
    side_->journal.add(QStringLiteral("/async.txt skip"));
    *bytesSkipped = kFailed;
    return false;
  }
  bool Read(void* dataOut, int32_t bytesToRead, int32_t* bytesRead, IJSApiCefResourceReadCallback* callback) override {
    *bytesRead = 0;
    if (holdReads) {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = HeldRead{dataOut, bytesToRead, XJSComPtr<IJSApiCefResourceReadCallback>::retain(callback)};
    }
    side_->journal.add(QStringLiteral("/async.txt read up to %1 on %2").arg(bytesToRead).arg(side_->threadName()));
    if (holdReads) return true;
    // Only the host's thread moves the position; CEF's buffer is the host's until it answers.
    side_->thread.post([this, dataOut, bytesToRead, callback = XJSComPtr<IJSApiCefResourceReadCallback>::retain(callback)] {
      const size_t n = std::min(kAsyncBody.size() - position_, static_cast<size_t>(std::max(bytesToRead, 0)));
      std::memcpy(dataOut, kAsyncBody.data() + position_, n);
      position_ += n;
      side_->journal.add(QStringLiteral("/async.txt read %1 answered on %2").arg(qulonglong(n)).arg(side_->threadName()));
      callback->Continue(static_cast<int32_t>(n));
    });
    return true;
  }

  // A read the host has not answered: CEF's buffer and its size, and the callback.
  struct HeldRead {
    void* data = nullptr;
    int32_t size = 0;
    XJSComPtr<IJSApiCefResourceReadCallback> callback;
  };
  // Set before the load: reads wait for the test, which takes them.
  std::atomic<bool> holdReads{false};
  HeldRead takeHeldRead() {
    std::lock_guard<std::mutex> lock(mutex_);
    HeldRead held;
    std::swap(held, held_);
    return held;
  }

 private:
  HostSide* const side_;
  size_t position_ = 0;  // the host's thread's
  std::mutex mutex_;     // guards held_
  HeldRead held_;
};

// The data source of the stylesheet's stream, read by CEF's stream resource handler.
class StyleSource : public TestHostObject<IJSApiCefReadHandler> {
 public:
  uint32_t Read(void* ptr, uint32_t size, uint32_t n) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (size == 0) return 0;
    const uint32_t count = std::min<uint32_t>(n, static_cast<uint32_t>((kStyleBody.size() - position_) / size));
    std::memcpy(ptr, kStyleBody.data() + position_, size_t(count) * size);
    position_ += size_t(count) * size;
    return count;
  }
  int32_t Seek(int64_t offset, int32_t whence) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(position_) : int64_t(kStyleBody.size());
    if (base + offset < 0 || base + offset > int64_t(kStyleBody.size())) return -1;
    position_ = size_t(base + offset);
    return 0;
  }
  int64_t Tell() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return int64_t(position_);
  }
  int32_t Eof() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return position_ >= kStyleBody.size() ? 1 : 0;
  }
  bool MayBlock() override { return false; }

 private:
  std::mutex mutex_;  // guards position_
  size_t position_ = 0;
};

// The host's factory for its scheme: a stream resource handler of the service over its style source.
class StyleFactory : public TestHostObject<IJSApiCefSchemeHandlerFactory> {
 public:
  StyleFactory(HostSide* side, StyleSource* source) : side_(side), source_(source) {}
  HRESULT Create(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const QString& schemeName,
                 IJSApiCefRequest* request, IJSApiCefResourceHandler** handler) override {
    side_->journal.add(QStringLiteral("%1 created for '%2' (b%3, %4) on %5")
                           .arg(pathOf(request), schemeName)
                           .arg(browser ? browser->GetIdentifier() : 0)
                           .arg(frame && frame->IsMain() ? "main" : "no main frame", side_->threadName()));
    XJSComPtr<IJSApiCefStreamReader> reader;
    side_->service->CreateStreamReaderForHandler(source_, reader.put());
    if (reader) side_->service->CreateStreamResourceHandler(QStringLiteral("text/css"), reader.get(), handler);
    return S_OK;
  }

 private:
  HostSide* const side_;
  StyleSource* const source_;
};

// The host's handler of every request of its context's browsers. Set before a load, continueXhrLater
// is read on CEF's IO thread.
class HostRequestHandler : public TestHostObject<IJSApiCefResourceRequestHandler> {
 public:
  HostRequestHandler(HostSide* side, E2EHostClient* client, HostCookieFilter* cookies, LineNumberFilter* filter,
                     LaterResourceHandler* later)
      : side_(side), client_(client), cookies_(cookies), filter_(filter), later_(later) {}

  HRESULT GetCookieAccessFilter(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest*,
                                IJSApiCefCookieAccessFilter** filter) override {
    cookies_->AddRef();
    *filter = cookies_;
    return S_OK;
  }
  // Every request gets a header of the host's; the host sees the library's own beside it. The XHR
  // goes on once the host's thread says so.
  HRESULT OnBeforeResourceLoad(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest* request,
                               IJSApiCefRequestCallback* callback, int32_t* result) override {
    side_->journal.add(QStringLiteral("%1 before load (type %2, result %3, library header '%4') on %5")
                           .arg(pathOf(request))
                           .arg(request->GetResourceType())
                           .arg(*result)
                           .arg(headerOf(request, QStringLiteral("X-Custom-Support-Local")), side_->threadName()));
    request->SetHeaderByName(QStringLiteral("X-Host-Added"), QStringLiteral("yes"), true);
    if (request->GetURL() == kAsyncUrl && continueXhrLater) {
      *result = kContinueLater;
      HostSide* side = side_;
      side_->thread.post([side, callback = XJSComPtr<IJSApiCefRequestCallback>::retain(callback)] {
        side->journal.add(QStringLiteral("/async.txt before load continued on ") + side->threadName());
        callback->Continue(true);
      });
    }
    return S_OK;
  }
  bool continueXhrLater = false;  // set before the load
  HRESULT GetResourceHandler(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest* request,
                             IJSApiCefResourceHandler** handler) override {
    const QString url = request->GetURL();
    side_->journal.add(QStringLiteral("%1 resource handler on %2").arg(pathOf(request), side_->threadName()));
    if (url == kStreamUrl) {
      // CEF copies the bytes: the host's buffer is its own again once the reader is made.
      std::string bytes = kStreamBody;
      XJSComPtr<IJSApiCefStreamReader> reader;
      side_->service->CreateStreamReaderForData(&bytes[0], bytes.size(), reader.put());
      std::fill(bytes.begin(), bytes.end(), '#');
      if (reader)
        side_->service->CreateStreamResourceHandlerEx(200, QStringLiteral("OK"), QStringLiteral("application/javascript"),
                                                      {{QStringLiteral("X-Served"), QStringLiteral("stream")}},
                                                      reader.get(), handler);
    } else if (url == kAsyncUrl) {
      later_->AddRef();
      *handler = later_;
    }
    return S_OK;
  }
  HRESULT OnResourceRedirect(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest* request, IJSApiCefResponse*,
                             QString* newUrl) override {
    side_->journal.add(QStringLiteral("%1 redirect to %2").arg(pathOf(request), *newUrl));
    return S_OK;
  }
  HRESULT OnResourceResponse(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest* request,
                             IJSApiCefResponse* response, bool* result) override {
    std::multimap<QString, QString> headers;
    response->GetHeaderMap(headers);
    QStringList lines;
    for (const auto& header : headers) lines << header.first + QStringLiteral(": ") + header.second;
    side_->journal.add(QStringLiteral("%1 response %2 '%3' %4 [%5] on %6")
                           .arg(pathOf(request))
                           .arg(response->GetStatus())
                           .arg(response->GetStatusText(), response->GetMimeType(), lines.join(QStringLiteral("; ")),
                                side_->threadName()));
    *result = false;
    return S_OK;
  }
  HRESULT GetResourceResponseFilter(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest* request, IJSApiCefResponse*,
                                    IJSApiCefResponseFilter** filter) override {
    if (request->GetURL() != kAsyncUrl) return S_OK;
    filter_->AddRef();
    *filter = filter_;
    return S_OK;
  }
  // Also among the host client's calls, where the load's end can be seen after it.
  HRESULT OnResourceLoadComplete(IJSApiCefBrowser* browser, IJSApiCefFrame*, IJSApiCefRequest* request,
                                 IJSApiCefResponse* response, int32_t status, int64_t receivedContentLength) override {
    const QString entry = QStringLiteral("%1 complete b%2 status %3 http %4 received %5 on %6")
                              .arg(pathOf(request))
                              .arg(browser ? browser->GetIdentifier() : 0)
                              .arg(status)
                              .arg(response ? response->GetStatus() : 0)
                              .arg(qlonglong(receivedContentLength))
                              .arg(side_->threadName());
    side_->journal.add(entry);
    client_->note(entry);
    return S_OK;
  }
  HRESULT OnProtocolExecution(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefRequest* request, bool*) override {
    side_->journal.add(QStringLiteral("%1 protocol execution").arg(pathOf(request)));
    return S_OK;
  }

 private:
  HostSide* const side_;
  E2EHostClient* const client_;
  HostCookieFilter* const cookies_;
  LineNumberFilter* const filter_;
  LaterResourceHandler* const later_;
};

// The handler of the host's request context: its request handler for every request.
class HostContextHandler : public TestHostObject<IJSApiCefRequestContextHandler> {
 public:
  HostContextHandler(HostSide* side, HostRequestHandler* handler) : side_(side), handler_(handler) {}
  HRESULT OnRequestContextInitialized(IJSApiCefRequestContext* context) override {
    side_->journal.add(QStringLiteral("context initialized, global %1, on %2")
                           .arg(context && context->IsGlobal() ? "yes" : "no", side_->threadName()));
    return S_OK;
  }
  HRESULT OnBeforePluginLoad() override {
    side_->journal.add(QStringLiteral("plug-in"));
    return S_OK;
  }
  HRESULT GetResourceRequestHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                    bool isNavigation, bool isDownload, const QString& requestInitiator,
                                    bool* disableDefaultHandling, IJSApiCefResourceRequestHandler** handler) override {
    side_->journal.add(QStringLiteral("%1 handler asked (b%2, %3, navigation %4, download %5, initiator '%6', "
                                      "default handling off %7) on %8")
                           .arg(pathOf(request))
                           .arg(browser ? browser->GetIdentifier() : 0)
                           .arg(frame && frame->IsMain() ? "main" : "no main frame")
                           .arg(int(isNavigation))
                           .arg(int(isDownload))
                           .arg(requestInitiator)
                           .arg(int(*disableDefaultHandling))
                           .arg(side_->threadName()));
    handler_->AddRef();
    *handler = handler_;
    return S_OK;
  }

 private:
  HostSide* const side_;
  HostRequestHandler* const handler_;
};

class JournalCompletion : public TestHostObject<IJSApiCefCompletionCallback> {
 public:
  JournalCompletion(HostSide* side, QString name) : side_(side), name_(std::move(name)) {}
  HRESULT OnComplete() override {
    side_->journal.add(name_ + QStringLiteral(" on ") + side_->threadName());
    return S_OK;
  }

 private:
  HostSide* const side_;
  const QString name_;
};

class JournalSetCookie : public TestHostObject<IJSApiCefSetCookieCallback> {
 public:
  explicit JournalSetCookie(HostSide* side) : side_(side) {}
  HRESULT OnComplete(bool success) override {
    side_->journal.add(QStringLiteral("cookie set %1 on %2").arg(int(success)).arg(side_->threadName()));
    return S_OK;
  }

 private:
  HostSide* const side_;
};

// Every cookie of a store as "name=value domain path", then "visited".
class JournalVisitor : public TestHostObject<IJSApiCefCookieVisitor> {
 public:
  explicit JournalVisitor(HostSide* side) : side_(side) {}
  bool Visit(const JSApiCefCookie& cookie, int32_t count, int32_t total, bool*) override {
    side_->journal.add(QStringLiteral("cookie %1=%2 %3 %4").arg(cookie.name, cookie.value, cookie.domain, cookie.path));
    if (count + 1 == total) side_->journal.add(QStringLiteral("visited on ") + side_->threadName());
    return true;
  }

 private:
  HostSide* const side_;
};

// A host task: runs its function on the thread it was posted to, then writes its name.
class JournalTask : public TestHostObject<IJSApiCefTask> {
 public:
  JournalTask(HostSide* side, QString name, std::function<void()> run)
      : side_(side), name_(std::move(name)), run_(std::move(run)) {}
  HRESULT Execute() override {
    run_();
    side_->journal.add(name_ + QStringLiteral(" ran on ") + side_->threadName());
    return S_OK;
  }

 private:
  HostSide* const side_;
  const QString name_;
  const std::function<void()> run_;
};

class NetworkE2E : public E2EHostTest {
 protected:
  void SetUp() override {
    side_.service = nullptr;
    // These pages are not what the URL block policy would let load; its decisions are the navigation tests'.
    ASSERT_NO_FATAL_FAILURE(loadHost(true));
    side_.service = service_;
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    JSApiCefSettings settings;
    ASSERT_TRUE(service_->Initialize(&args, &settings, &app_, nullptr));
    ASSERT_TRUE(app_.registered) << "the host's scheme is registered";
    driver::ClearPages();
    driver::ClearRecords();
    liveAtStart_ = driver::LiveObjects();
  }
  void TearDown() override {
    side_.thread.stop();
    context_.reset();
    E2EHostTest::TearDown();
    EXPECT_EQ(app_.refs(), 1u) << "the library let go of the host's application";
    for (const Counted& object : hostObjects())
      EXPECT_EQ(object.refs, 1u) << object.name << ": the library holds no reference to it";
  }

  // Runs CEF's UI thread (the test's) as the host does until done holds, also while a load waits for
  // the host; false after the hang guard.
  bool pumpUntil(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      service_->DoMessageLoopWork();
      side_.journal.waitForChange();
    }
    return true;
  }
  bool pumpUntilJournalHas(const QString& entry) {
    return pumpUntil([&] { return side_.journal.has(entry); });
  }

  // Makes the host's request context around its handler and waits until CEF says it is ready.
  void createContext() {
    JSApiCefRequestContextSettings settings;
    ASSERT_EQ(service_->CreateRequestContext(&settings, &contextHandler_, context_.put()), S_OK);
    ASSERT_TRUE(context_);
    ASSERT_TRUE(pumpUntilJournalHas(QStringLiteral("context initialized, global no, on UI")));
    XJSComPtr<IJSApiCefRequestContextHandler> handler;
    EXPECT_EQ(context_->GetHandler(handler.put()), S_OK);
    EXPECT_EQ(handler.get(), &contextHandler_) << "the context's handler is the host's own object";
  }

  // Creates a browser of the host's context around host_ in a window of the host's and runs CEF until
  // done holds; the browser's identifier, 0 when there is none.
  int openInContext(const QString& url, const std::function<bool()>& done) {
    return openInHostWindow(service_, &host_, url, &window_, [&] { EXPECT_TRUE(pumpUntil(done)); }, context_.get());
  }

  // The host closes the browser through its host and CEF takes the host's window with it.
  void closeBrowser(int id) {
    XJSComPtr<IJSApiCefBrowser> browser;
    ASSERT_EQ(service_->GetBrowser(id, browser.put()), S_OK);
    ASSERT_TRUE(browser);
    XJSComPtr<IJSApiCefBrowserHost> browserHost;
    EXPECT_EQ(browser->GetHost(browserHost.put()), S_OK);
    browser.reset();
    ASSERT_TRUE(browserHost);
    EXPECT_EQ(browserHost->CloseBrowser(false), S_OK);
    browserHost.reset();
    host_.releaseKept();
    EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
    EXPECT_FALSE(IsWindow(window_)) << "the host's window went with the browser";
    window_ = nullptr;
    EXPECT_EQ(driver::LiveBrowserCount(), 0);
  }

  // The host's lasting objects other than its application (which CEF keeps while it runs) and their
  // counts now.
  struct Counted {
    const char* name;
    ULONG refs;
  };
  std::vector<Counted> hostObjects() const {
    return {{"context handler", contextHandler_.refs()},
            {"request handler", requestHandler_.refs()},
            {"cookie filter", cookieFilter_.refs()},
            {"response filter", responseFilter_.refs()},
            {"later resource handler", laterHandler_.refs()},
            {"style factory", styleFactory_.refs()},
            {"style source", styleSource_.refs()}};
  }

  HostSide side_;
  HostApp app_;
  HostCookieFilter cookieFilter_{&side_};
  LineNumberFilter responseFilter_{&side_};
  LaterResourceHandler laterHandler_{&side_};
  StyleSource styleSource_;
  StyleFactory styleFactory_{&side_, &styleSource_};
  HostRequestHandler requestHandler_{&side_, &host_, &cookieFilter_, &responseFilter_, &laterHandler_};
  HostContextHandler contextHandler_{&side_, &requestHandler_};
  // The cookie manager's callbacks outlive a test that stops early, while CEF may still call them.
  JournalCompletion managerReady_{&side_, QStringLiteral("manager ready")};
  JournalSetCookie cookieSet_{&side_};
  XJSComPtr<IJSApiCefRequestContext> context_;
};

// One request of the runtime's records by URL; null when there is none or more than one.
const driver::RequestRecord* recordOf(const std::vector<driver::RequestRecord>& records, const QString& url) {
  const driver::RequestRecord* found = nullptr;
  for (const auto& record : records) {
    if (record.url != url.toStdString()) continue;
    if (found) return nullptr;
    found = &record;
  }
  return found;
}

// The headers a request was sent with, as "Name: value" in the record's order.
QStringList headersSent(const driver::RequestRecord& record) {
  QStringList out;
  for (const auto& header : record.headers)
    out << QString::fromStdString(header.first + ": " + header.second);
  return out;
}

TEST_F(NetworkE2E, APageOfTheHostsContextLoadsItsSubResourcesFromTheHostsHandlersAndLeavesNothing) {
  ASSERT_NO_FATAL_FAILURE(createContext());
  ASSERT_TRUE(context_->RegisterSchemeHandlerFactory(kHostScheme, QStringLiteral("assets"), &styleFactory_));
  requestHandler_.continueXhrLater = true;

  // The host's cookie, set through its context's manager, which says on CEF's UI thread that it is ready.
  XJSComPtr<IJSApiCefCookieManager> cookies;
  ASSERT_EQ(context_->GetCookieManager(&managerReady_, cookies.put()), S_OK);
  ASSERT_TRUE(cookies);
  JSApiCefCookie hostCookie;
  hostCookie.name = QStringLiteral("hostcookie");
  hostCookie.value = QStringLiteral("1");
  hostCookie.path = QStringLiteral("/");
  ASSERT_TRUE(cookies->SetCookie(QStringLiteral("http://net.test/"), hostCookie, &cookieSet_));
  ASSERT_TRUE(pumpUntilJournalHas(QStringLiteral("cookie set 1 on UI")));
  EXPECT_TRUE(side_.journal.has(QStringLiteral("manager ready on UI")));

  driver::Page page;
  page.title = "Network";
  page.body = "<html><body>net</body></html>";
  page.set_cookies = {"kept=yes; Path=/", "refused=no; Path=/"};
  page.sub_resources = {{kStreamUrl.toStdString(), kScriptResource},
                        {kAsyncUrl.toStdString(), kXhrResource, "POST", {{"X-Host-Token", "t1"}}, "q=later"},
                        {kStyleUrl.toStdString(), kStylesheetResource}};
  driver::DefinePage(kPageUrl.toStdString(), page);

  const int id =
      openInContext(kPageUrl, [&] { return host_.calls().contains(QStringLiteral("OnLoadEnd(b1, main, 200)")); });
  ASSERT_EQ(id, 1);
  ASSERT_TRUE(driver::RunUntilIdle(kWaitMs));

  // What CEF sent and served, request by request, in the order they started.
  const std::vector<driver::RequestRecord> records = driver::RequestRecords();
  ASSERT_EQ(records.size(), 4u);
  const driver::RequestRecord* main = recordOf(records, kPageUrl);
  const driver::RequestRecord* stream = recordOf(records, kStreamUrl);
  const driver::RequestRecord* later = recordOf(records, kAsyncUrl);
  const driver::RequestRecord* style = recordOf(records, kStyleUrl);
  ASSERT_TRUE(main && stream && later && style);
  EXPECT_EQ(&records[0], main);

  EXPECT_TRUE(main->navigation);
  EXPECT_EQ(main->resource_type, kMainFrameResource);
  EXPECT_EQ(main->method, "GET");
  EXPECT_EQ(main->served_by, "content");
  EXPECT_EQ(headersSent(*main), (QStringList{"Cookie: hostcookie=1", "X-Custom-Support-Local: on", "X-Host-Added: yes"}))
      << "the library's header goes with the main frame's request, the host's with every request";
  EXPECT_EQ(main->body, page.body);

  EXPECT_FALSE(stream->navigation);
  EXPECT_EQ(stream->resource_type, kScriptResource);
  EXPECT_EQ(stream->initiator, "http://net.test");
  EXPECT_EQ(stream->served_by, "handler");
  EXPECT_EQ(headersSent(*stream), (QStringList{"Cookie: hostcookie=1; kept=yes", "X-Host-Added: yes"}))
      << "the page's cookie that the host let it keep goes with the sub-resources";
  EXPECT_EQ(stream->status, 200);
  EXPECT_EQ(stream->received, int64_t(kStreamBody.size()));
  EXPECT_EQ(stream->body, kStreamBody) << "the stream served the bytes the host had when it made the reader";

  EXPECT_EQ(later->resource_type, kXhrResource);
  EXPECT_EQ(later->method, "POST");
  EXPECT_EQ(later->post_data, "q=later");
  EXPECT_EQ(later->served_by, "handler");
  EXPECT_EQ(headersSent(*later), (QStringList{"X-Host-Added: yes", "X-Host-Token: t1"}))
      << "the host's cookie filter sent no cookie with the XHR";
  EXPECT_EQ(later->status, 203);
  EXPECT_EQ(later->received, int64_t(kAsyncBody.size())) << "every byte the host handed over arrived";
  EXPECT_EQ(later->body, numbered(kAsyncBody)) << "the document got what the host's filter made of the body";

  EXPECT_EQ(style->resource_type, kStylesheetResource);
  EXPECT_EQ(style->served_by, "scheme");
  EXPECT_EQ(headersSent(*style), (QStringList{"X-Host-Added: yes"}));
  EXPECT_EQ(style->status, 200);
  EXPECT_EQ(style->body, kStyleBody);

  for (const auto& record : records) {
    EXPECT_EQ(record.browser_id, id) << record.url;
    EXPECT_EQ(record.error_code, 0) << record.url;
    EXPECT_EQ(record.completion, kRequestSucceeded) << record.url;
    EXPECT_TRUE(record.redirects.empty()) << record.url;
  }
  EXPECT_TRUE(driver::DroppedCallbacks().empty()) << "every callback CEF handed out was answered";

  // The library's lines of each request its adapter was asked about, the notice's written on CEF's IO
  // thread as it went on to the UI thread.
  for (const auto& request : {std::make_pair(kPageUrl, kMainFrameResource), std::make_pair(kStreamUrl, kScriptResource),
                              std::make_pair(kAsyncUrl, kXhrResource), std::make_pair(kStyleUrl, kStylesheetResource)}) {
    const QString& url = request.first;
    const int type = request.second;
    QStringList lines;
    for (const fpsuite::LogLine& line : install_.logLines())
      if (line.level == QLatin1String("Info") && line.message.startsWith(QLatin1String("[XJSCefResourceRequestHandler::")) &&
          line.message.contains(QStringLiteral("url: ") + url))
        lines << line.message;
    EXPECT_EQ(lines, (QStringList{QString("[XJSCefResourceRequestHandler::OnBeforeResourceLoad]browser: 1,  ResourceType: "
                                          "%1, url: %2").arg(type).arg(url),
                                  QString("[XJSCefResourceRequestHandler::GetResourceHandler]browser: 1; ResourceType: "
                                          "%1, url: %2").arg(type).arg(url),
                                  QString("[XJSCefResourceRequestHandler::OnResourceLoadComplete]browser: 1, "
                                          "ResourceType: %1, url: %2, status: 1").arg(type).arg(url)}));
  }

  // The host's objects, each on CEF's thread for it.
  EXPECT_EQ(side_.journal.of(QStringLiteral("/page ")),
            (QStringList{"/page handler asked (b1, main, navigation 1, download 0, initiator '', default handling off 0) on IO",
                         "/page send hostcookie=1 path / (b1, main) on IO: allowed",
                         "/page before load (type 0, result 1, library header 'on') on IO",
                         "/page resource handler on IO",
                         "/page save kept=yes from a 200 on IO: allowed",
                         "/page save refused=no from a 200 on IO: refused",
                         "/page response 200 'OK' text/html [Set-Cookie: kept=yes; Path=/; Set-Cookie: refused=no; Path=/] on IO",
                         QString("/page complete b1 status 1 http 200 received %1 on UI").arg(qulonglong(page.body.size()))}));
  EXPECT_EQ(side_.journal.of(QStringLiteral("/stream.js ")),
            (QStringList{"/stream.js handler asked (b1, main, navigation 0, download 0, initiator 'http://net.test', "
                         "default handling off 0) on IO",
                         "/stream.js send hostcookie=1 path / (b1, main) on IO: allowed",
                         "/stream.js send kept=yes path / (b1, main) on IO: allowed",
                         "/stream.js before load (type 3, result 1, library header '') on IO",
                         "/stream.js resource handler on IO",
                         "/stream.js response 200 'OK' application/javascript [X-Served: stream] on IO",
                         QString("/stream.js complete b1 status 1 http 200 received %1 on UI").arg(qulonglong(kStreamBody.size()))}));

  // The XHR: the load, Open and every read go on later from the host's thread; the body goes through the
  // filter.
  QStringList laterCalls{"/async.txt handler asked (b1, main, navigation 0, download 0, initiator 'http://net.test', "
                         "default handling off 0) on IO",
                         "/async.txt send hostcookie=1 path / (b1, main) on IO: refused",
                         "/async.txt send kept=yes path / (b1, main) on IO: refused",
                         "/async.txt before load (type 13, result 1, library header '') on IO",
                         "/async.txt before load continued on elsewhere",
                         "/async.txt resource handler on IO",
                         "/async.txt open POST on elsewhere",
                         "/async.txt open continued on elsewhere",
                         "/async.txt headers on IO, redirect ''",
                         "/async.txt response 203 'From The Host' text/plain [X-Answered: later] on IO"};
  QStringList chunks;
  for (size_t at = 0; at < kAsyncBody.size(); at += 4096) {
    const size_t n = std::min<size_t>(4096, kAsyncBody.size() - at);
    laterCalls << "/async.txt read up to 4096 on elsewhere" << QString("/async.txt read %1 answered on elsewhere").arg(qulonglong(n));
    chunks << QString::number(qulonglong(n));
  }
  laterCalls << "/async.txt read up to 4096 on elsewhere"
             << "/async.txt read 0 answered on elsewhere"
             << QString("/async.txt complete b1 status 1 http 203 received %1 on UI").arg(qulonglong(kAsyncBody.size()));
  ASSERT_GE(chunks.size(), 2) << "the body spans several reads";
  EXPECT_EQ(side_.journal.of(QStringLiteral("/async.txt ")), laterCalls);
  EXPECT_TRUE(side_.journal.has(QStringLiteral("filter init on IO")));
  EXPECT_EQ(responseFilter_.chunks, chunks) << "the filter got each piece the host handed over, in order";
  EXPECT_GT(responseFilter_.emptyInputs, 0) << "CEF's output buffer was too small for a chunk's output";
  EXPECT_FALSE(responseFilter_.offIoThread);

  EXPECT_EQ(side_.journal.of(QStringLiteral("/style.css ")),
            (QStringList{"/style.css handler asked (b1, main, navigation 0, download 0, initiator 'http://net.test', "
                         "default handling off 0) on IO",
                         "/style.css before load (type 2, result 1, library header '') on IO",
                         "/style.css resource handler on IO",
                         "/style.css created for 'hostapp' (b1, main) on IO",
                         "/style.css response 200 'OK' text/css [] on IO",
                         QString("/style.css complete b1 status 1 http 200 received %1 on UI").arg(qulonglong(kStyleBody.size()))}));

  // The browser's client asked first for every request and left each to the context; the frame's
  // load ends after every notice of its requests.
  EXPECT_EQ(host_.callsOf(QStringLiteral("GetResourceRequestHandler")),
            (QStringList{"GetResourceRequestHandler(b1, main, req 'http://net.test/page', true, false, '', *false, *null)",
                         "GetResourceRequestHandler(b1, main, req 'http://net.test/stream.js', false, false, "
                         "'http://net.test', *false, *null)",
                         "GetResourceRequestHandler(b1, main, req 'http://net.test/async.txt', false, false, "
                         "'http://net.test', *false, *null)",
                         "GetResourceRequestHandler(b1, main, req 'hostapp://assets/style.css', false, false, "
                         "'http://net.test', *false, *null)"}));
  const QStringList calls = host_.calls();
  const int loadEnd = calls.indexOf(QStringLiteral("OnLoadEnd(b1, main, 200)"));
  for (const char* path : {"/page ", "/stream.js ", "/async.txt ", "/style.css "}) {
    const auto complete = std::find_if(calls.begin(), calls.end(), [&](const QString& call) {
      return call.startsWith(QLatin1String(path)) && call.contains(QLatin1String(" complete "));
    });
    ASSERT_NE(complete, calls.end()) << path;
    EXPECT_LT(complete - calls.begin(), loadEnd) << path << " completed before the frame's load ended";
  }
  EXPECT_EQ(calls.count(QStringLiteral("OnLoadEnd(b1, main, 200)")), 1);

  // The store kept the host's cookie and the page's allowed one.
  JournalVisitor visitor(&side_);
  ASSERT_TRUE(cookies->VisitAllCookies(&visitor));
  ASSERT_TRUE(pumpUntilJournalHas(QStringLiteral("visited on UI")));
  EXPECT_EQ(side_.journal.of(QStringLiteral("cookie ")),
            (QStringList{"cookie set 1 on UI", "cookie hostcookie=1 net.test /", "cookie kept=yes net.test /"}));
  EXPECT_TRUE(side_.journal.of(QStringLiteral("plug-in")).isEmpty());

  // The browser closes; then the host lets go of its context and manager.
  closeBrowser(id);
  host_.releaseKept();
  side_.thread.stop();
  cookies.reset();
  EXPECT_TRUE(context_->ClearSchemeHandlerFactories());
  context_.reset();
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  for (const Counted& object : hostObjects()) EXPECT_EQ(object.refs, 1u) << object.name;
  EXPECT_EQ(managerReady_.refs(), 1u);
  EXPECT_EQ(cookieSet_.refs(), 1u);
  EXPECT_EQ(visitor.refs(), 1u);
  EXPECT_EQ(host_.refs(), 1u) << "the library holds no reference to the host client of a closed browser";
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_) << "no wrapper holds a CEF object of the load";

  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
}

// The host's handler still owes a read, holding CEF's callback and buffer, when the host closes the
// browser: the handler hears Cancel and the host the cancelled request's notice; the host's late
// answer writes into a buffer that is still CEF's to give and changes nothing; nothing is left.
TEST_F(NetworkE2E, ABrowserClosedWhileTheHostOwesAReadCancelsTheReadAndTheLateAnswerChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(createContext());
  laterHandler_.holdReads = true;
  driver::Page page;
  page.sub_resources = {{kAsyncUrl.toStdString(), kXhrResource}};
  driver::DefinePage(kPageUrl.toStdString(), page);

  const int id =
      openInContext(kPageUrl, [&] { return side_.journal.has(QStringLiteral("/async.txt read up to 4096 on elsewhere")); });
  ASSERT_EQ(id, 1);
  EXPECT_FALSE(host_.calls().contains(QStringLiteral("OnLoadEnd(b1, main, 200)"))) << "the frame waits for the XHR";

  closeBrowser(id);
  ASSERT_TRUE(pumpUntilJournalHas(QStringLiteral("/async.txt complete b1 status 3 http 203 received 0 on UI")));
  EXPECT_EQ(side_.journal.of(QStringLiteral("/async.txt ")),
            (QStringList{"/async.txt handler asked (b1, main, navigation 0, download 0, initiator 'http://net.test', "
                         "default handling off 0) on IO",
                         "/async.txt before load (type 13, result 1, library header '') on IO",
                         "/async.txt resource handler on IO", "/async.txt open GET on elsewhere", "/async.txt open continued on elsewhere",
                         "/async.txt headers on IO, redirect ''",
                         "/async.txt response 203 'From The Host' text/plain [X-Answered: later] on IO",
                         "/async.txt read up to 4096 on elsewhere", "/async.txt cancelled",
                         "/async.txt complete b1 status 3 http 203 received 0 on UI"}));

  // The answer comes after all; the buffer is there for it, and the request stays cancelled.
  LaterResourceHandler::HeldRead held = laterHandler_.takeHeldRead();
  ASSERT_TRUE(held.callback);
  ASSERT_EQ(held.size, 4096);
  std::memcpy(held.data, kAsyncBody.data(), size_t(held.size));
  EXPECT_EQ(held.callback->Continue(held.size), S_OK);
  held.callback.reset();
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  const std::vector<driver::RequestRecord> records = driver::RequestRecords();
  const driver::RequestRecord* later = recordOf(records, kAsyncUrl);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->error_code, kAborted);
  EXPECT_EQ(later->completion, kRequestCancelled);
  EXPECT_EQ(later->received, 0);
  EXPECT_EQ(later->body, "");
  EXPECT_EQ(side_.journal.of(QStringLiteral("/async.txt complete")).size(), 1) << "one notice per request";

  host_.releaseKept();
  side_.thread.stop();
  context_.reset();
  EXPECT_TRUE(driver::RunUntilIdle(kWaitMs));
  // The cancelled handler goes from CEF's thread that cancelled it, whenever that lets go of it.
  EXPECT_TRUE(pumpUntil([&] { return laterHandler_.refs() == 1u; }));
  for (const Counted& object : hostObjects()) EXPECT_EQ(object.refs, 1u) << object.name;
  EXPECT_EQ(host_.refs(), 1u);
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
}

// Preferences of the host's context change on CEF's UI thread; elsewhere CEF refuses them and says
// nothing, and the host's error text is CEF's in every case.
TEST_F(NetworkE2E, ThePreferencesOfTheHostsContextChangeOnTheUiThreadOnly) {
  ASSERT_NO_FATAL_FAILURE(createContext());
  const QString languages = QStringLiteral("intl.accept_languages");
  auto stringValue = [&](const QString& text) {
    XJSComPtr<IJSApiCefValue> value;
    service_->CreateValue(value.put());
    if (value) value->SetString(text);
    return value;
  };
  auto preference = [&](const QString& name) {
    XJSComPtr<IJSApiCefValue> value;
    EXPECT_EQ(context_->GetPreference(name, value.put()), S_OK);
    return value ? value->GetString() : QStringLiteral("none");
  };

  EXPECT_TRUE(context_->CanSetPreference(languages));
  QString error = QStringLiteral("left from before");
  EXPECT_TRUE(context_->SetPreference(languages, stringValue(QStringLiteral("de-DE,de")).get(), error));
  EXPECT_EQ(error, QString()) << "success leaves no error text";
  EXPECT_EQ(preference(languages), QStringLiteral("de-DE,de"));
  EXPECT_FALSE(context_->SetPreference(QStringLiteral("no.such.preference"), stringValue("x").get(), error));
  EXPECT_EQ(error, QStringLiteral("Trying to modify an unregistered preference: no.such.preference"));

  // On CEF's IO thread and on a thread of the host's, nothing is set or read.
  struct OffThread {
    bool canSet = true;
    bool set = true;
    QString error = QStringLiteral("left from before");
    bool read = true;
  };
  auto tryOffTheUiThread = [&](OffThread* seen) {
    seen->canSet = context_->CanSetPreference(languages);
    seen->set = context_->SetPreference(languages, stringValue(QStringLiteral("fr-FR")).get(), seen->error);
    XJSComPtr<IJSApiCefValue> value;
    context_->GetPreference(languages, value.put());
    seen->read = bool(value);
  };
  OffThread onIo;
  JournalTask ioTask(&side_, QStringLiteral("preferences"), [&] { tryOffTheUiThread(&onIo); });
  ASSERT_TRUE(service_->PostTask(kIoThread, &ioTask));
  ASSERT_TRUE(pumpUntilJournalHas(QStringLiteral("preferences ran on IO")));
  OffThread onHostThread;
  side_.thread.post([&] {
    tryOffTheUiThread(&onHostThread);
    side_.journal.add(QStringLiteral("host thread tried on ") + side_.threadName());
  });
  ASSERT_TRUE(pumpUntilJournalHas(QStringLiteral("host thread tried on elsewhere")));
  for (const OffThread* seen : {&onIo, &onHostThread}) {
    EXPECT_FALSE(seen->canSet);
    EXPECT_FALSE(seen->set);
    EXPECT_EQ(seen->error, QString()) << "CEF refuses without a text, which replaces the host's";
    EXPECT_FALSE(seen->read);
  }
  EXPECT_EQ(preference(languages), QStringLiteral("de-DE,de")) << "what was refused changed nothing";

  // No value resets the preference to its default.
  EXPECT_TRUE(context_->SetPreference(languages, nullptr, error));
  EXPECT_EQ(preference(languages), QStringLiteral("en-US,en"));

  // CEF lets go of the task on its thread once it has run.
  EXPECT_TRUE(pumpUntil([&] { return ioTask.refs() == 1u; }));
  side_.thread.stop();
  context_.reset();
  for (const Counted& object : hostObjects()) EXPECT_EQ(object.refs, 1u) << object.name;
  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
}

}  // namespace
