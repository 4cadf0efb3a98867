// Page and user events delivered by the test driver, and the answers recorded from the callbacks.
#include <string>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace {

// Answers every event at once, the way the test sets it.
class AnsweringClient : public CefClient,
                        public CefLifeSpanHandler,
                        public CefJSDialogHandler,
                        public CefRequestHandler,
                        public CefPermissionHandler,
                        public CefContextMenuHandler,
                        public CefDialogHandler,
                        public CefDownloadHandler,
                        public CefDisplayHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefJSDialogHandler> GetJSDialogHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override { return this; }
  CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
  CefRefPtr<CefDialogHandler> GetDialogHandler() override { return this; }
  CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }

  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }

  bool OnJSDialog(CefRefPtr<CefBrowser>, const CefString&, JSDialogType, const CefString& message, const CefString&,
                  CefRefPtr<CefJSDialogCallback> callback, bool&) override {
    if (!handle) return false;
    callback->Continue(true, "re:" + message.ToString());
    return true;
  }
  bool OnCertificateError(CefRefPtr<CefBrowser>, cef_errorcode_t, const CefString&, CefRefPtr<CefSSLInfo>,
                          CefRefPtr<CefRequestCallback> callback) override {
    if (!handle) return false;
    callback->Continue(true);
    return true;
  }
  bool GetAuthCredentials(CefRefPtr<CefBrowser>, const CefString&, bool, const CefString& host, int, const CefString&,
                          const CefString&, CefRefPtr<CefAuthCallback> callback) override {
    if (!CefCurrentlyOn(TID_IO)) return false;
    if (!handle) return false;
    callback->Continue("user@" + host.ToString(), "secret");
    return true;
  }
  bool OnRequestMediaAccessPermission(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, const CefString&, uint32 requested,
                                      CefRefPtr<CefMediaAccessCallback> callback) override {
    if (!handle) return false;
    kept_media = callback;  // answered later, or never
    kept_media_permissions = requested & CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE;
    return true;
  }
  void OnBeforeContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams> params,
                           CefRefPtr<CefMenuModel> model) override {
    events.push_back("menu " + params->GetLinkUrl().ToString() + " " + std::to_string(model->GetCount()));
    if (handle) model->AddItem(26500, "Custom");
  }
  bool RunContextMenu(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>,
                      CefRefPtr<CefMenuModel> model, CefRefPtr<CefRunContextMenuCallback> callback) override {
    if (!handle) return false;
    callback->Continue(model->GetCommandIdAt(model->GetCount() - 1), EVENTFLAG_NONE);
    return true;
  }
  bool OnContextMenuCommand(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefContextMenuParams>, int id,
                            EventFlags) override {
    events.push_back("command " + std::to_string(id));
    return true;
  }
  void OnContextMenuDismissed(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>) override { events.push_back("dismissed"); }
  bool OnFileDialog(CefRefPtr<CefBrowser>, FileDialogMode, const CefString&, const CefString&,
                    const std::vector<CefString>& filters, CefRefPtr<CefFileDialogCallback> callback) override {
    if (!handle) return false;
    callback->Continue({"/picked/" + filters.front().ToString()});
    return true;
  }
  bool CanDownload(CefRefPtr<CefBrowser>, const CefString&, const CefString&) override { return handle; }
  void OnBeforeDownload(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item, const CefString& name,
                        CefRefPtr<CefBeforeDownloadCallback> callback) override {
    callback->Continue("/downloads/" + name.ToString(), false);
    events.push_back("download " + std::to_string(item->GetTotalBytes()));
  }
  void OnDownloadUpdated(CefRefPtr<CefBrowser>, CefRefPtr<CefDownloadItem> item,
                         CefRefPtr<CefDownloadItemCallback>) override {
    events.push_back(std::string("updated ") + (item->IsComplete() ? "complete " : "progress ") +
                     item->GetFullPath().ToString());
  }
  bool OnConsoleMessage(CefRefPtr<CefBrowser>, cef_log_severity_t, const CefString& message, const CefString&,
                        int line) override {
    events.push_back("console " + message.ToString() + ":" + std::to_string(line));
    return handle;
  }

  CefRefPtr<CefBrowser> browser;
  bool handle = true;
  std::vector<std::string> events;
  CefRefPtr<CefMediaAccessCallback> kept_media;
  uint32 kept_media_permissions = 0;
  IMPLEMENT_REFCOUNTING(AnsweringClient);
};

class EventsTest : public CefProcessTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    client_ = new AnsweringClient();
    client_->handle = GetParam();
    CefWindowInfo info;
    CefBrowserSettings settings;
    ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client_.get(), "about:blank", settings, nullptr, nullptr));
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
    ASSERT_TRUE(client_->browser);
  }
  void TearDown() override {
    client_->kept_media = nullptr;
    if (client_->browser) client_->browser->GetHost()->CloseBrowser(true);
    CefProcessTest::TearDown();
    EXPECT_TRUE(client_->HasOneRef());
  }
  CefRefPtr<AnsweringClient> client_;
};

TEST_P(EventsTest, HandlersAnswerOrTheRuntimeDefaults) {
  const bool handled = GetParam();
  const int id = client_->browser->GetIdentifier();
  // One event at a time: each is answered (on its thread) before the next is raised.
  const std::vector<std::function<bool()>> steps = {
      [id] { return cef_test_driver::ShowJSDialog(id, "http://a/", JSDIALOGTYPE_PROMPT, "name?", ""); },
      [id] { return cef_test_driver::RaiseCertificateError(id, "https://bad/", ERR_CERT_AUTHORITY_INVALID); },
      [id] { return cef_test_driver::RequestAuthCredentials(id, "http://a/", false, "a", 80, "realm", "basic"); },
      [id] { return cef_test_driver::OpenContextMenu(id, 0, 5, 6, "http://link/", ""); },
      [id] { return cef_test_driver::OpenFileDialog(id, FILE_DIALOG_OPEN, "Open", "", {"*.txt"}); },
      [id] { return cef_test_driver::StartDownload(id, "http://a/f.bin", "f.bin", 10); },
      [id] { return cef_test_driver::ShowConsoleMessage(id, LOGSEVERITY_INFO, "hi", "http://a/", 3); },
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(step());
    ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  }
  EXPECT_FALSE(cef_test_driver::ShowJSDialog(99, "", JSDIALOGTYPE_ALERT, "", ""));

  const std::vector<std::string> expected =
      handled ? std::vector<std::string>{"jsdialog continue 1 re:name?", "certificate allow", "auth continue user@a secret",
                                         "contextmenu run 26500", "filedialog 1 /picked/*.txt",
                                         "download path /downloads/f.bin dialog 0", "console handled"}
              : std::vector<std::string>{"jsdialog continue 0 default", "certificate cancel", "auth cancel",
                                         "contextmenu default 4", "contextmenu cancel", "filedialog cancel",
                                         "download refused", "console default"};
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), expected);
  const std::vector<std::string> events =
      // A download is updated once before OnBeforeDownload, without a path yet.
      handled ? std::vector<std::string>{"menu http://link/ 4", "command 26500", "dismissed", "updated progress ",
                                         "download 10", "updated progress /downloads/f.bin",
                                         "updated complete /downloads/f.bin", "console hi:3"}
              : std::vector<std::string>{"menu http://link/ 4", "dismissed", "console hi:3"};
  EXPECT_EQ(client_->events, events);
}

TEST_P(EventsTest, AKeptCallbackAnswersLaterAndOnlyOnce) {
  ASSERT_TRUE(cef_test_driver::RequestMediaAccess(client_->browser->GetIdentifier(), 0, "http://a/",
                                                  CEF_MEDIA_PERMISSION_DEVICE_AUDIO_CAPTURE |
                                                      CEF_MEDIA_PERMISSION_DEVICE_VIDEO_CAPTURE));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  if (!GetParam()) {
    EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"media cancel"});
    return;
  }
  EXPECT_TRUE(cef_test_driver::CallbackAnswers().empty());
  client_->kept_media->Continue(client_->kept_media_permissions);
  client_->kept_media->Cancel();  // too late: already answered
  client_->kept_media = nullptr;
  EXPECT_EQ(cef_test_driver::CallbackAnswers(), std::vector<std::string>{"media 1"});
}

INSTANTIATE_TEST_SUITE_P(HandledOrDeclined, EventsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Handled" : "Declined"; });

}  // namespace
