// What a browser host does and answers later through a callback of the caller's: DownloadImage
// (OnDownloadImageFinished), PrintToPDF (OnPdfPrintFinished) and RunFileDialog (the client's dialog
// handler, then OnFileDialogDismissed), each answered on TID_UI.
#include <cstdio>
#include <mutex>
#include <set>

#include "include/cef_dialog_handler.h"
#include "runtime/runtime_browser_objects.h"
#include "runtime/runtime_requests.h"
#include "runtime/runtime_resource_loader.h"

namespace fpcef {
namespace {

// Browsers with a file dialog pending: only one at a time.
std::mutex dialogsMutex;
std::set<int> dialogsOpen;

// The callback the client's dialog handler gets: its answer, or a cancel when it goes unanswered
// (counted for the test driver), dismisses the dialog on TID_UI.
class RunDialogCallback : public CefFileDialogCallback {
 public:
  RunDialogCallback(int browser_id, CefRefPtr<CefRunFileDialogCallback> callback)
      : browser_id_(browser_id), callback_(callback) {
    CountLive(LiveKind::kCallback, 1);
  }
  ~RunDialogCallback() override {
    CountLive(LiveKind::kCallback, -1);  // gone from here on: what the dismissal sets off may end first
    dismiss(std::vector<CefString>(), true);
  }
  void Continue(const std::vector<CefString>& file_paths) override { dismiss(file_paths, false); }
  void Cancel() override { dismiss(std::vector<CefString>(), false); }

 private:
  void dismiss(const std::vector<CefString>& paths, bool dropped) {
    CefRefPtr<CefRunFileDialogCallback> callback;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (answered_) return;
      answered_ = true;
      callback.swap(callback_);
    }
    if (dropped) CountDroppedCallback("file dialog callback");
    const int id = browser_id_;
    PostFunction(TID_UI, [id, callback, paths] {
      {
        std::lock_guard<std::mutex> lock(dialogsMutex);
        dialogsOpen.erase(id);
      }
      if (callback) callback->OnFileDialogDismissed(paths);
    });
  }

  const int browser_id_;
  std::mutex mutex_;
  bool answered_ = false;
  CefRefPtr<CefRunFileDialogCallback> callback_;
  IMPLEMENT_REFCOUNTING(RunDialogCallback);
};

// The smallest PDF document: one empty page.
const char kEmptyPdf[] =
    "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";

}  // namespace

void Browser::RunFileDialog(FileDialogMode mode, const CefString& title, const CefString& default_file_path,
                            const std::vector<CefString>& accept_filters, CefRefPtr<CefRunFileDialogCallback> callback) {
  CefRefPtr<Browser> self = this;
  RunTracked(TID_UI, [self, mode, title, default_file_path, accept_filters, callback] {
    bool pending;
    {
      std::lock_guard<std::mutex> lock(dialogsMutex);
      pending = !self->IsValid() || !dialogsOpen.insert(self->GetIdentifier()).second;
    }
    if (pending) {
      // Another dialog is pending (or the browser has gone): dismissed at once, with nothing.
      if (callback) callback->OnFileDialogDismissed(std::vector<CefString>());
      return;
    }
    CefRefPtr<CefFileDialogCallback> answer = new RunDialogCallback(self->GetIdentifier(), callback);
    CefRefPtr<CefDialogHandler> h = self->handler(&CefClient::GetDialogHandler);
    if (h && h->OnFileDialog(BrowserOut(self.get()), mode, title, default_file_path, accept_filters, answer)) return;
    answer->Cancel();  // the runtime's own dialog, which the user cancels
  });
}

void Browser::DownloadImage(const CefString& image_url, bool is_favicon, uint32, bool,
                            CefRefPtr<CefDownloadImageCallback> callback) {
  CefRefPtr<Browser> self = this;
  const std::string url = image_url.ToString();
  RunTracked(TID_UI, [self, url, is_favicon, callback] {
    CefRefPtr<Frame> main = self->mainFrame();
    if (!self->IsValid() || !main || url.empty()) {
      if (callback) callback->OnDownloadImageFinished(url, 0, nullptr);
      return;
    }
    uint64 request_id;
    {
      World& w = BrowserWorld();
      std::lock_guard<std::mutex> lock(w.mutex);
      request_id = w.next_request_id++;
    }
    CefRefPtr<CefRequest> request =
        CreateNavigationRequest(url, is_favicon ? RT_FAVICON : RT_IMAGE, TT_EXPLICIT, request_id);
    SetRequestReadOnly(request, true);
    LoadSpec spec;
    spec.browser = self;
    spec.request = request;
    spec.initiator = OriginOf(main->GetURL().ToString());
    spec.cookies = !is_favicon;  // a favicon neither sends nor accepts cookies
    LoadEvents events;
    BeginWork();
    events.done = [url, callback](const LoadResult& result) {
      // The runtime decodes no image: the download reports its status and no image.
      const int status = result.response ? result.response->GetStatus() : 0;
      if (callback) callback->OnDownloadImageFinished(url, result.error == 0 ? status : 0, nullptr);
      EndWork();
    };
    StartLoad(spec, events);
  });
}

void Browser::PrintToPDF(const CefString& path, const CefPdfPrintSettings&, CefRefPtr<CefPdfPrintCallback> callback) {
  CefRefPtr<Browser> self = this;
  const std::string file = path.ToString();
  RunTracked(TID_UI, [self, file, callback] {
    bool ok = false;
    if (self->IsValid() && !file.empty()) {
      if (FILE* f = std::fopen(file.c_str(), "wb")) {
        ok = std::fwrite(kEmptyPdf, 1, sizeof(kEmptyPdf) - 1, f) == sizeof(kEmptyPdf) - 1;
        ok = std::fclose(f) == 0 && ok;
      }
    }
    if (callback) callback->OnPdfPrintFinished(file, ok);
  });
}

}  // namespace fpcef
