// The sample host's browser part: a host client that writes down every call it gets (the end-to-end
// tests' recorder), and the steps a host takes with a browser, each a function so that more can follow:
// open a browser in a window of the host's, load a page in its main frame, let the page open a popup,
// print what the client heard, and close the browser through its browser host.
#pragma once

#include <QString>
#include <QStringList>

#include "cef_test_host_driver.h"
#include "core/interfaces/jsapi_host.h"
#include "e2e_host_client.h"
#include "host_output.h"

class SampleHostClient : public E2EHostClient {
 public:
  // Prints the calls since the last print under a heading.
  void printCalls(const QString& heading) {
    const QStringList all = calls();
    print(heading);
    for (int i = printed_; i < all.size(); ++i) print("  " + all[i]);
    printed_ = all.size();
  }

 private:
  int printed_ = 0;
};

// A browser of the sample host: the service's, in a window of the host's, around its client.
class SampleBrowser {
 public:
  SampleBrowser(IJSApiCefService* service, SampleHostClient* client) : service_(service), client_(client) {}
  SampleBrowser(const SampleBrowser&) = delete;
  SampleBrowser& operator=(const SampleBrowser&) = delete;
  ~SampleBrowser() { close(); }

  // Creates the browser and runs CEF until it has loaded url; false when CEF reported no browser.
  bool open(const QString& url) {
    id_ = openInHostWindow(service_, client_, url, &window_, [] { cef_test_host_driver::RunUntilIdle(); });
    return id_ > 0;
  }
  int id() const { return id_; }

  // Loads url in the browser's main frame, found again through the service's registry.
  void load(const QString& url) {
    withMainFrame([&](IJSApiCefFrame* frame) { frame->LoadURL(url); });
    cef_test_host_driver::RunUntilIdle();
  }
  // The page in the main frame opens url in a popup; the popup's events go to popupClient, or to this
  // browser's client when it is null.
  void openPopup(const QString& url, IJSApiCefClient* popupClient) {
    client_->answers.client = popupClient;
    withMainFrame([&](IJSApiCefFrame* frame) {
      constexpr int kNewPopup = 5;  // WOD_NEW_POPUP
      cef_test_host_driver::OpenPopup(id_, frame->GetIdentifier(), url.toStdString(), "popup", kNewPopup, true);
    });
    cef_test_host_driver::RunUntilIdle();
    client_->answers.client = nullptr;
  }
  // Closes the browser through its browser host: CEF asks the client's DoClose, then closes the
  // top-level window, the host's, and the browser ends. The window is destroyed here only when no
  // browser was registered to close it.
  void close() {
    if (!window_) return;
    client_->releaseKept();
    IJSApiCefBrowser* browser = nullptr;
    service_->GetBrowser(id_, &browser);
    IJSApiCefBrowserHost* host = nullptr;
    if (browser) {
      browser->GetHost(&host);
      browser->Release();
    }
    if (host) {
      host->CloseBrowser(false);
      host->Release();
    } else {
      DestroyWindow(window_);
    }
    window_ = nullptr;
    cef_test_host_driver::RunUntilIdle();
    client_->releaseKept();
  }

 private:
  template <class Use>
  void withMainFrame(Use use) {
    IJSApiCefBrowser* browser = nullptr;
    service_->GetBrowser(id_, &browser);
    if (!browser) return;
    IJSApiCefFrame* frame = nullptr;
    browser->GetMainFrame(&frame);
    if (frame) {
      use(frame);
      frame->Release();
    }
    browser->Release();
  }

  IJSApiCefService* const service_;
  SampleHostClient* const client_;
  HWND window_ = nullptr;
  int id_ = 0;
};

// Two pages and a popup in one browser, with what the host heard of each step.
inline void runBrowserPart(IJSApiCefService* service) {
  cef_test_host_driver::Page first;
  first.title = "First page";
  cef_test_host_driver::DefinePage("https://trusted.example/first", first);
  cef_test_host_driver::Page second;
  second.title = "Second page";
  cef_test_host_driver::DefinePage("https://trusted.example/second", second);
  cef_test_host_driver::DefinePage("https://trusted.example/popup", cef_test_host_driver::Page());

  SampleHostClient client;
  SampleHostClient popupClient;
  {
    SampleBrowser browser(service, &client);
    const bool opened = browser.open(QStringLiteral("https://trusted.example/first"));
    print(QStringLiteral("\nbrowser %1").arg(opened ? QString::number(browser.id()) : QStringLiteral("not created")));
    client.printCalls(QStringLiteral("host events, first page:"));
    if (!opened) return;
    browser.load(QStringLiteral("https://trusted.example/second"));
    client.printCalls(QStringLiteral("host events, second page:"));
    browser.openPopup(QStringLiteral("https://trusted.example/popup"), &popupClient);
    client.printCalls(QStringLiteral("host events, popup opened:"));
    popupClient.printCalls(QStringLiteral("popup's host events:"));
    browser.close();
    client.printCalls(QStringLiteral("host events, browser closed:"));
  }
  // The popup lives on until CEF shuts down.
  service->Shutdown();
  popupClient.printCalls(QStringLiteral("popup's host events at shutdown:"));
  popupClient.releaseKept();
  client.releaseKept();
}
