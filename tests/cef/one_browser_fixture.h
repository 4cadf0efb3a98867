// A test of one browser: its client keeps the browser from OnAfterCreated to OnBeforeClose, and the
// browser closes when the test ends, after the test let go of what its handlers kept.
#pragma once

#include <string>

#include "cef_fixture.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"

class OneBrowserClient : public CefClient, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }
  CefRefPtr<CefBrowser> browser;
};

template <class Client>
class OneBrowserTest : public CefProcessTest {
 protected:
  // Creates the browser at url and runs until it has loaded; false when it is not there.
  bool openBrowser(const std::string& url, int timeout_ms = 10000) {
    CefWindowInfo info;
    CefBrowserSettings settings;
    return CefBrowserHost::CreateBrowser(info, client_.get(), url, settings, nullptr, nullptr) &&
           cef_test_driver::RunUntilIdle(timeout_ms) && client_->browser;
  }
  void TearDown() override {
    dropKept();
    if (client_->browser) client_->browser->GetHost()->CloseBrowser(true);
    CefProcessTest::TearDown();
  }
  // What the client's handlers kept of CEF's objects, let go before the browser closes.
  virtual void dropKept() {}
  int browserId() const { return client_->browser->GetIdentifier(); }

  CefRefPtr<Client> client_ = new Client();
};
