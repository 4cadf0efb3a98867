// Browsers: creation, a navigation's handler sequence, popups, messages, crashes and closing.
#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_stream_resource_handler.h"

namespace {

using cef_test_driver::Page;

// Records every event it gets as text, and answers as the test sets it up.
class RecordingClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefLoadHandler,
                        public CefDisplayHandler,
                        public CefRequestHandler,
                        public CefResourceRequestHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  bool OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, const CefString& url, const CefString& name,
                     cef_window_open_disposition_t, bool, const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>& client,
                     CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&, bool*) override {
    add("popup " + url.ToString() + " " + name.ToString() + (frame->IsMain() ? " main" : " sub"));
    if (popup_client) client = popup_client;
    return cancel_popup;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override {
    add("created " + std::to_string(b->GetIdentifier()));
    browser = b;
  }
  bool DoClose(CefRefPtr<CefBrowser>) override {
    add("doclose");
    return false;
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    add("beforeclose");
    browser = nullptr;
  }
  void OnLoadingStateChange(CefRefPtr<CefBrowser> b, bool loading, bool back, bool) override {
    keep(b, nullptr);
    add(std::string("loading ") + (loading ? "1" : "0") + (back ? " back" : ""));
  }
  void OnLoadStart(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, TransitionType) override {
    keep(b, f);
    add("start " + where(f));
  }
  void OnLoadEnd(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, int status) override {
    keep(b, f);
    if (f->IsMain()) main_frame_at_end = f->GetIdentifier();
    add("end " + where(f) + " " + std::to_string(status));
  }
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, ErrorCode code, const CefString&,
                   const CefString& url) override {
    add("error " + where(f) + " " + std::to_string(code) + " " + url.ToString());
  }
  void OnAddressChange(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, const CefString& url) override {
    add("address " + url.ToString() + (f->IsMain() ? "" : " sub"));
  }
  void OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) override { add("title " + title.ToString()); }
  void OnFaviconURLChange(CefRefPtr<CefBrowser>, const std::vector<CefString>& icons) override {
    add("icons " + std::to_string(icons.size()) + " " + icons.front().ToString());
  }
  void OnLoadingProgressChange(CefRefPtr<CefBrowser>, double progress) override {
    if (record_progress) add("progress " + std::to_string(static_cast<int>(progress * 100)));
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, CefRefPtr<CefRequest> r, bool,
                      bool redirect) override {
    const std::string url = r->GetURL().ToString();
    add("browse " + url + (redirect ? " redirect" : "") + (f->IsMain() ? "" : " sub"));
    if (!CefCurrentlyOn(TID_UI)) add("browse off the UI thread");
    r->SetURL("http://changed/");  // the request is read-only here
    if (r->GetURL().ToString() != url) add("request was writable");
    return url == cancel_url;
  }
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                 CefRefPtr<CefRequest> r, bool nav, bool, const CefString&,
                                                                 bool&) override {
    if (!CefCurrentlyOn(TID_IO)) add("resource handler off the IO thread");
    if (!nav) add("not a navigation");
    if (!resource_events) return nullptr;
    add("resource " + r->GetURL().ToString());
    return this;
  }
  ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                                   CefRefPtr<CefRequestCallback> callback) override {
    noteRequest(r);
    r->SetHeaderByName("X-Custom", "on", true);
    add("beforeload " + r->GetHeaderByName("X-Custom").ToString());
    if (async_callback) {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_ = callback;
      return RV_CONTINUE_ASYNC;
    }
    return block_resources ? RV_CANCEL : RV_CONTINUE;
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                  CefRefPtr<CefRequest>) override {
    if (stream_body.empty()) return nullptr;
    CefResponse::HeaderMap headers;
    headers.emplace("X-From", "stream");
    return new CefStreamResourceHandler(201, "Created", "text/html", headers,
                                        CefStreamReader::CreateForData(&stream_body[0], stream_body.size()));
  }
  void OnResourceRedirect(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest>, CefRefPtr<CefResponse>,
                          CefString& new_url) override {
    add("redirect " + new_url.ToString());
  }
  void OnResourceLoadComplete(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                              CefRefPtr<CefResponse> response, URLRequestStatus status, int64 length) override {
    noteRequest(r);
    add("complete " + std::to_string(response->GetStatus()) + (status == UR_SUCCESS ? " ok" : " failed") +
        (length > 0 ? " " + std::to_string(length) + " " + response->GetHeaderByName("x-from").ToString() : ""));
  }
  void OnRenderViewReady(CefRefPtr<CefBrowser>) override { add("viewready"); }
  void OnDocumentAvailableInMainFrame(CefRefPtr<CefBrowser>) override { add("document"); }
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser>, TerminationStatus status) override {
    add("terminated " + std::to_string(status));
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> f, CefProcessId source,
                                CefRefPtr<CefProcessMessage> m) override {
    add("message " + m->GetName().ToString() + " " + std::to_string(m->GetArgumentList()->GetInt(0)) +
        (source == PID_RENDERER ? " from renderer" : "") + (m->IsReadOnly() ? " readonly" : "") + " " + where(f));
    return true;
  }

  // The callback of an asynchronous resource load, taken on the test thread.
  CefRefPtr<CefRequestCallback> takePending() {
    std::lock_guard<std::mutex> lock(mutex_);
    CefRefPtr<CefRequestCallback> p;
    p.swap(pending_);
    return p;
  }

  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(events_);
    return out;
  }

  // The requests OnBeforeResourceLoad and OnResourceLoadComplete got, by identifier and object.
  std::vector<std::pair<uint64, CefRequest*>> requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // The browsers and frames the load handler got, kept alive while keep_objects holds.
  std::vector<CefRefPtr<CefBrowser>> kept_browsers;
  std::vector<CefRefPtr<CefFrame>> kept_frames;
  bool keep_objects = false;
  int64 main_frame_at_end = 0;

  CefRefPtr<CefBrowser> browser;
  std::string cancel_url;
  bool cancel_popup = false;
  bool resource_events = false;
  bool block_resources = false;
  bool async_callback = false;
  bool record_progress = false;
  std::string stream_body;  // non-empty: resources come from a stream resource handler
  CefRefPtr<CefClient> popup_client;

 private:
  static std::string where(CefRefPtr<CefFrame> f) { return f->IsMain() ? "main" : "sub:" + f->GetName().ToString(); }
  void add(const std::string& e) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e);
  }
  void keep(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f) {
    if (!keep_objects) return;
    kept_browsers.push_back(b);
    if (f) kept_frames.push_back(f);
  }
  void noteRequest(CefRefPtr<CefRequest> r) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.emplace_back(r->GetIdentifier(), r.get());
  }
  std::vector<std::pair<uint64, CefRequest*>> requests_;
  std::mutex mutex_;
  std::vector<std::string> events_;
  CefRefPtr<CefRequestCallback> pending_;
  IMPLEMENT_REFCOUNTING(RecordingClient);
};

class BrowserTest : public CefProcessTest {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    client_ = new RecordingClient();
    Page blank;
    blank.title = "Start";
    cef_test_driver::DefinePage("http://start/", blank);
    // The global context lives as long as CEF: it belongs to what was there before.
    EXPECT_TRUE(CefRequestContext::GetGlobalContext());
    live_ = cef_test_driver::LiveObjects();
  }
  void TearDown() override {
    if (client_->browser) {
      client_->browser->GetHost()->CloseBrowser(true);
      EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    }
    EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
    cef_test_driver::ClearRecords();  // what the runtime received
    EXPECT_EQ(cef_test_driver::LiveObjects(), live_) << "runtime objects are left after the browsers closed";
    CefProcessTest::TearDown();
    EXPECT_TRUE(client_->HasOneRef()) << "the runtime still holds the client";
  }
  // Creates a browser on http://start/ and forgets its events.
  CefRefPtr<CefBrowser> open() {
    CefWindowInfo info;
    CefBrowserSettings settings;
    EXPECT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), "http://start/", settings, nullptr, nullptr));
    EXPECT_FALSE(client_->browser) << "OnAfterCreated comes later, on TID_UI";
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    client_->take();
    return client_->browser;
  }
  std::vector<std::string> navigate(const std::string& url) {
    client_->browser->GetMainFrame()->LoadURL(url);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    return client_->take();
  }

  CefRefPtr<RecordingClient> client_;
  cef_test_driver::ObjectCounts live_;
};

TEST_F(BrowserTest, CreationGivesIdsFromOneAndAMainFrame) {
  CefRefPtr<CefBrowser> b = open();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->GetIdentifier(), 1);
  EXPECT_FALSE(b->IsPopup());
  EXPECT_TRUE(b->GetMainFrame()->IsMain());
  EXPECT_GT(b->GetMainFrame()->GetIdentifier(), 0);
  EXPECT_EQ(b->GetMainFrame()->GetURL().ToString(), "http://start/");
  EXPECT_TRUE(b->GetHost()->GetWindowHandle());
  EXPECT_TRUE(b->GetHost()->GetClient() == client_);

  CefWindowInfo info;
  CefBrowserSettings settings;
  CefRefPtr<RecordingClient> other = new RecordingClient();
  CefRefPtr<CefBrowser> second = CefBrowserHost::CreateBrowserSync(info, other.get(), "", settings, nullptr, nullptr);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetIdentifier(), 2);
  EXPECT_EQ(other->take(), std::vector<std::string>{"created 2"});  // synchronously, no navigation
  EXPECT_NE(second->GetHost()->GetWindowHandle(), b->GetHost()->GetWindowHandle());
  second->GetHost()->CloseBrowser(false);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(other->take(), (std::vector<std::string>{"doclose", "beforeclose"}));
  EXPECT_FALSE(second->IsValid());
}

TEST_F(BrowserTest, OnTidUiDoCloseRunsAtOnceAndTryCloseBrowserWaitsForIt) {
  CefRefPtr<CefBrowser> b = open();
  ASSERT_TRUE(b);
  CefRefPtr<CefBrowserHost> host = b->GetHost();
  std::atomic<int> offUi{-1};
  CefPostTask(TID_IO, new LambdaTask([&] {
    offUi = host->TryCloseBrowser() ? 1 : 0;
    CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); }));
  }));
  CefRunMessageLoop();
  EXPECT_EQ(offUi, 0);
  EXPECT_TRUE(client_->take().empty()) << "TryCloseBrowser off TID_UI started a close";

  EXPECT_FALSE(host->TryCloseBrowser()) << "the close it starts is pending";
  EXPECT_EQ(client_->take(), std::vector<std::string>{"doclose"}) << "DoClose did not run at once";
  EXPECT_TRUE(host->TryCloseBrowser()) << "DoClose let the close go ahead";
  EXPECT_TRUE(client_->take().empty()) << "OnBeforeClose before the window went";
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(), std::vector<std::string>{"beforeclose"});
  EXPECT_TRUE(host->TryCloseBrowser());
  EXPECT_FALSE(b->IsValid());
}

struct NavigationCase {
  const char* name;
  std::string url;
  Page page;
  std::string cancel_url;
  std::vector<std::string> expected;
  bool defined = true;  // false: no page has the URL
};

void PrintTo(const NavigationCase& c, std::ostream* os) { *os << c.name; }

class NavigationTest : public BrowserTest, public ::testing::WithParamInterface<NavigationCase> {};

Page pageWith(int status, const std::string& title, const std::string& redirect = "", int error = 0) {
  Page p;
  p.status = status;
  p.title = title;
  p.redirect_to = redirect;
  p.error_code = error;
  return p;
}

TEST_P(NavigationTest, HandlerSequence) {
  const NavigationCase& c = GetParam();
  open();
  if (c.defined) cef_test_driver::DefinePage(c.url, c.page);
  cef_test_driver::DefinePage("http://target/", pageWith(200, "Target"));
  client_->cancel_url = c.cancel_url;
  EXPECT_EQ(navigate(c.url), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationTest,
    ::testing::Values(
        NavigationCase{"Allowed", "http://a/", pageWith(200, "A"), "",
                       {"loading 1", "browse http://a/", "start main", "address http://a/", "document",
                        "title A", "end main 200", "loading 0 back"}},
        NavigationCase{"Cancelled", "http://a/", pageWith(200, "A"), "http://a/",
                       {"loading 1", "browse http://a/", "error main -3 http://a/", "loading 0"}},
        NavigationCase{"Redirected", "http://a/", pageWith(200, "A", "http://target/"), "",
                       {"loading 1", "browse http://a/", "browse http://target/ redirect", "start main",
                        "address http://target/", "document", "title Target", "end main 200", "loading 0 back"}},
        NavigationCase{"RedirectCancelled", "http://a/", pageWith(200, "A", "http://target/"), "http://target/",
                       {"loading 1", "browse http://a/", "browse http://target/ redirect",
                        "error main -3 http://target/", "loading 0"}},
        NavigationCase{"Failed", "http://a/", pageWith(0, "", "", ERR_CONNECTION_REFUSED), "",
                       {"loading 1", "browse http://a/", "error main -102 http://a/", "loading 0"}},
        NavigationCase{"Unknown", "http://nowhere/", Page(), "", {"loading 1", "browse http://nowhere/",
                       "error main -105 http://nowhere/", "loading 0"}, false}),
    [](const ::testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

TEST_F(BrowserTest, SubFramesLoadBeforeTheMainFrameEnds) {
  open();
  Page page = pageWith(200, "Outer");
  page.sub_frames = {{"left", "http://left/"}, {"right", "http://right/"}};
  cef_test_driver::DefinePage("http://outer/", page);
  cef_test_driver::DefinePage("http://left/", pageWith(200, "L"));
  cef_test_driver::DefinePage("http://right/", pageWith(404, "R"));
  client_->cancel_url = "http://right/";
  // The cancelled sub-frame fails on its own; only the main frame's address is announced.
  const std::vector<std::string> expected = {
      "loading 1", "browse http://outer/", "start main", "address http://outer/", "document", "title Outer",
      "browse http://left/ sub", "browse http://right/ sub", "error sub:right -3 http://right/",
      "start sub:left", "end sub:left 200", "end main 200", "loading 0 back"};
  EXPECT_EQ(navigate("http://outer/"), expected);
  CefRefPtr<CefBrowser> b = client_->browser;
  EXPECT_EQ(b->GetFrameCount(), 3u);
  CefRefPtr<CefFrame> left = b->GetFrame("left");
  ASSERT_TRUE(left);
  EXPECT_EQ(left->GetParent()->GetIdentifier(), b->GetMainFrame()->GetIdentifier());

  // The page navigates its sub-frame itself.
  ASSERT_TRUE(cef_test_driver::NavigateFrame(b->GetIdentifier(), left->GetIdentifier(), "http://target/", true));
  cef_test_driver::DefinePage("http://target/", pageWith(200, "T"));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(), (std::vector<std::string>{"loading 1 back", "browse http://target/ sub",
                                                       "start sub:left", "end sub:left 200", "loading 0 back"}));
  // A new main document drops the old sub-frames.
  navigate("http://start/");
  EXPECT_FALSE(left->IsValid());
  EXPECT_EQ(b->GetFrameCount(), 1u);
}

TEST_F(BrowserTest, ResourceRequestHandlerRunsOnIo) {
  open();
  client_->resource_events = true;
  cef_test_driver::DefinePage("http://a/", pageWith(201, "A", "http://target/"));
  cef_test_driver::DefinePage("http://target/", pageWith(200, "T"));
  const auto events = navigate("http://a/");
  // One request through the redirect: its handler is asked for once, OnBeforeResourceLoad comes
  // for each leg, and it completes once, after the commit.
  const std::vector<std::string> expected = {
      "loading 1", "browse http://a/", "resource http://a/", "beforeload on", "redirect http://target/",
      "browse http://target/ redirect", "beforeload on", "start main", "address http://target/",
      "complete 200 ok", "document", "title T", "end main 200", "loading 0 back"};
  EXPECT_EQ(events, expected);
  const auto requests = client_->requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_NE(requests[0].first, 0u);
  for (const auto& r : requests) {
    EXPECT_EQ(r.first, requests[0].first);
    EXPECT_EQ(r.second, requests[0].second) << "one request object through the redirect";
  }

  // A cancelled request completes too (CEF: OnResourceLoadComplete comes for every request).
  client_->block_resources = true;
  const auto blocked = navigate("http://target/");
  ASSERT_EQ(blocked.size(), 7u);
  EXPECT_EQ(blocked[4], "complete 0 failed");
  EXPECT_EQ(blocked[5], "error main -3 http://target/");
}

TEST_F(BrowserTest, ResourceHandlerSuppliesTheResponse) {
  open();
  client_->resource_events = true;
  client_->stream_body = "<p>hello</p>";
  const auto events = navigate("http://undefined/");  // no page needed: the handler answers
  const std::vector<std::string> expected = {
      "loading 1", "browse http://undefined/", "resource http://undefined/", "beforeload on", "start main",
      "address http://undefined/", "complete 201 ok 12 stream", "document", "title http://undefined/",
      "end main 201", "loading 0 back"};
  EXPECT_EQ(events, expected);
}

TEST_F(BrowserTest, AsynchronousResourceLoadWaitsForTheCallback) {
  open();
  client_->resource_events = true;
  client_->async_callback = true;
  cef_test_driver::DefinePage("http://a/", pageWith(200, "A"));
  client_->browser->GetMainFrame()->LoadURL("http://a/");
  EXPECT_FALSE(cef_test_driver::RunUntilIdle(200)) << "the load waits for the callback";
  CefRefPtr<CefRequestCallback> callback = client_->takePending();
  ASSERT_TRUE(callback);
  callback->Continue(true);
  callback = nullptr;
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take().back(), "loading 0 back");
  EXPECT_EQ(client_->browser->GetMainFrame()->GetURL().ToString(), "http://a/");
}

TEST_F(BrowserTest, PopupsGoThroughOnBeforePopup) {
  CefRefPtr<CefBrowser> opener = open();
  const int64 main = opener->GetMainFrame()->GetIdentifier();
  client_->cancel_popup = true;
  ASSERT_TRUE(cef_test_driver::OpenPopup(1, main, "http://start/", "win", WOD_NEW_POPUP, true));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(), std::vector<std::string>{"popup http://start/ win main"});
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 1);

  CefRefPtr<RecordingClient> popupClient = new RecordingClient();
  client_->cancel_popup = false;
  client_->popup_client = popupClient.get();
  ASSERT_TRUE(cef_test_driver::OpenPopup(1, main, "http://start/", "win", WOD_NEW_POPUP, true));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  ASSERT_TRUE(popupClient->browser);
  EXPECT_TRUE(popupClient->browser->IsPopup());
  EXPECT_EQ(popupClient->browser->GetHost()->GetOpenerWindowHandle(), opener->GetHost()->GetWindowHandle());
  const auto events = popupClient->take();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "created 2");
  popupClient->browser->GetHost()->CloseBrowser(true);
  client_->popup_client = nullptr;
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_TRUE(popupClient->HasOneRef());
}

TEST_F(BrowserTest, ProcessMessagesCrashesAndScripts) {
  CefRefPtr<CefBrowser> b = open();
  CefRefPtr<CefFrame> main = b->GetMainFrame();
  // Sending takes the contents: the message and references into its arguments become invalid,
  // and what arrives is a read-only message of its own.
  CefRefPtr<CefProcessMessage> out = CefProcessMessage::Create("ToRenderer");
  out->GetArgumentList()->SetString(0, "x");
  out->GetArgumentList()->SetDictionary(1, CefDictionaryValue::Create());
  CefRefPtr<CefDictionaryValue> inner = out->GetArgumentList()->GetDictionary(1);
  main->SendProcessMessage(PID_RENDERER, out);
  EXPECT_FALSE(out->IsValid());
  EXPECT_FALSE(out->GetArgumentList()->IsValid());
  EXPECT_FALSE(inner->IsValid());
  EXPECT_FALSE(out->Copy());
  main->SendProcessMessage(PID_RENDERER, out);  // an invalid message is not sent again
  const auto sent = cef_test_driver::MessagesToRenderer();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].browser_id, 1);
  EXPECT_EQ(sent[0].frame_id, main->GetIdentifier());
  EXPECT_NE(sent[0].message.get(), out.get());
  EXPECT_TRUE(sent[0].message->IsValid());
  EXPECT_TRUE(sent[0].message->IsReadOnly());
  EXPECT_EQ(sent[0].message->GetName().ToString(), "ToRenderer");
  EXPECT_EQ(sent[0].message->GetArgumentList()->GetString(0).ToString(), "x");
  EXPECT_FALSE(sent[0].message->GetArgumentList()->SetInt(0, 1));

  main->ExecuteJavaScript("doSomething()", "http://start/", 3);
  const auto scripts = cef_test_driver::ExecutedScripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].code, "doSomething()");
  EXPECT_EQ(scripts[0].start_line, 3);

  CefRefPtr<CefProcessMessage> in = CefProcessMessage::Create("FromRenderer");
  in->GetArgumentList()->SetInt(0, 7);
  ASSERT_TRUE(cef_test_driver::SendProcessMessageToBrowser(1, main->GetIdentifier(), in));
  EXPECT_FALSE(in->IsValid());
  EXPECT_FALSE(cef_test_driver::SendProcessMessageToBrowser(1, main->GetIdentifier(), in));
  ASSERT_TRUE(cef_test_driver::CrashRenderProcess(1, TS_PROCESS_CRASHED));
  EXPECT_FALSE(cef_test_driver::CrashRenderProcess(99, TS_PROCESS_CRASHED));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(),
            (std::vector<std::string>{"message FromRenderer 7 from renderer readonly main", "terminated 2"}));
}

TEST_F(BrowserTest, HistoryAndReload) {
  CefRefPtr<CefBrowser> b = open();
  cef_test_driver::DefinePage("http://a/", pageWith(200, "A"));
  navigate("http://a/");
  EXPECT_TRUE(b->CanGoBack());
  b->GoBack();
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(b->GetMainFrame()->GetURL().ToString(), "http://start/");
  EXPECT_TRUE(b->CanGoForward());
  EXPECT_FALSE(b->CanGoBack());
  client_->take();
  b->Reload();
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take().at(1), "browse http://start/");
  const auto loaded = cef_test_driver::LoadedUrls();
  EXPECT_EQ(loaded, (std::vector<std::string>{"http://start/", "http://a/", "http://start/", "http://start/"}));
}

// Every crossing hands out a new proxy: pointers differ, IsSame and identifiers do not.
TEST_F(BrowserTest, BrowsersAndFramesAreFreshProxiesAtEveryCrossing) {
  CefRefPtr<CefBrowser> b = open();
  cef_test_driver::DefinePage("http://start/again", pageWith(200, "Again"));
  client_->keep_objects = true;
  navigate("http://start/again");
  client_->keep_objects = false;
  std::vector<CefRefPtr<CefBrowser>> browsers;
  browsers.swap(client_->kept_browsers);
  std::vector<CefRefPtr<CefFrame>> frames;
  frames.swap(client_->kept_frames);
  browsers.push_back(b->GetHost()->GetBrowser());
  browsers.push_back(b->GetMainFrame()->GetBrowser());
  ASSERT_GE(browsers.size(), 6u);  // loading 1, start, end, loading 0 and the getters
  for (size_t i = 0; i < browsers.size(); ++i) {
    EXPECT_NE(browsers[i].get(), b.get()) << i;
    EXPECT_TRUE(browsers[i]->IsSame(b)) << i;
    EXPECT_TRUE(b->IsSame(browsers[i])) << i;
    EXPECT_EQ(browsers[i]->GetIdentifier(), b->GetIdentifier());
    for (size_t j = 0; j < i; ++j) EXPECT_NE(browsers[i].get(), browsers[j].get()) << i << " " << j;
  }
  const int64 main = b->GetMainFrame()->GetIdentifier();
  frames.push_back(b->GetMainFrame());
  frames.push_back(b->GetMainFrame());
  frames.push_back(b->GetFrame(main));
  frames.push_back(b->GetFrame(CefString()));
  frames.push_back(b->GetFocusedFrame());
  ASSERT_GE(frames.size(), 7u);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i]->GetIdentifier(), main) << i;
    for (size_t j = 0; j < i; ++j) EXPECT_NE(frames[i].get(), frames[j].get()) << i << " " << j;
  }
  EXPECT_NE(b->GetHost().get(), b->GetHost().get());
  EXPECT_EQ(b->GetHost()->GetWindowHandle(), b->GetHost()->GetWindowHandle());

  // Another browser is not the same.
  CefWindowInfo info;
  CefBrowserSettings settings;
  CefRefPtr<RecordingClient> other = new RecordingClient();
  CefRefPtr<CefBrowser> second = CefBrowserHost::CreateBrowserSync(info, other.get(), "", settings, nullptr, nullptr);
  ASSERT_TRUE(second);
  EXPECT_FALSE(second->IsSame(b));
  EXPECT_FALSE(b->IsSame(second));
  EXPECT_NE(second.get(), other->browser.get());
  EXPECT_TRUE(second->IsSame(other->browser));
  second->GetHost()->CloseBrowser(true);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
}

struct SiteCase {
  const char* name;
  std::string from, to;
  bool same_frame;  // the main frame keeps its render frame
};

void PrintTo(const SiteCase& c, std::ostream* os) { *os << c.name; }

class MainFrameSiteTest : public BrowserTest, public ::testing::WithParamInterface<SiteCase> {};

// A document of another site gets a new render frame: a new main frame object and identifier,
// while the old frame is gone. OnBeforeBrowse still sees the old one; OnLoadEnd the new.
TEST_P(MainFrameSiteTest, MainFrameIdentifierChangesOnlyAcrossSites) {
  const SiteCase& c = GetParam();
  CefRefPtr<CefBrowser> b = open();
  cef_test_driver::DefinePage(c.from, pageWith(200, "From"));
  cef_test_driver::DefinePage(c.to, pageWith(200, "To"));
  navigate(c.from);
  CefRefPtr<CefFrame> before = b->GetMainFrame();
  const int64 id = before->GetIdentifier();
  ASSERT_EQ(navigate(c.to).back(), "loading 0 back");
  const int64 now = b->GetMainFrame()->GetIdentifier();
  EXPECT_EQ(client_->main_frame_at_end, now);
  EXPECT_EQ(b->GetMainFrame()->GetURL().ToString(), c.to);
  EXPECT_EQ(b->GetFrameCount(), 1u);
  if (c.same_frame) {
    EXPECT_EQ(now, id);
    EXPECT_TRUE(before->IsValid());
  } else {
    EXPECT_NE(now, id);
    EXPECT_FALSE(before->IsValid());
    EXPECT_FALSE(b->GetFrame(id));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sites, MainFrameSiteTest,
    ::testing::Values(SiteCase{"SameHost", "http://site.test/a", "http://site.test/b", true},
                      SiteCase{"SubDomains", "http://www.site.test/", "http://docs.Site.test/x", true},
                      SiteCase{"Ports", "http://site.test:81/", "http://site.test:82/", true},
                      SiteCase{"AboutBlank", "http://site.test/", "about:blank", true},
                      SiteCase{"Scheme", "http://site.test/", "https://site.test/", false},
                      SiteCase{"OtherSite", "http://www.site.test/", "http://www.other.test/", false},
                      SiteCase{"Addresses", "http://10.0.0.1/", "http://10.0.0.2/", false}),
    [](const ::testing::TestParamInfo<SiteCase>& info) { return std::string(info.param.name); });

// After a render-process crash the next document gets a new render view (OnRenderViewReady
// again) and a new main frame, even on the same site.
TEST_F(BrowserTest, ARenderProcessCrashGivesTheNextDocumentANewViewAndMainFrame) {
  CefRefPtr<CefBrowser> b = open();
  cef_test_driver::DefinePage("http://start/again", pageWith(200, "Again"));
  const auto viewReady = [](const std::vector<std::string>& events) {
    return std::count(events.begin(), events.end(), "viewready");
  };
  CefRefPtr<CefFrame> main = b->GetMainFrame();
  const int64 id = main->GetIdentifier();
  EXPECT_EQ(viewReady(navigate("http://start/again")), 0);
  EXPECT_EQ(b->GetMainFrame()->GetIdentifier(), id);

  ASSERT_TRUE(cef_test_driver::CrashRenderProcess(b->GetIdentifier(), TS_PROCESS_CRASHED));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->take(), std::vector<std::string>{"terminated 2"});
  EXPECT_EQ(viewReady(navigate("http://start/again")), 1);
  EXPECT_NE(b->GetMainFrame()->GetIdentifier(), id);
  EXPECT_FALSE(main->IsValid());
  EXPECT_EQ(viewReady(navigate("http://start/")), 0);
}

}  // namespace

namespace {

class PaintClient : public CefClient, public CefRenderHandler {
 public:
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  void GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override { rect = CefRect(0, 0, 4, 3); }
  void OnPaint(CefRefPtr<CefBrowser>, PaintElementType type, const RectList& dirty, const void* buffer, int width,
               int height) override {
    paints.push_back(std::to_string(type) + " " + std::to_string(width) + "x" + std::to_string(height) + " " +
                     std::to_string(dirty.size()) + (buffer ? " buffer" : ""));
  }
  std::vector<std::string> paints;
  IMPLEMENT_REFCOUNTING(PaintClient);
};

TEST_F(BrowserTest, WindowlessBrowserPaintsItsView) {
  CefRefPtr<PaintClient> client = new PaintClient();
  CefWindowInfo info;
  info.SetAsWindowless(nullptr);
  CefBrowserSettings settings;
  CefRefPtr<CefBrowser> b = CefBrowserHost::CreateBrowserSync(info, client.get(), "http://start/", settings, nullptr,
                                                              nullptr);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->GetHost()->IsWindowRenderingDisabled());
  EXPECT_FALSE(b->GetHost()->GetWindowHandle());
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client->paints, std::vector<std::string>{"0 4x3 1 buffer"});
  b->GetHost()->CloseBrowser(true);
  b = nullptr;
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_TRUE(client->HasOneRef());
}

}  // namespace

namespace {

class Capture : public CefStringVisitor {
 public:
  explicit Capture(std::vector<std::string>* out) : out_(out) {}
  void Visit(const CefString& s) override { out_->push_back(s.ToString()); }

 private:
  std::vector<std::string>* out_;
  IMPLEMENT_REFCOUNTING(Capture);
};

TEST_F(BrowserTest, FramesHandOutTheirDocument) {
  Page page = pageWith(200, "Doc");
  page.text = "visible words";
  page.favicon_urls = {"http://doc/favicon.ico"};
  cef_test_driver::DefinePage("http://doc/", page);
  open();
  client_->record_progress = true;
  EXPECT_EQ(navigate("http://doc/"),
            (std::vector<std::string>{"loading 1", "progress 0", "browse http://doc/", "start main",
                                      "address http://doc/", "document", "title Doc", "icons 1 http://doc/favicon.ico",
                                      "end main 200", "loading 0 back", "progress 100"}));
  std::vector<std::string> seen;
  client_->browser->GetMainFrame()->GetSource(new Capture(&seen));
  client_->browser->GetMainFrame()->GetText(new Capture(&seen));
  EXPECT_TRUE(seen.empty()) << "visitors are called later, on TID_UI";
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"<html><head><title>Doc</title></head><body></body></html>",
                                            "visible words"}));
}

// Holds the resource loads of chosen URLs until the test lets them go, and records the loading state.
class HoldingClient : public CefClient, public CefLoadHandler, public CefRequestHandler, public CefResourceRequestHandler {
 public:
  explicit HoldingClient(std::vector<std::string> held) : held_(std::move(held)) {}
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                 CefRefPtr<CefRequest>, bool, bool, const CefString&,
                                                                 bool&) override {
    return this;
  }
  ReturnValue OnBeforeResourceLoad(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> r,
                                   CefRefPtr<CefRequestCallback> callback) override {
    const std::string url = r->GetURL().ToString();
    if (std::find(held_.begin(), held_.end(), url) == held_.end()) return RV_CONTINUE;
    std::lock_guard<std::mutex> lock(mutex_);
    pending_[url] = callback;
    return RV_CONTINUE_ASYNC;
  }
  void OnLoadingStateChange(CefRefPtr<CefBrowser>, bool loading, bool, bool) override {
    std::lock_guard<std::mutex> lock(mutex_);
    states_.push_back(loading);
  }
  // Runs TID_UI (the test thread) until the load of url is held, then hands out its callback.
  CefRefPtr<CefRequestCallback> waitFor(const std::string& url) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = pending_.find(url);
        if (it != pending_.end()) {
          CefRefPtr<CefRequestCallback> c = it->second;
          pending_.erase(it);
          return c;
        }
      }
      if (std::chrono::steady_clock::now() > deadline) return nullptr;
      CefDoMessageLoopWork();
      std::this_thread::yield();
    }
  }
  std::vector<bool> states() {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_;
  }

 private:
  const std::vector<std::string> held_;
  std::mutex mutex_;
  std::map<std::string, CefRefPtr<CefRequestCallback>> pending_;
  std::vector<bool> states_;
  IMPLEMENT_REFCOUNTING(HoldingClient);
};

// A sub-frame's redirect comes back after a new main document has dropped the sub-frame: the
// redirect's load still ends, so the browser stops loading.
using LoadingStateTest = CefProcessTest;

TEST_F(LoadingStateTest, RedirectOfAFrameThatIsGoneEndsItsLoad) {
  Page outer = pageWith(200, "Outer");
  outer.sub_frames = {{"s", "http://s/"}};
  cef_test_driver::DefinePage("http://outer/", outer);
  cef_test_driver::DefinePage("http://s/", pageWith(200, "S", "http://t/"));
  cef_test_driver::DefinePage("http://t/", pageWith(200, "T"));
  cef_test_driver::DefinePage("http://next/", pageWith(200, "Next"));
  CefRefPtr<HoldingClient> client = new HoldingClient({"http://s/", "http://next/"});
  CefWindowInfo info;
  CefBrowserSettings settings;
  CefRefPtr<CefBrowser> b = CefBrowserHost::CreateBrowserSync(info, client.get(), "http://outer/", settings, nullptr, nullptr);
  ASSERT_TRUE(b);
  CefRefPtr<CefRequestCallback> sub = client->waitFor("http://s/");
  ASSERT_TRUE(sub);
  b->GetMainFrame()->LoadURL("http://next/");
  CefRefPtr<CefRequestCallback> next = client->waitFor("http://next/");
  ASSERT_TRUE(next);
  // TID_IO takes them in this order: the new main document is committed (dropping the sub-frame)
  // before the sub-frame's redirect comes back to TID_UI.
  next->Continue(true);
  sub->Continue(true);
  next = nullptr;
  sub = nullptr;
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_FALSE(b->IsLoading());
  const std::vector<bool> states = client->states();
  ASSERT_FALSE(states.empty());
  EXPECT_FALSE(states.back()) << "the browser never stopped loading";
  EXPECT_EQ(b->GetMainFrame()->GetURL().ToString(), "http://next/");
  b->GetHost()->CloseBrowser(true);
  b = nullptr;
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
}

}  // namespace
