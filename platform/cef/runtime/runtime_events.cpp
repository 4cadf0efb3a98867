// Events the page or the user causes (dialogs, certificate errors, authentication, permissions,
// file dialogs, console messages), delivered to the browser's handlers, with every answer the
// handlers give through their callbacks recorded for the test driver. Context menus, downloads and
// drags are in runtime_context_menu.cpp, runtime_downloads.cpp and runtime_menu_drag.cpp.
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

FP_CEF_ENTRY std::vector<std::string> fpcef_driver_callback_answers() { return Answers(); }
