// What a browser host answers later through the caller's callback: DownloadImage, PrintToPDF and
// RunFileDialog, each answered on TID_UI.
#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <thread>

#include "net_client.h"

namespace {

class ImageDone : public CefDownloadImageCallback {
 public:
  explicit ImageDone(EventLog* log) : log_(log) {}
  void OnDownloadImageFinished(const CefString& url, int status, CefRefPtr<CefImage> image) override {
    log_->add("image " + url.ToString() + " " + std::to_string(status) + " " + (image ? "image" : "none") + " @" +
              ThreadName());
  }

 private:
  EventLog* log_;
  IMPLEMENT_REFCOUNTING(ImageDone);
};

class PdfDone : public CefPdfPrintCallback {
 public:
  explicit PdfDone(EventLog* log) : log_(log) {}
  void OnPdfPrintFinished(const CefString& path, bool ok) override {
    log_->add("pdf " + path.ToString() + " " + std::to_string(ok) + " @" + ThreadName());
  }

 private:
  EventLog* log_;
  IMPLEMENT_REFCOUNTING(PdfDone);
};

class DialogDone : public CefRunFileDialogCallback {
 public:
  explicit DialogDone(EventLog* log) : log_(log) {}
  void OnFileDialogDismissed(const std::vector<CefString>& paths) override {
    std::string text = "dismissed " + std::to_string(paths.size());
    for (const auto& p : paths) text += " " + p.ToString();
    log_->add(text + " @" + ThreadName());
  }

 private:
  EventLog* log_;
  IMPLEMENT_REFCOUNTING(DialogDone);
};

using BrowserCallbacks = NetTest;

// CEF: DownloadImage downloads the URL (a favicon without cookies) and calls OnDownloadImageFinished
// on TID_UI with the URL and the HTTP status; the runtime decodes no image, so it gives none.
TEST_F(BrowserCallbacks, DownloadImageGoesThroughTheResourcePathAndAnswersOnUi) {
  cef_test_driver::Page icon;
  icon.mime_type = "image/png";
  icon.body = "PNG";
  cef_test_driver::DefinePage("http://start/icon.png", icon);
  CefCookie c;
  CefString(&c.name) = "session";
  CefString(&c.value) = "1";
  ASSERT_TRUE(CefCookieManager::GetGlobalManager(nullptr)->SetCookie("http://start/", c, nullptr));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  CefRefPtr<CefBrowserHost> host = client_->browser->GetHost();
  std::thread([host, this] {
    host->DownloadImage("http://start/icon.png", false, 0, false, new ImageDone(&client_->log));
  }).join();
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(Only(client_->log.take(), "image "), std::vector<std::string>{"image http://start/icon.png 200 none @ui"});
  auto sent = record("http://start/icon.png");
  EXPECT_EQ(sent.resource_type, RT_IMAGE);
  EXPECT_EQ(header(sent, "Cookie"), "session=1");

  host->DownloadImage("http://start/icon.png", true, 16, false, new ImageDone(&client_->log));
  host->DownloadImage("http://start/missing.png", false, 0, false, new ImageDone(&client_->log));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  const auto images = Only(client_->log.take(), "image ");
  EXPECT_EQ(images.size(), 2u);
  EXPECT_NE(std::find(images.begin(), images.end(), "image http://start/missing.png 0 none @ui"), images.end());
  sent = record("http://start/icon.png");
  EXPECT_EQ(sent.resource_type, RT_FAVICON);
  EXPECT_EQ(header(sent, "Cookie"), "") << "a favicon goes without cookies";
}

// CEF: PrintToPDF writes the PDF file and calls OnPdfPrintFinished on TID_UI with the path and
// whether it worked.
TEST_F(BrowserCallbacks, PrintToPdfWritesTheFileAndAnswersOnUi) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const std::string path = temp.path().toStdString() + "/page.pdf";
  CefPdfPrintSettings settings;
  client_->browser->GetHost()->PrintToPDF(path, settings, new PdfDone(&client_->log));
  client_->browser->GetHost()->PrintToPDF(temp.path().toStdString() + "/missing/dir/x.pdf", settings,
                                          new PdfDone(&client_->log));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->log.take(),
            (std::vector<std::string>{"pdf " + path + " 1 @ui", "pdf " + temp.path().toStdString() + "/missing/dir/x.pdf 0 @ui"}));
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
}

// CEF: RunFileDialog asks the client's dialog handler on TID_UI; its answer (or its cancel, or the
// runtime's own dialog being cancelled when it declines) reaches OnFileDialogDismissed on TID_UI. A
// second dialog while one is pending is dismissed at once; the handler's callback dropped
// unanswered dismisses the dialog too, and the driver counts it.
TEST_F(BrowserCallbacks, RunFileDialogAsksTheDialogHandlerAndDismissesOnUi) {
  CefRefPtr<CefBrowserHost> host = client_->browser->GetHost();
  const std::vector<CefString> filters = {".txt", "image/*"};
  client_->file_dialog = [](CefRefPtr<CefFileDialogCallback> callback) {
    callback->Continue({"/tmp/a.txt", "/tmp/b.txt"});
    return true;
  };
  host->RunFileDialog(FILE_DIALOG_OPEN_MULTIPLE, "Pick", "/tmp", filters, new DialogDone(&client_->log));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->log.take(),
            (std::vector<std::string>{"filedialog 1 Pick /tmp 2 @ui", "dismissed 2 /tmp/a.txt /tmp/b.txt @ui"}));

  client_->file_dialog = nullptr;  // declined: the runtime's own dialog, cancelled
  host->RunFileDialog(FILE_DIALOG_OPEN, "", "", {}, new DialogDone(&client_->log));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->log.take(), (std::vector<std::string>{"filedialog 0   0 @ui", "dismissed 0 @ui"}));

  // Pending: the second is dismissed at once; the first once its callback answers.
  CefRefPtr<CefFileDialogCallback> kept;
  client_->file_dialog = [&kept](CefRefPtr<CefFileDialogCallback> callback) {
    kept = callback;
    return true;
  };
  host->RunFileDialog(FILE_DIALOG_SAVE, "First", "", {}, new DialogDone(&client_->log));
  host->RunFileDialog(FILE_DIALOG_SAVE, "Second", "", {}, new DialogDone(&client_->log));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->log.take(), (std::vector<std::string>{"filedialog 3 First  0 @ui", "dismissed 0 @ui"}));
  ASSERT_TRUE(kept);
  kept = nullptr;  // dropped unanswered
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->log.take(), std::vector<std::string>{"dismissed 0 @ui"});
  EXPECT_EQ(cef_test_driver::DroppedCallbacks(), (cef_test_driver::ObjectCounts{{"file dialog callback", 1}}));
  // Dismissed, a new dialog can open.
  client_->file_dialog = [](CefRefPtr<CefFileDialogCallback> callback) {
    callback->Cancel();
    return true;
  };
  host->RunFileDialog(FILE_DIALOG_OPEN, "Again", "", {}, new DialogDone(&client_->log));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(client_->log.take(), (std::vector<std::string>{"filedialog 0 Again  0 @ui", "dismissed 0 @ui"}));
}

}  // namespace
