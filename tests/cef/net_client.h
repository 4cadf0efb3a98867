// A browser client for tests of the resource path: it records, as text, every resource event with
// the thread it came on and whether its request (and response) could be written, and answers
// through hooks a test sets before it navigates.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_dialog_handler.h"

// The thread a call came on: "ui", "io", a FILE or launcher thread by name, or "other" (a thread
// of none of CEF's names, as resource handlers get).
inline std::string ThreadName() {
  if (CefCurrentlyOn(TID_UI)) return "ui";
  if (CefCurrentlyOn(TID_IO)) return "io";
  if (CefCurrentlyOn(TID_FILE_BACKGROUND) || CefCurrentlyOn(TID_FILE_USER_VISIBLE) ||
      CefCurrentlyOn(TID_FILE_USER_BLOCKING))
    return "file";
  if (CefCurrentlyOn(TID_PROCESS_LAUNCHER)) return "launcher";
  return "other";
}

// Whether the object takes writes, tried on the object itself (restored after).
inline bool Writable(CefRefPtr<CefRequest> r) {
  const CefString before = r->GetMethod();
  r->SetMethod("PROBE");
  const bool writable = r->GetMethod() == "PROBE";
  if (writable) r->SetMethod(before);
  return writable;
}
inline bool Writable(CefRefPtr<CefResponse> r) {
  const CefString before = r->GetStatusText();
  r->SetStatusText("PROBE");
  const bool writable = r->GetStatusText() == "PROBE";
  if (writable) r->SetStatusText(before);
  return writable;
}

// Text events, safe from any thread, with a wait for one to arrive.
class EventLog {
 public:
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
    arrived_.notify_all();
  }
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(events_);
    return out;
  }
  std::vector<std::string> peek() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // Waits (running TID_UI's tasks meanwhile when called there) until an event starts with prefix.
  bool waitFor(const std::string& prefix, int timeout_ms = 10000) {
    auto has = [&] {
      for (const auto& e : events_)
        if (e.compare(0, prefix.size(), prefix) == 0) return true;
      return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> lock(mutex_);
    while (!has()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      if (CefCurrentlyOn(TID_UI)) {
        lock.unlock();
        CefDoMessageLoopWork();
        lock.lock();
        arrived_.wait_for(lock, std::chrono::milliseconds(5));
      } else {
        arrived_.wait_until(lock, deadline);
      }
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> events_;
};

class NetClient : public CefClient,
                  public CefLifeSpanHandler,
                  public CefLoadHandler,
                  public CefRequestHandler,
                  public CefResourceRequestHandler,
                  public CefCookieAccessFilter,
                  public CefDialogHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    log.add("beforeclose");
    browser = nullptr;
  }
  void OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, TransitionType) override {
    log.add("start " + where(f));
  }
  void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, int status) override {
    log.add("end " + where(f) + " " + std::to_string(status));
  }
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, ErrorCode code, const CefString&,
                   const CefString& url) override {
    log.add("error " + where(f) + " " + std::to_string(code) + " " + url.ToString());
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r, bool, bool redirect) override {
    if (record_browse) log.add("browse " + r->GetURL().ToString() + (redirect ? " redirect" : ""));
    return r->GetURL().ToString() == cancel_browse;
  }
  bool OnCertificateError(CefRefPtr<CefBrowser>, cef_errorcode_t error, const CefString& url,
                          CefRefPtr<CefSSLInfo> info, CefRefPtr<CefRequestCallback> callback) override {
    CefRefPtr<CefX509Certificate> cert = info ? info->GetX509Certificate() : nullptr;
    log.add("certificate " + std::to_string(error) + " " + url.ToString() + " " +
            (info ? std::to_string(info->GetCertStatus()) : "-") + " " +
            (cert ? cert->GetSubject()->GetCommonName().ToString() : "-") + " @" + ThreadName());
    if (certificate_answer < 0) return false;
    callback->Continue(certificate_answer == 1);
    return true;
  }

  bool OnFileDialog(CefRefPtr<CefBrowser>, FileDialogMode mode, const CefString& title, const CefString& path,
                    const std::vector<CefString>& filters, CefRefPtr<CefFileDialogCallback> callback) override {
    log.add("filedialog " + std::to_string(mode) + " " + title.ToString() + " " + path.ToString() + " " +
            std::to_string(filters.size()) + " @" + ThreadName());
    return file_dialog ? file_dialog(callback) : false;
  }

  // The resource path.
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                 CefRefPtr<CefRequest> r, bool nav, bool download,
                                                                 const CefString& initiator, bool& disable) override {
    log.add("rrh " + r->GetURL().ToString() + " nav=" + std::to_string(nav) + " download=" + std::to_string(download) +
            " initiator=" + initiator.ToString() + " ro=" + std::to_string(!Writable(r)) + " @" + ThreadName());
    disable = disable_default;
    return provide_rrh ? this : nullptr;
  }
  CefRefPtr<CefCookieAccessFilter> GetCookieAccessFilter(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                         CefRefPtr<CefRequest> r) override {
    log.add("filter? " + r->GetURL().ToString() + " ro=" + std::to_string(!Writable(r)) + " @" + ThreadName());
    return use_cookie_filter ? this : nullptr;
  }
  bool CanSendCookie(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                     const CefCookie& c) override {
    const std::string name = CefString(&c.name).ToString();
    log.add("send " + name + " " + r->GetURL().ToString() + " ro=" + std::to_string(!Writable(r)) + " @" + ThreadName());
    return std::find(refuse_cookies.begin(), refuse_cookies.end(), name) == refuse_cookies.end();
  }
  bool CanSaveCookie(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r, CefRefPtr<CefResponse> response,
                     const CefCookie& c) override {
    const std::string name = CefString(&c.name).ToString();
    log.add("save " + name + "@" + CefString(&c.domain).ToString() + CefString(&c.path).ToString() + " " +
            r->GetURL().ToString() +
            " ro=" + std::to_string(!Writable(response)) + " @" + ThreadName());
    return std::find(refuse_cookies.begin(), refuse_cookies.end(), name) == refuse_cookies.end();
  }
  ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                                   CefRefPtr<CefRequestCallback> callback) override {
    log.add("beforeload " + r->GetURL().ToString() + " rw=" + std::to_string(Writable(r)) + " cookie=" +
            r->GetHeaderByName("Cookie").ToString() + " @" + ThreadName());
    return before_load ? before_load(r, callback) : RV_CONTINUE;
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest> r) override {
    log.add("handler? " + r->GetURL().ToString() + " ro=" + std::to_string(!Writable(r)) + " @" + ThreadName());
    return resource_handler ? resource_handler(r) : nullptr;
  }
  void OnResourceRedirect(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                          CefRefPtr<CefResponse> response, CefString& new_url) override {
    log.add("redirect " + r->GetURL().ToString() + " -> " + new_url.ToString() + " " +
            std::to_string(response->GetStatus()) + " ro=" + std::to_string(!Writable(r) && !Writable(response)) +
            " @" + ThreadName());
    if (!redirect_to.empty()) new_url = redirect_to;
  }
  bool OnResourceResponse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                          CefRefPtr<CefResponse> response) override {
    log.add("response " + r->GetURL().ToString() + " " + std::to_string(response->GetStatus()) + " " +
            response->GetStatusText().ToString() +
            " ro=" + std::to_string(!Writable(response)) +
            " rw=" + std::to_string(Writable(r)) + " @" + ThreadName());
    return on_response ? on_response(r) : false;
  }
  CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                         CefRefPtr<CefRequest> r, CefRefPtr<CefResponse> response) override {
    log.add("filter " + r->GetURL().ToString() + " ro=" + std::to_string(!Writable(r) && !Writable(response)) + " @" +
            ThreadName());
    return filter ? filter() : nullptr;
  }
  void OnResourceLoadComplete(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                              CefRefPtr<CefResponse> response, URLRequestStatus status, int64 length) override {
    log.add("complete " + r->GetURL().ToString() + " " + std::to_string(status) + " " +
            std::to_string(response->GetError()) + " " + std::to_string(length) +
            " ro=" + std::to_string(!Writable(r) && !Writable(response)) + " @" + ThreadName());
  }
  void OnProtocolExecution(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                           bool& allow_os_execution) override {
    log.add("protocol " + r->GetURL().ToString() + " @" + ThreadName());
    allow_os_execution = allow_protocol;
  }

  EventLog log;
  CefRefPtr<CefBrowser> browser;
  // Hooks and answers, set before a navigation.
  bool record_browse = false;
  std::string cancel_browse;
  bool provide_rrh = true;
  bool disable_default = false;
  bool use_cookie_filter = false;
  bool allow_protocol = false;
  int certificate_answer = -1;  // -1: declines, 0 denies, 1 allows through the callback
  std::vector<std::string> refuse_cookies;  // the filter lets none of these be sent or saved
  std::string redirect_to;  // OnResourceRedirect changes the new URL to it
  std::function<ReturnValue(CefRefPtr<CefRequest>, CefRefPtr<CefRequestCallback>)> before_load;
  std::function<CefRefPtr<CefResourceHandler>(CefRefPtr<CefRequest>)> resource_handler;
  std::function<bool(CefRefPtr<CefRequest>)> on_response;
  std::function<CefRefPtr<CefResponseFilter>()> filter;
  std::function<bool(CefRefPtr<CefFileDialogCallback>)> file_dialog;

 private:
  static std::string where(CefRefPtr<CefFrame> f) { return f->IsMain() ? "main" : "sub:" + f->GetName().ToString(); }
  IMPLEMENT_REFCOUNTING(NetClient);
};

// A process with CEF and one browser of a NetClient on http://start/; what the browsers left is
// checked when it closes.
class NetTest : public CefProcessTest {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    client_ = new NetClient();
    cef_test_driver::DefinePage("http://start/", cef_test_driver::Page());
    ASSERT_TRUE(CefRequestContext::GetGlobalContext());
    CefRefPtr<CefRequestContext> browser_context = context();
    live_ = cef_test_driver::LiveObjects();
    CefWindowInfo info;
    CefBrowserSettings settings;
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), "http://start/", settings, nullptr, browser_context));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
    ASSERT_TRUE(client_->browser);
    client_->log.take();
    cef_test_driver::ClearRecords();
  }
  void TearDown() override {
    if (client_->browser) {
      client_->browser->GetHost()->CloseBrowser(true);
      EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    }
    client_->resource_handler = nullptr;
    client_->filter = nullptr;
    client_->before_load = nullptr;
    client_->on_response = nullptr;
    client_->file_dialog = nullptr;
    cef_test_driver::ClearRecords();
    EXPECT_EQ(cef_test_driver::LiveObjects(), live_) << "runtime objects are left after the browser closed";
    CefProcessTest::TearDown();
    EXPECT_TRUE(client_->HasOneRef()) << "the runtime still holds the client";
  }
  // The browser's request context (asked once, in SetUp); null: the global one.
  virtual CefRefPtr<CefRequestContext> context() { return nullptr; }

  std::vector<std::string> navigate(const std::string& url) {
    client_->browser->GetMainFrame()->LoadURL(url);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    return client_->log.take();
  }
  // The latest record of a request whose URL (as last sent) is url; a default one when there is none.
  static cef_test_driver::RequestRecord record(const std::string& url) {
    const auto records = cef_test_driver::RequestRecords();
    for (auto it = records.rbegin(); it != records.rend(); ++it)
      if (it->url == url) return *it;
    return cef_test_driver::RequestRecord();
  }
  static std::string header(const cef_test_driver::RequestRecord& r, const std::string& name) {
    for (const auto& h : r.headers)
      if (h.first == name) return h.second;
    return std::string();
  }

  CefRefPtr<NetClient> client_;
  cef_test_driver::ObjectCounts live_;
};

// The events that start with prefix, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& events, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if (e.compare(0, prefix.size(), prefix) == 0) out.push_back(e);
  return out;
}
// The events that name url (as a word), in order.
inline std::vector<std::string> Of(const std::vector<std::string>& events, const std::string& url) {
  std::vector<std::string> out;
  for (const auto& e : events)
    if ((" " + e + " ").find(" " + url + " ") != std::string::npos) out.push_back(e);
  return out;
}
