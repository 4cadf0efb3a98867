// Events the page or the user causes (dialogs, certificate errors, authentication, permissions,
// context menus, file dialogs, downloads, console messages), delivered to the browser's handlers,
// with every answer the handlers give through their callbacks recorded for the test driver.
#include <atomic>
#include <mutex>

#include "include/cef_client.h"
#include "runtime/runtime_browser.h"
#include "runtime/runtime_core.h"
#include "runtime/runtime_entries.h"

namespace fpcef {
namespace {

std::mutex answersMutex;
std::vector<std::string> answers;

template <class H>
CefRefPtr<H> handlerOf(CefRefPtr<CefBrowser> b, CefRefPtr<H> (CefClient::*getter)()) {
  CefRefPtr<CefClient> c = b && b->IsValid() ? b->GetHost()->GetClient() : nullptr;
  return c ? ((*c).*getter)() : nullptr;
}

// A callback answers once; a later answer, or the callback going away unanswered, records the
// fallback (if any) instead.
class Answered {
 protected:
  explicit Answered(std::string dropped) : dropped_(std::move(dropped)) {}
  ~Answered() {
    if (!done_.exchange(true) && !dropped_.empty()) RecordAnswer(dropped_);
  }
  bool answer(const std::string& text) {
    if (done_.exchange(true)) return false;
    RecordAnswer(text);
    return true;
  }

 private:
  std::atomic<bool> done_{false};
  const std::string dropped_;
};

class JSDialogCallback : public CefJSDialogCallback, Answered {
 public:
  JSDialogCallback() : Answered("jsdialog dropped") {}
  void Continue(bool success, const CefString& input) override {
    answer("jsdialog continue " + std::to_string(success ? 1 : 0) + " " + input.ToString());
  }
  FP_COUNTED_REFCOUNTING(JSDialogCallback, kCallback);
};

class CertificateCallback : public CefRequestCallback, Answered {
 public:
  CertificateCallback() : Answered("certificate cancel") {}
  void Continue(bool allow) override { answer(allow ? "certificate allow" : "certificate deny"); }
  void Cancel() override { answer("certificate cancel"); }
  FP_COUNTED_REFCOUNTING(CertificateCallback, kCallback);
};

class AuthCallback : public CefAuthCallback, Answered {
 public:
  AuthCallback() : Answered("auth cancel") {}
  void Continue(const CefString& user, const CefString& password) override {
    answer("auth continue " + user.ToString() + " " + password.ToString());
  }
  void Cancel() override { answer("auth cancel"); }
  FP_COUNTED_REFCOUNTING(AuthCallback, kCallback);
};

class MediaCallback : public CefMediaAccessCallback, Answered {
 public:
  MediaCallback() : Answered("media cancel") {}
  void Continue(uint32 allowed) override { answer("media " + std::to_string(allowed)); }
  void Cancel() override { answer("media cancel"); }
  FP_COUNTED_REFCOUNTING(MediaCallback, kCallback);
};

class FileDialogCallback : public CefFileDialogCallback, Answered {
 public:
  FileDialogCallback() : Answered("filedialog cancel") {}
  void Continue(const std::vector<CefString>& paths) override {
    std::string text = "filedialog " + std::to_string(paths.size());
    for (const CefString& p : paths) text += " " + p.ToString();
    answer(text);
  }
  void Cancel() override { answer("filedialog cancel"); }
  FP_COUNTED_REFCOUNTING(FileDialogCallback, kCallback);
};

class ContextMenuParams : public CefContextMenuParams {
 public:
  ContextMenuParams(int x, int y, const std::string& link, const std::string& selection, const CefString& frame_url,
                    const CefString& page_url)
      : x_(x), y_(y), link_(link), selection_(selection), frame_url_(frame_url), page_url_(page_url) {}
  int GetXCoord() override { return x_; }
  int GetYCoord() override { return y_; }
  TypeFlags GetTypeFlags() override {
    int flags = CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME;
    if (!link_.empty()) flags |= CM_TYPEFLAG_LINK;
    if (!selection_.empty()) flags |= CM_TYPEFLAG_SELECTION;
    return static_cast<TypeFlags>(flags);
  }
  CefString GetLinkUrl() override { return link_; }
  CefString GetUnfilteredLinkUrl() override { return link_; }
  CefString GetSourceUrl() override { return CefString(); }
  bool HasImageContents() override { return false; }
  CefString GetTitleText() override { return CefString(); }
  CefString GetPageUrl() override { return page_url_; }
  CefString GetFrameUrl() override { return frame_url_; }
  CefString GetFrameCharset() override { return "UTF-8"; }
  MediaType GetMediaType() override { return CM_MEDIATYPE_NONE; }
  MediaStateFlags GetMediaStateFlags() override { return CM_MEDIAFLAG_NONE; }
  CefString GetSelectionText() override { return selection_; }
  CefString GetMisspelledWord() override { return CefString(); }
  bool GetDictionarySuggestions(std::vector<CefString>&) override { return false; }
  bool IsEditable() override { return false; }
  bool IsSpellCheckEnabled() override { return false; }
  EditStateFlags GetEditStateFlags() override { return CM_EDITFLAG_NONE; }
  bool IsCustomMenu() override { return false; }

 private:
  const int x_, y_;
  const CefString link_, selection_, frame_url_, page_url_;
  FP_COUNTED_REFCOUNTING(ContextMenuParams, kContextMenuParams);
};

class ContextMenuCallback : public CefRunContextMenuCallback, Answered {
 public:
  ContextMenuCallback(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefContextMenuParams> p)
      : Answered("contextmenu cancel"), b_(b), f_(f), p_(p) {}
  ~ContextMenuCallback() override { dismiss(); }
  void Continue(int command_id, cef_event_flags_t flags) override {
    if (!answer("contextmenu run " + std::to_string(command_id))) return;
    CefRefPtr<CefBrowser> b = b_;
    CefRefPtr<CefFrame> f = f_;
    CefRefPtr<CefContextMenuParams> p = p_;
    RunTracked(TID_UI, [b, f, p, command_id, flags] {
      if (auto h = handlerOf(b, &CefClient::GetContextMenuHandler))
        h->OnContextMenuCommand(BrowserOut(b), FrameOut(f), p, command_id, flags);
    });
    dismiss();
  }
  void Cancel() override {
    if (answer("contextmenu cancel")) dismiss();
  }

 private:
  void dismiss() {
    std::call_once(dismissed_, [this] {
      CefRefPtr<CefBrowser> b = b_;
      CefRefPtr<CefFrame> f = f_;
      RunTracked(TID_UI, [b, f] {
        if (auto h = handlerOf(b, &CefClient::GetContextMenuHandler)) h->OnContextMenuDismissed(BrowserOut(b), f);
      });
    });
  }
  std::once_flag dismissed_;
  CefRefPtr<CefBrowser> b_;
  CefRefPtr<CefFrame> f_;
  CefRefPtr<CefContextMenuParams> p_;
  FP_COUNTED_REFCOUNTING(ContextMenuCallback, kCallback);
};

class DownloadItem : public CefDownloadItem {
 public:
  DownloadItem(uint32 id, const std::string& url, const std::string& name, int64 total)
      : id_(id), url_(url), name_(name), total_(total) {
    start_.Now();
  }
  bool IsValid() override { return true; }
  bool IsInProgress() override { return state_ == kInProgress; }
  bool IsComplete() override { return state_ == kComplete; }
  bool IsCanceled() override { return state_ == kCanceled; }
  int64 GetCurrentSpeed() override { return 0; }
  int GetPercentComplete() override {
    return total_ > 0 ? static_cast<int>(received_ * 100 / total_) : -1;
  }
  int64 GetTotalBytes() override { return total_; }
  int64 GetReceivedBytes() override { return received_; }
  CefTime GetStartTime() override { return start_; }
  CefTime GetEndTime() override { return end_; }
  CefString GetFullPath() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
  }
  uint32 GetId() override { return id_; }
  CefString GetURL() override { return url_; }
  CefString GetOriginalUrl() override { return url_; }
  CefString GetSuggestedFileName() override { return name_; }
  CefString GetContentDisposition() override { return CefString(); }
  CefString GetMimeType() override { return "application/octet-stream"; }

  enum State { kPending, kInProgress, kComplete, kCanceled };
  void setPath(const CefString& p) {
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = p;
  }
  void setState(State s) {
    state_ = s;
    if (s == kComplete) {
      received_ = total_ > 0 ? total_ : 0;
      end_.Now();
    }
  }
  State state() const { return state_; }

 private:
  const uint32 id_;
  const CefString url_, name_;
  const int64 total_;
  std::atomic<int64> received_{0};
  std::atomic<State> state_{kPending};
  CefTime start_, end_;
  std::mutex mutex_;
  CefString path_;
  FP_COUNTED_REFCOUNTING(DownloadItem, kDownloadItem);
};

class DownloadItemCallback : public CefDownloadItemCallback {
 public:
  explicit DownloadItemCallback(CefRefPtr<DownloadItem> item) : item_(item) {}
  void Cancel() override {
    if (item_->state() == DownloadItem::kInProgress) {
      item_->setState(DownloadItem::kCanceled);
      RecordAnswer("download cancel");
    }
  }
  void Pause() override { RecordAnswer("download pause"); }
  void Resume() override { RecordAnswer("download resume"); }

 private:
  CefRefPtr<DownloadItem> item_;
  FP_COUNTED_REFCOUNTING(DownloadItemCallback, kCallback);
};

void downloadUpdated(CefRefPtr<CefBrowser> b, CefRefPtr<DownloadItem> item) {
  if (auto h = handlerOf(b, &CefClient::GetDownloadHandler))
    h->OnDownloadUpdated(BrowserOut(b), item.get(), new DownloadItemCallback(item));
}

class BeforeDownloadCallback : public CefBeforeDownloadCallback, Answered {
 public:
  BeforeDownloadCallback(CefRefPtr<CefBrowser> b, CefRefPtr<DownloadItem> item)
      : Answered("download dropped"), b_(b), item_(item) {}
  void Continue(const CefString& path, bool show_dialog) override {
    if (!answer("download path " + path.ToString() + " dialog " + std::to_string(show_dialog ? 1 : 0))) return;
    item_->setPath(path);
    CefRefPtr<CefBrowser> b = b_;
    CefRefPtr<DownloadItem> item = item_;
    // In progress, then complete unless the handler cancelled it in between.
    RunTracked(TID_UI, [b, item] {
      item->setState(DownloadItem::kInProgress);
      downloadUpdated(b, item);
      if (item->state() != DownloadItem::kInProgress) return;
      item->setState(DownloadItem::kComplete);
      downloadUpdated(b, item);
    });
  }

 private:
  CefRefPtr<CefBrowser> b_;
  CefRefPtr<DownloadItem> item_;
  FP_COUNTED_REFCOUNTING(BeforeDownloadCallback, kCallback);
};

std::atomic<uint32> nextDownloadId{1};

}  // namespace

void RecordAnswer(const std::string& answer) {
  std::lock_guard<std::mutex> lock(answersMutex);
  answers.push_back(answer);
}

std::vector<std::string> Answers() {
  std::lock_guard<std::mutex> lock(answersMutex);
  return answers;
}

void ClearAnswers() {
  std::lock_guard<std::mutex> lock(answersMutex);
  answers.clear();
}

}  // namespace fpcef

using namespace fpcef;


FP_CEF_ENTRY bool fpcef_driver_console_message(int id, cef_log_severity_t level, const std::string& message,
                                               const std::string& source, int line) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  return b && RunTracked(TID_UI, [b, level, message, source, line] {
           auto h = handlerOf(b, &CefClient::GetDisplayHandler);
           RecordAnswer(h && h->OnConsoleMessage(BrowserOut(b), level, message, source, line) ? "console handled"
                                                                                              : "console default");
         });
}

FP_CEF_ENTRY bool fpcef_driver_js_dialog(int id, const std::string& origin, cef_jsdialog_type_t type,
                                         const std::string& message, const std::string& prompt) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  return b && RunTracked(TID_UI, [b, origin, type, message, prompt] {
           auto h = handlerOf(b, &CefClient::GetJSDialogHandler);
           bool suppress = false;
           CefRefPtr<JSDialogCallback> callback = new JSDialogCallback();
           if (h && h->OnJSDialog(BrowserOut(b), origin, type, message, prompt, callback.get(), suppress)) return;
           // Declined: the runtime's own dialog, or none when the handler suppressed it.
           callback->Continue(false, suppress ? "suppressed" : "default");
         });
}

FP_CEF_ENTRY bool fpcef_driver_certificate_error(int id, const std::string& url, cef_errorcode_t error) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  return b && RunTracked(TID_UI, [b, url, error] {
           auto h = handlerOf(b, &CefClient::GetRequestHandler);
           CefRefPtr<CertificateCallback> callback = new CertificateCallback();
           if (h && h->OnCertificateError(BrowserOut(b), error, url, nullptr, callback.get())) return;
           callback->Cancel();  // declined: the request fails
         });
}

FP_CEF_ENTRY bool fpcef_driver_auth_credentials(int id, const std::string& origin, bool proxy, const std::string& host,
                                                int port, const std::string& realm, const std::string& scheme) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  return b && RunTracked(TID_IO, [b, origin, proxy, host, port, realm, scheme] {
           auto h = handlerOf(b, &CefClient::GetRequestHandler);
           CefRefPtr<AuthCallback> callback = new AuthCallback();
           if (h && h->GetAuthCredentials(BrowserOut(b), origin, proxy, host, port, realm, scheme, callback.get()))
             return;
           callback->Cancel();
         });
}

FP_CEF_ENTRY bool fpcef_driver_media_access(int id, int64 frame_id, const std::string& origin, uint32 permissions) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  CefRefPtr<CefFrame> f = FindLiveFrame(id, frame_id);
  return b && f && RunTracked(TID_UI, [b, f, origin, permissions] {
           auto h = handlerOf(b, &CefClient::GetPermissionHandler);
           CefRefPtr<MediaCallback> callback = new MediaCallback();
           if (h && h->OnRequestMediaAccessPermission(BrowserOut(b), FrameOut(f), origin, permissions, callback.get()))
             return;
           callback->Cancel();  // declined: denied
         });
}

FP_CEF_ENTRY bool fpcef_driver_context_menu(int id, int64 frame_id, int x, int y, const std::string& link,
                                            const std::string& selection) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  CefRefPtr<CefFrame> f = FindLiveFrame(id, frame_id);
  return b && f && RunTracked(TID_UI, [b, f, x, y, link, selection] {
           CefRefPtr<CefContextMenuParams> params =
               new ContextMenuParams(x, y, link, selection, f->GetURL(), b->GetMainFrame()->GetURL());
           // The runtime's default items.
           CefRefPtr<CefMenuModel> model = CreateMenuModelFor(nullptr);
           model->AddItem(100, "&Back");
           model->AddItem(101, "&Forward");
           model->AddSeparator();
           model->AddItem(102, "Re&load");
           auto h = handlerOf(b, &CefClient::GetContextMenuHandler);
           if (h) h->OnBeforeContextMenu(BrowserOut(b), FrameOut(f), params, model);
           CefRefPtr<ContextMenuCallback> callback = new ContextMenuCallback(b, f, params);
           if (h && h->RunContextMenu(BrowserOut(b), FrameOut(f), params, model, callback.get())) return;
           if (model->GetCount() == 0) {
             callback->Cancel();  // nothing to show
             return;
           }
           // Declined: the runtime shows its own menu, which the user dismisses.
           RecordAnswer("contextmenu default " + std::to_string(model->GetCount()));
           callback->Cancel();
         });
}

FP_CEF_ENTRY bool fpcef_driver_file_dialog(int id, cef_file_dialog_mode_t mode, const std::string& title,
                                           const std::string& path, const std::vector<std::string>& filters) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  return b && RunTracked(TID_UI, [b, mode, title, path, filters] {
           auto h = handlerOf(b, &CefClient::GetDialogHandler);
           std::vector<CefString> accept(filters.begin(), filters.end());
           CefRefPtr<FileDialogCallback> callback = new FileDialogCallback();
           if (h && h->OnFileDialog(BrowserOut(b), mode, title, path, accept, callback.get())) return;
           callback->Cancel();  // declined: the runtime's own dialog, cancelled
         });
}

FP_CEF_ENTRY bool fpcef_driver_download(int id, const std::string& url, const std::string& name, int64 total) {
  CefRefPtr<CefBrowser> b = FindLiveBrowser(id);
  return b && RunTracked(TID_UI, [b, url, name, total] {
           auto h = handlerOf(b, &CefClient::GetDownloadHandler);
           if (!h || !h->CanDownload(BrowserOut(b), url, "GET")) {
             RecordAnswer("download refused");
             return;
           }
           CefRefPtr<DownloadItem> item = new DownloadItem(nextDownloadId++, url, name, total);
           h->OnBeforeDownload(BrowserOut(b), item.get(), name, new BeforeDownloadCallback(b, item));
         });
}

FP_CEF_ENTRY std::vector<std::string> fpcef_driver_callback_answers() { return Answers(); }
