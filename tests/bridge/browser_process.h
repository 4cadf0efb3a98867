// A browser process for the wrapper tests: CEF initialised on the test thread (which becomes
// TID_UI), browsers made by the stand-in around a client that records what its handlers saw, and
// the wrap helpers the tests share. The host's own objects are test_host_objects.h's.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <QStringList>

#include "bridge/wrapper_factories.h"
#include "bridge/wrappers.h"
#include "core/interfaces/XJSComPtr.h"
#include "ref_counts.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "test_host_objects.h"
#include "testing/cef_test_driver.h"

// Readable QStrings in the tests' messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Records the navigations it is asked about (cancelling those to a URL in `cancel`), the load
// starts it sees, the process messages it receives and the popups that open.
class RecordingClient : public CefClient, public CefLifeSpanHandler, public CefLoadHandler, public CefRequestHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool,
                      bool) override {
    const std::string url = request->GetURL().ToString();
    browsed.push_back(url);
    if (onBeforeBrowse) onBeforeBrowse(request);
    return cancel.count(url) != 0;
  }
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, cef_transition_type_t transition) override {
    if (frame->IsMain()) starts.push_back(transition);
    if (onLoadStart) onLoadStart(browser);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    received.push_back(message);
    return true;
  }
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { created.push_back(browser); }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    for (auto it = created.begin(); it != created.end(); ++it) {
      if ((*it)->IsSame(browser)) {
        created.erase(it);
        break;
      }
    }
  }

  // All of them are read and written on TID_UI, the test's thread.
  std::set<std::string> cancel;
  std::vector<std::string> browsed;
  std::vector<cef_transition_type_t> starts;  // main frame only
  std::vector<CefRefPtr<CefProcessMessage>> received;
  std::vector<CefRefPtr<CefBrowser>> created;
  std::function<void(CefRefPtr<CefBrowser>)> onLoadStart;
  std::function<void(CefRefPtr<CefRequest>)> onBeforeBrowse;

 private:
  IMPLEMENT_REFCOUNTING(RecordingClient);
};

class BrowserProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    CefMainArgs args;
    CefSettings settings;
    ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
    cef_test_driver::ClearPages();
    cef_test_driver::ClearRecords();
    client_ = new RecordingClient;
  }
  void TearDown() override {
    if (!running_) return;
    closeBrowsers();
    CefShutdown();
  }

  // A browser that has loaded url (defined as page), or nothing when the stand-in made none.
  CefRefPtr<CefBrowser> open(const std::string& url, const cef_test_driver::Page& page = cef_test_driver::Page(),
                             bool windowless = false) {
    cef_test_driver::DefinePage(url, page);
    CefWindowInfo info;
    if (windowless) info.SetAsWindowless(nullptr);
    CefBrowserSettings settings;
    CefRefPtr<CefBrowser> browser =
        CefBrowserHost::CreateBrowserSync(info, client_.get(), url, settings, nullptr, nullptr);
    EXPECT_TRUE(browser) << "the stand-in made no browser";
    if (browser) browsers_.push_back(browser);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    return browser;
  }

  void closeBrowsers() {
    std::vector<CefRefPtr<CefBrowser>> all = browsers_;
    all.insert(all.end(), client_->created.begin(), client_->created.end());
    for (auto& browser : all) browser->GetHost()->CloseBrowser(true);
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    browsers_.clear();
  }

  // Stops CEF within the test; the browsers made so far are closed first.
  void shutDown() {
    closeBrowsers();
    CefShutdown();
    running_ = false;
  }

  static void pump() { ASSERT_TRUE(cef_test_driver::RunUntilIdle()); }

  CefRefPtr<RecordingClient> client_;
  std::vector<CefRefPtr<CefBrowser>> browsers_;
  bool running_ = true;
};

// A new wrapper of a CEF object, made by its wrap factory.
template <class Interface, class Cef>
XJSComPtr<Interface> wrappedBy(HRESULT (*wrap)(CefRefPtr<Cef>, Interface**), CefRefPtr<Cef> object) {
  XJSComPtr<Interface> wrapper;
  EXPECT_EQ(wrap(object, wrapper.put()), S_OK);
  return wrapper;
}
inline XJSComPtr<IJSApiCefBrowser> wrapped(CefRefPtr<CefBrowser> browser) { return wrappedBy(wrapCefBrowser, browser); }
inline XJSComPtr<IJSApiCefFrame> wrapped(CefRefPtr<CefFrame> frame) { return wrappedBy(wrapCefFrame, frame); }
inline XJSComPtr<IJSApiCefRequest> wrapped(CefRefPtr<CefRequest> request) { return wrappedBy(wrapCefRequest, request); }
inline XJSComPtr<IJSApiCefPostData> wrapped(CefRefPtr<CefPostData> postData) {
  return wrappedBy(wrapCefPostData, postData);
}
inline XJSComPtr<IJSApiCefPostDataElement> wrapped(CefRefPtr<CefPostDataElement> element) {
  return wrappedBy(wrapCefPostDataElement, element);
}
inline XJSComPtr<IJSApiCefProcessMessage> wrapped(CefRefPtr<CefProcessMessage> message) {
  return wrappedBy(wrapCefProcessMessage, message);
}

// One forward of a wrapper to a recording CEF object: the call, what CEF heard, and the wrapper's
// answer as text.
template <class Wrapper>
struct Forward {
  const char* call;
  std::function<QString(Wrapper&)> make;
  QStringList cefHeard;
  QString answer;
};

// Makes each forward through wrapper; heard is the recording CEF object's list of calls.
template <class Wrapper>
void expectForwards(Wrapper& wrapper, QStringList* heard, const std::vector<Forward<Wrapper>>& forwards) {
  for (const Forward<Wrapper>& forward : forwards) {
    SCOPED_TRACE(forward.call);
    heard->clear();
    EXPECT_EQ(forward.make(wrapper), forward.answer);
    EXPECT_EQ(*heard, forward.cefHeard);
  }
}


}  // namespace
