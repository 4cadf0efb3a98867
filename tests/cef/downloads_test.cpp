// Downloads as CEF's download handler describes them: CanDownload, then updates "before and after
// OnBeforeDownload", OnBeforeDownload's callback continuing the download (cancelled "by default"
// when it is not), the item callback cancelling, pausing and resuming it, and each event with a
// download item of its own ("do not keep a reference to download_item outside of this method").
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "one_browser_fixture.h"

namespace {

// One update, in a line: state, bytes, percentage, speed, path.
std::string describe(CefRefPtr<CefDownloadItem> item) {
  const char* state = item->IsComplete() ? "complete" : item->IsCanceled() ? "canceled" : item->IsInProgress() ? "progress" : "?";
  return std::string(state) + " " + std::to_string(item->GetReceivedBytes()) + "/" + std::to_string(item->GetTotalBytes()) +
         " " + std::to_string(item->GetPercentComplete()) + "% " + std::to_string(item->GetCurrentSpeed()) + "B/s " +
         item->GetFullPath().ToString() + (item->GetEndTime().year != 0 ? " ended" : "");
}

class DownloadClient : public OneBrowserClient, public CefDownloadHandler {
 public:
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }

  bool CanDownload(CefRefPtr<CefBrowser>, const CefString& url, const CefString& method) override {
    events.push_back("can " + url.ToString() + " " + method.ToString());
    return allow;
  }
  void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    events.push_back("before " + name.ToString() + " " + describe(item) + " id " + std::to_string(item->GetId()) +
                     " url " + item->GetURL().ToString() + " original " + item->GetOriginalUrl().ToString() + " mime " +
                     item->GetMimeType().ToString() + " disposition " + item->GetContentDisposition().ToString() +
                     " suggested " + item->GetSuggestedFileName().ToString() +
                     (item->GetStartTime().year >= 2024 ? "" : " (no start time)"));
    items.push_back(item);
    if (continue_now) callback->Continue(path, false);
    else before_callback = callback;
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback> callback) override {
    events.push_back("update " + describe(item) + (CefCurrentlyOn(TID_UI) ? "" : " off the UI thread"));
    items.push_back(item);
    item_callback = callback;
  }

  bool allow = true, continue_now = true;
  std::string path = "/downloads/f.bin";
  std::vector<std::string> events;
  std::vector<CefRefPtr<CefDownloadItem>> items;
  CefRefPtr<CefBeforeDownloadCallback> before_callback;
  CefRefPtr<CefDownloadItemCallback> item_callback;
  IMPLEMENT_REFCOUNTING(DownloadClient);
};

class DownloadsTest : public OneBrowserTest<DownloadClient> {
 protected:
  void SetUp() override {
    OneBrowserTest::SetUp();
    ASSERT_TRUE(openBrowser("about:blank"));
    id_ = browserId();
  }
  void dropKept() override {
    client_->items.clear();
    client_->before_callback = nullptr;
    client_->item_callback = nullptr;
  }
  uint32 begin(int64 total, const std::string& url = "http://a.test/files/report.pdf?x=1") {
    cef_test_driver::Download d;
    d.url = url;
    d.original_url = "http://a.test/start";
    d.mime_type = "application/pdf";
    d.content_disposition = "attachment";
    d.total_bytes = total;
    const uint32 download = cef_test_driver::BeginDownload(id_, d);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    return download;
  }
  bool step(uint32 download, int64 bytes) {
    const bool ok = cef_test_driver::StepDownload(download, bytes);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    return ok;
  }
  int id_ = 0;
};

TEST_F(DownloadsTest, UpdatesComeBeforeAndAfterOnBeforeDownloadWithTheProgress) {
  const uint32 download = begin(300);
  ASSERT_NE(download, 0u);
  EXPECT_TRUE(step(download, 100));
  EXPECT_TRUE(step(download, 150));
  EXPECT_TRUE(step(download, 80)) << "the last step brings what is left";
  EXPECT_FALSE(step(download, 1)) << "complete: nothing more arrives";
  EXPECT_EQ(client_->events,
            (std::vector<std::string>{
                "can http://a.test/files/report.pdf?x=1 GET", "update progress 0/300 0% 0B/s ",
                "before report.pdf progress 0/300 0% 0B/s  id " + std::to_string(download) +
                    " url http://a.test/files/report.pdf?x=1 original http://a.test/start mime application/pdf "
                    "disposition attachment suggested report.pdf",
                "update progress 0/300 0% 0B/s /downloads/f.bin", "update progress 100/300 33% 100B/s /downloads/f.bin",
                "update progress 250/300 83% 150B/s /downloads/f.bin", "update complete 300/300 100% 0B/s /downloads/f.bin ended"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"download path /downloads/f.bin dialog 0"});
}

// Each event has an item of its own, a snapshot that is invalid once the event returned; two
// events of one download give two items with the same id.
TEST_F(DownloadsTest, EachEventHasADownloadItemOfItsOwnInvalidAfterIt) {
  const uint32 download = begin(10);
  ASSERT_GE(client_->items.size(), 3u);
  EXPECT_NE(client_->items[0].get(), client_->items[1].get());
  for (const auto& item : client_->items) {
    EXPECT_FALSE(item->IsValid());
    EXPECT_FALSE(item->IsInProgress());
    EXPECT_EQ(item->GetId(), 0u);
    EXPECT_EQ(item->GetURL().ToString(), "");
    EXPECT_EQ(item->GetTotalBytes(), 0);
  }
  // Read during its event, the id is the download's.
  EXPECT_NE(client_->events[2].find(" id " + std::to_string(download) + " "), std::string::npos);
  EXPECT_EQ(cef_test_driver::LiveObjects()["download item"], static_cast<int>(client_->items.size()))
      << "the client's references are the only ones";
}

// The item callback's answers change what the next update reports: pause stops the transfer (no
// step arrives while paused), resume takes it up, cancel ends it.
TEST_F(DownloadsTest, PauseResumeAndCancelShowInTheNextUpdate) {
  const uint32 download = begin(1000);
  ASSERT_TRUE(step(download, 100));
  CefRefPtr<CefDownloadItemCallback> callback = client_->item_callback;
  client_->events.clear();
  callback->Pause();
  EXPECT_TRUE(client_->events.empty()) << "answers take effect after the event, on TID_UI";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_FALSE(step(download, 100)) << "paused";
  std::thread([callback] { callback->Resume(); }).join();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_TRUE(step(download, 200));
  callback->Cancel();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_FALSE(step(download, 100)) << "cancelled";
  callback->Resume();
  callback->Cancel();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->events,
            (std::vector<std::string>{"update progress 100/1000 10% 0B/s /downloads/f.bin",
                                      "update progress 100/1000 10% 0B/s /downloads/f.bin",
                                      "update progress 300/1000 30% 200B/s /downloads/f.bin",
                                      "update canceled 300/1000 30% 0B/s /downloads/f.bin ended"}));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(),
            (std::vector<std::string>{"download path /downloads/f.bin dialog 0", "download pause", "download resume",
                                      "download cancel"}));
}

// OnBeforeDownload may continue later: bytes arrive meanwhile, without a path, and the download
// completes only once it has one. Without a path the suggested name goes to the temporary folder.
TEST_F(DownloadsTest, ADownloadCompletesOnlyOnceItsTargetIsKnown) {
  client_->continue_now = false;
  client_->path.clear();
  const uint32 download = begin(0, "http://a.test/");  // unknown size, no name in the URL
  EXPECT_TRUE(step(download, 40));
  EXPECT_TRUE(cef_test_driver::FinishDownload(download));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_FALSE(cef_test_driver::FinishDownload(download)) << "all there already";
  ASSERT_TRUE(client_->before_callback);
  CefRefPtr<CefBeforeDownloadCallback> callback = client_->before_callback;
  std::thread([callback] { callback->Continue("", true); }).join();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  callback->Continue("/elsewhere", false);  // once only
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  const std::string temp = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  const std::string path = (temp.back() == '/' ? temp : temp + "/") + "download";
  const std::vector<std::string> expected = {"can http://a.test/ GET", "update progress 0/0 -1% 0B/s ",
                                             "update progress 40/0 -1% 40B/s ", "update progress 40/0 -1% 0B/s " + path,
                                             "update complete 40/0 -1% 0B/s " + path + " ended"};
  std::vector<std::string> events = client_->events;
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[2].substr(0, 16), "before download ");
  events.erase(events.begin() + 2);
  EXPECT_EQ(events, expected);
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"download path  dialog 1"});
}

// "By default the download will be canceled": an OnBeforeDownload that never continues cancels it
// when its callback goes; CanDownload's false means no download at all.
TEST_F(DownloadsTest, ADownloadNotContinuedIsCancelledAndARefusedOneNeverStarts) {
  client_->continue_now = false;
  const uint32 download = begin(5);
  client_->before_callback = nullptr;
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->events.back(), "update canceled 0/5 0% 0B/s  ended");
  EXPECT_FALSE(step(download, 5));
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"download dropped"});

  client_->events.clear();
  client_->allow = false;
  const uint32 refused = begin(5);
  EXPECT_NE(refused, 0u);
  EXPECT_FALSE(step(refused, 5));
  EXPECT_EQ(client_->events, std::vector<std::string>{"can http://a.test/files/report.pdf?x=1 GET"});
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), (std::vector<std::string>{"download dropped", "download refused"}));
  EXPECT_EQ(cef_test_driver::BeginDownload(999, cef_test_driver::Download()), 0u) << "no such browser";
}

}  // namespace
