// Downloads, on TID_UI as in CEF: CanDownload, an update while the target is not yet known, then
// OnBeforeDownload; once its callback continues (asynchronously, as CEF does) the download has its
// path and reports it, and from then on each step of the driver's (one second of transfer) is an
// update with its progress, until the bytes are all there: complete. The item callbacks cancel,
// pause and resume, each reported by the next update. Every event gets a download item of its own,
// a snapshot that answers on TID_UI while the event runs and is invalid after it.
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "include/cef_client.h"
#include "include/cef_download_handler.h"
#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"
#include "runtime/runtime_periphery.h"

namespace fpcef {
namespace {

enum class DownloadState { kInProgress, kComplete, kCanceled };

// A download as the runtime keeps it; an item is a copy.
struct Download {
  uint32 id = 0;
  int browser_id = 0;
  cef_test_driver::Download d;
  std::string suggested_name;
  DownloadState state = DownloadState::kInProgress;
  int64 received = 0;
  int64 speed = 0;  // bytes of the last step
  CefTime start, end;
  std::string full_path;
  bool target_known = false;
  bool all_received = false;
  bool paused = false;
};

std::mutex downloadsMutex;
std::map<uint32, Download>& downloads() {  // guarded by downloadsMutex; changed on TID_UI
  static auto* d = new std::map<uint32, Download>();
  return *d;
}
std::atomic<uint32> nextDownloadId{1};

bool snapshot(uint32 id, Download* out) {
  std::lock_guard<std::mutex> lock(downloadsMutex);
  auto it = downloads().find(id);
  if (it == downloads().end()) return false;
  *out = it->second;
  return true;
}

// Changes the download under the lock: change answers whether anything changed.
template <class F>
bool update(uint32 id, F change) {
  std::lock_guard<std::mutex> lock(downloadsMutex);
  auto it = downloads().find(id);
  return it != downloads().end() && change(it->second);
}

class DownloadItem : public CefDownloadItem, public Lent {
 public:
  explicit DownloadItem(const Download& d) : Lent(TID_UI), d_(d) {}

  bool IsValid() override { return attached(); }
  bool IsInProgress() override { return usable() && d_.state == DownloadState::kInProgress; }
  bool IsComplete() override { return usable() && d_.state == DownloadState::kComplete; }
  bool IsCanceled() override { return usable() && d_.state == DownloadState::kCanceled; }
  int64 GetCurrentSpeed() override { return usable() ? d_.speed : 0; }
  int GetPercentComplete() override {
    if (!usable()) return 0;
    return d_.d.total_bytes > 0 ? static_cast<int>(d_.received * 100 / d_.d.total_bytes) : -1;
  }
  int64 GetTotalBytes() override { return usable() ? d_.d.total_bytes : 0; }
  int64 GetReceivedBytes() override { return usable() ? d_.received : 0; }
  CefTime GetStartTime() override { return usable() ? d_.start : CefTime(); }
  CefTime GetEndTime() override { return usable() ? d_.end : CefTime(); }
  CefString GetFullPath() override { return text(d_.full_path); }
  uint32 GetId() override { return usable() ? d_.id : 0; }
  CefString GetURL() override { return text(d_.d.url); }
  CefString GetOriginalUrl() override { return text(d_.d.original_url.empty() ? d_.d.url : d_.d.original_url); }
  CefString GetSuggestedFileName() override { return text(d_.suggested_name); }
  CefString GetContentDisposition() override { return text(d_.d.content_disposition); }
  CefString GetMimeType() override { return text(d_.d.mime_type); }

 private:
  CefString text(const std::string& field) const { return usable() ? CefString(field) : CefString(); }
  const Download d_;
  FP_COUNTED_REFCOUNTING(DownloadItem, kDownloadItem);
};

class DownloadItemCallback : public CefDownloadItemCallback {
 public:
  explicit DownloadItemCallback(uint32 id) : id_(id) {}
  void Cancel() override { post(&DownloadItemCallback::cancel); }
  void Pause() override { post(&DownloadItemCallback::pause); }
  void Resume() override { post(&DownloadItemCallback::resume); }

 private:
  // Always posted, as CEF's are: an answer given inside an update takes effect after it.
  void post(void (*f)(uint32)) {
    const uint32 id = id_;
    RunTracked(TID_UI, [f, id] { f(id); });
  }
  static void cancel(uint32 id);
  static void pause(uint32 id);
  static void resume(uint32 id);
  const uint32 id_;
  FP_COUNTED_REFCOUNTING(DownloadItemCallback, kCallback);
};

// TID_UI: the download's handler hears of its state now.
void notify(uint32 id) {
  Download d;
  if (!snapshot(id, &d)) return;
  CefRefPtr<CefBrowser> b = FindLiveBrowser(d.browser_id);
  CefRefPtr<CefDownloadHandler> h = HandlerOf(b, &CefClient::GetDownloadHandler);
  if (h) {
    CefRefPtr<DownloadItem> item = new DownloadItem(d);
    h->OnDownloadUpdated(BrowserOut(b), item.get(), new DownloadItemCallback(id));
    item->detach();
  }
  // A finished download is gone: later answers and steps find nothing.
  if (d.state != DownloadState::kInProgress) {
    std::lock_guard<std::mutex> lock(downloadsMutex);
    downloads().erase(id);
  }
}

void finish(Download& d, DownloadState state) {
  d.state = state;
  d.speed = 0;
  d.end.Now();
  if (state == DownloadState::kComplete && d.d.total_bytes > 0) d.received = d.d.total_bytes;
}

// TID_UI: complete once both the target and all the bytes are there, unless paused.
bool completeIfDone(Download& d) {
  if (d.state != DownloadState::kInProgress || !d.target_known || !d.all_received || d.paused) return false;
  finish(d, DownloadState::kComplete);
  return true;
}

// TID_UI: the download ends cancelled, if it had not ended yet; answer says who cancelled it.
void cancelDownload(uint32 id, const char* answer) {
  if (!update(id, [](Download& d) {
        if (d.state != DownloadState::kInProgress) return false;
        finish(d, DownloadState::kCanceled);
        return true;
      }))
    return;
  RecordAnswer(answer);
  notify(id);
}

void DownloadItemCallback::cancel(uint32 id) { cancelDownload(id, "download cancel"); }

void DownloadItemCallback::pause(uint32 id) {
  if (!update(id, [](Download& d) {
        if (d.state != DownloadState::kInProgress || d.paused) return false;
        d.paused = true;
        d.speed = 0;
        return true;
      }))
    return;
  RecordAnswer("download pause");
  notify(id);
}

void DownloadItemCallback::resume(uint32 id) {
  if (!update(id, [](Download& d) {
        if (d.state != DownloadState::kInProgress || !d.paused) return false;
        d.paused = false;
        completeIfDone(d);
        return true;
      }))
    return;
  RecordAnswer("download resume");
  notify(id);
}

// TID_UI: the path the handler chose (empty: the suggested name in the temporary folder).
void targetChosen(uint32 id, const std::string& path) {
  if (!update(id, [&](Download& d) {
        if (d.state != DownloadState::kInProgress || d.target_known) return false;
        d.full_path = !path.empty() ? path : (std::filesystem::temp_directory_path() / d.suggested_name).string();
        d.target_known = true;
        return true;
      }))
    return;
  notify(id);
  if (update(id, completeIfDone)) notify(id);
}

// Continued once; dropped without an answer, it cancels the download, as CEF's default is.
class BeforeDownloadCallback : public CefBeforeDownloadCallback {
 public:
  explicit BeforeDownloadCallback(uint32 id) : id_(id) {}
  ~BeforeDownloadCallback() override {
    if (answered_.exchange(true)) return;
    const uint32 id = id_;
    RunTracked(TID_UI, [id] { cancelDownload(id, "download dropped"); });
  }
  void Continue(const CefString& path, bool show_dialog) override {
    if (answered_.exchange(true)) return;
    const std::string p = path.ToString();
    RecordAnswer("download path " + p + " dialog " + std::to_string(show_dialog ? 1 : 0));
    const uint32 id = id_;
    RunTracked(TID_UI, [id, p] { targetChosen(id, p); });
  }

 private:
  const uint32 id_;
  std::atomic<bool> answered_{false};
  FP_COUNTED_REFCOUNTING(BeforeDownloadCallback, kCallback);
};

// The name CEF suggests: the page's, else the content disposition's file name, else the URL's last
// path segment, else "download".
std::string suggestedName(const cef_test_driver::Download& d) {
  if (!d.suggested_name.empty()) return d.suggested_name;
  const std::string& cd = d.content_disposition;
  const size_t at = cd.find("filename=");
  if (at != std::string::npos) {
    std::string name = cd.substr(at + 9);
    name = name.substr(0, name.find(';'));
    if (name.size() >= 2 && name.front() == '"') name = name.substr(1, name.find('"', 1) - 1);
    if (!name.empty()) return name;
  }
  std::string path = d.url.substr(0, d.url.find_first_of("?#"));
  const size_t scheme = path.find("://");
  if (scheme != std::string::npos) path = path.substr(scheme + 3);
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? std::string() : path.substr(slash + 1);
  return last.empty() ? "download" : last;
}

// TID_UI: a new download of the browser's.
void begin(CefRefPtr<CefBrowser> b, Download d) {
  CefRefPtr<CefDownloadHandler> h = HandlerOf(b, &CefClient::GetDownloadHandler);
  if (!h || !h->CanDownload(BrowserOut(b), d.d.url, "GET")) {
    RecordAnswer("download refused");
    return;
  }
  const uint32 id = d.id;
  const std::string name = d.suggested_name;
  {
    std::lock_guard<std::mutex> lock(downloadsMutex);
    downloads()[id] = d;
  }
  notify(id);
  Download now;
  if (!snapshot(id, &now)) return;
  CefRefPtr<DownloadItem> item = new DownloadItem(now);
  h->OnBeforeDownload(BrowserOut(b), item.get(), name, new BeforeDownloadCallback(id));
  item->detach();
}

uint32 startDownload(int browser_id, const cef_test_driver::Download& download, bool all_there) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(browser_id);
  if (!b) return 0;
  Download d;
  d.id = nextDownloadId++;
  d.browser_id = browser_id;
  d.d = download;
  if (d.d.total_bytes < 0) d.d.total_bytes = 0;
  d.suggested_name = suggestedName(download);
  d.start.Now();
  if (all_there) {
    d.received = d.d.total_bytes;
    d.all_received = true;
  }
  return RunTracked(TID_UI, [b, d] { begin(b, d); }) ? d.id : 0;
}

}  // namespace
}  // namespace fpcef

using namespace fpcef;

FP_CEF_ENTRY uint32 fpcef_driver_begin_download(int id, const cef_test_driver::Download& download) {
  return startDownload(id, download, false);
}

// A download whose bytes are all there at once.
FP_CEF_ENTRY bool fpcef_driver_download(int id, const std::string& url, const std::string& name, int64 total) {
  cef_test_driver::Download download;
  download.url = url;
  download.suggested_name = name;
  download.total_bytes = total;
  return startDownload(id, download, true) != 0;
}

FP_CEF_ENTRY bool fpcef_driver_step_download(uint32 id, int64 bytes) {
  Download d;
  if (bytes <= 0 || !snapshot(id, &d) || d.state != DownloadState::kInProgress || d.paused || d.all_received)
    return false;
  return RunTracked(TID_UI, [id, bytes] {
    const bool changed = update(id, [bytes](Download& d) {
      if (d.state != DownloadState::kInProgress || d.paused || d.all_received) return false;
      d.received += bytes;
      d.speed = bytes;
      if (d.d.total_bytes > 0 && d.received >= d.d.total_bytes) {
        d.received = d.d.total_bytes;
        d.all_received = true;
      }
      completeIfDone(d);
      return true;
    });
    if (changed) notify(id);
  });
}

FP_CEF_ENTRY bool fpcef_driver_finish_download(uint32 id) {
  Download d;
  if (!snapshot(id, &d) || d.state != DownloadState::kInProgress || d.all_received) return false;
  return RunTracked(TID_UI, [id] {
    const bool changed = update(id, [](Download& d) {
      if (d.state != DownloadState::kInProgress || d.all_received) return false;
      d.all_received = true;
      d.speed = 0;
      return completeIfDone(d);
    });
    if (changed) notify(id);
  });
}
