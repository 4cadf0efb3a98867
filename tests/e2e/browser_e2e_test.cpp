// A browser's life through the shared library, as a host sees it: the library loaded by path, CEF
// initialised through the service, a browser around the host's client, navigations of the CEF
// runtime's pages, popups, and the close, with the exact host calls, the registry and every reference.
#include <gtest/gtest.h>

#include <QStringList>

#include "cef_test_host_driver.h"
#include "core/interfaces/jsapi_host.h"
#include "e2e_fixture.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace driver = cef_test_host_driver;

namespace {

class BrowserE2E : public E2EHostTest {
 protected:
  // These pages are not what the URL block policy would let load; its decisions are the navigation tests'.
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(startHost(true)); }

  // Creates a browser around host_ and lets CEF finish; its identifier (0 when none was reported).
  int open(const QString& url) {
    const int id = openInHostWindow(service_, &host_, url, &window_, [] { EXPECT_TRUE(driver::RunUntilIdle()); });
    EXPECT_NE(window_, nullptr);
    return id;
  }
  // The service's browser under id, with a reference; null when none is registered.
  IJSApiCefBrowser* registered(int id) {
    IJSApiCefBrowser* browser = nullptr;
    EXPECT_EQ(service_->GetBrowser(id, &browser), S_OK);
    return browser;
  }
  void loadInMainFrame(int id, const QString& url) {
    IJSApiCefBrowser* browser = registered(id);
    ASSERT_NE(browser, nullptr);
    IJSApiCefFrame* main = nullptr;
    ASSERT_EQ(browser->GetMainFrame(&main), S_OK);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->LoadURL(url), S_OK);
    main->Release();
    browser->Release();
    EXPECT_TRUE(driver::RunUntilIdle());
  }
  int64_t mainFrameId(int id) {
    IJSApiCefBrowser* browser = registered(id);
    if (!browser) return 0;
    IJSApiCefFrame* main = nullptr;
    browser->GetMainFrame(&main);
    const int64_t frameId = main ? main->GetIdentifier() : 0;
    if (main) main->Release();
    browser->Release();
    return frameId;
  }
  // The host closes the browser through its host: CEF asks DoClose, then closes the top-level window,
  // the host's, and the browser in it with it.
  void closeBrowser(int id) {
    IJSApiCefBrowser* browser = registered(id);
    ASSERT_NE(browser, nullptr);
    IJSApiCefBrowserHost* host = nullptr;
    EXPECT_EQ(browser->GetHost(&host), S_OK);
    browser->Release();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->CloseBrowser(false), S_OK);
    host->Release();
    host_.releaseKept();
    EXPECT_TRUE(driver::RunUntilIdle());
    EXPECT_FALSE(IsWindow(window_)) << "the host's window went with the browser";
    window_ = nullptr;
  }
  // The calls after the mark, and a new mark.
  QStringList callsSince() {
    const QStringList all = host_.calls();
    const QStringList since = all.mid(mark_);
    mark_ = all.size();
    return since;
  }

  int mark_ = 0;
};

// The questions the client asks of a new browser before the host hears of it.
QStringList created(const QString& b) {
  return {"GetAppId(*'')", "GetTraceId(*'')", "GetContainerInfo(*'', *false, *false, *false)",
          QString("OnAfterCreated(%1)").arg(b)};
}
// The calls of a navigation of the main frame up to its decision (the block policy's and the record's
// questions).
QStringList mainFrameBrowse(const QString& b, const QString& url, bool redirect = false) {
  return {"GetUrlBlockLevel(*0)", "GetAppId(*'')",
          QString("OnBeforeBrowse(%1, main, req '%2', false, %3, *false)").arg(b, url, redirect ? "true" : "false"),
          "GetTraceId(*'')", "GetContainerInfo(*'', *false, *false, *false)"};
}
QStringList startLoading(const QString& b, bool canGoBack) {
  return {QString("OnLoadingStateChange(%1, true, %2, false)").arg(b, canGoBack ? "true" : "false"),
          QString("OnLoadingProgressChange(%1, 0)").arg(b)};
}
QStringList stopLoading(const QString& b, bool canGoBack) {
  return {QString("OnLoadingStateChange(%1, false, %2, false)").arg(b, canGoBack ? "true" : "false"),
          QString("OnLoadingProgressChange(%1, 1)").arg(b)};
}
// initiator: the origin of the document that started the request; empty for the browser's own.
QStringList resourceRequest(const QString& b, const QString& frame, const QString& url,
                            const QString& initiator = QString()) {
  return {QString("GetResourceRequestHandler(%1, %2, req '%3', true, false, '%4', *false, *null)")
              .arg(b, frame, url, initiator)};
}
// A new browser's first load of a page without sub-frames, titled by its URL.
QStringList firstLoad(const QString& b, const QString& url) {
  return created(b) + startLoading(b, false) + mainFrameBrowse(b, url) + resourceRequest(b, "main", url) +
         QStringList{QString("OnLoadStart(%1, main, 1)").arg(b), QString("OnAddressChange(%1, main, '%2')").arg(b, url),
                     QString("OnRenderViewReady(%1)").arg(b), QString("OnDocumentAvailableInMainFrame(%1)").arg(b),
                     QString("OnTitleChange(%1, '%2')").arg(b, url), QString("OnLoadEnd(%1, main, 200)").arg(b)} +
         stopLoading(b, false);
}

TEST_F(BrowserE2E, ABrowsersNavigationsReachTheHostInCefsOrderAndItsCloseLeavesNothing) {
  driver::Page start;
  start.title = "Start";
  start.sub_frames = {{"child", "http://child.test/"}};
  driver::DefinePage("http://start.test/", start);
  driver::DefinePage("http://child.test/", driver::Page());
  driver::Page redirect;
  redirect.redirect_to = "http://target.test/";
  driver::DefinePage("http://redirect.test/", redirect);
  driver::DefinePage("http://target.test/", driver::Page());
  driver::Page broken;
  broken.error_code = -101;  // ERR_CONNECTION_RESET
  broken.error_text = "reset";
  driver::DefinePage("http://broken.test/", broken);
  host_.cancelled = {"http://cancel.test/"};

  const int id = open("http://start.test/");
  ASSERT_EQ(id, 1);
  // Loading starts before the decision; the address is the main frame's alone, after its load start.
  EXPECT_EQ(callsSince(),
            (QStringList{"GetPerfBaseTime(*0)"} + created("b1") + startLoading("b1", false) +
                mainFrameBrowse("b1", "http://start.test/") + resourceRequest("b1", "main", "http://start.test/") +
                QStringList{"OnLoadStart(b1, main, 1)", "OnAddressChange(b1, main, 'http://start.test/')",
                            "OnRenderViewReady(b1)", "OnDocumentAvailableInMainFrame(b1)", "OnTitleChange(b1, 'Start')",
                            "GetUrlBlockLevel(*0)", "GetAppId(*'')",
                            "OnBeforeBrowse(b1, sub 'child', req 'http://child.test/', false, false, *false)"} +
                resourceRequest("b1", "sub 'child'", "http://child.test/", "http://start.test") +
                QStringList{"OnLoadStart(b1, sub 'child', 3)", "OnLoadEnd(b1, sub 'child', 200)",
                            "OnLoadEnd(b1, main, 200)"} +
                stopLoading("b1", false)));
  IJSApiCefBrowser* browser = registered(id);
  ASSERT_NE(browser, nullptr) << "the registry has the created browser";
  EXPECT_EQ(browser->GetIdentifier(), id);
  browser->Release();

  // Cancelled by the host: CEF ends it as aborted, and nothing commits.
  loadInMainFrame(id, "http://cancel.test/");
  EXPECT_EQ(callsSince(), (startLoading("b1", false) + mainFrameBrowse("b1", "http://cancel.test/") +
                              QStringList{"OnLoadError(b1, main, -3, 'net::ERR_ABORTED', 'http://cancel.test/')"} +
                              stopLoading("b1", false)));

  // A redirect: one request, decided again as a redirect, committed at its target.
  loadInMainFrame(id, "http://redirect.test/");
  EXPECT_EQ(callsSince(), (startLoading("b1", false) + mainFrameBrowse("b1", "http://redirect.test/") +
                              resourceRequest("b1", "main", "http://redirect.test/") +
                              mainFrameBrowse("b1", "http://target.test/", true) +
                              QStringList{"OnLoadStart(b1, main, 1)", "OnAddressChange(b1, main, 'http://target.test/')",
                                          "OnDocumentAvailableInMainFrame(b1)",
                                          "OnTitleChange(b1, 'http://target.test/')", "OnLoadEnd(b1, main, 200)"} +
                              stopLoading("b1", true)));

  // A failed load: CEF's error, no commit.
  loadInMainFrame(id, "http://broken.test/");
  EXPECT_EQ(callsSince(), (startLoading("b1", true) + mainFrameBrowse("b1", "http://broken.test/") +
                              resourceRequest("b1", "main", "http://broken.test/") +
                              QStringList{"OnLoadError(b1, main, -101, 'reset', 'http://broken.test/')"} +
                              stopLoading("b1", true)));
  EXPECT_EQ(driver::LoadedUrls(),
            (std::vector<std::string>{"http://start.test/", "http://child.test/", "http://target.test/"}));

  // The host closes the browser; the host's answer to DoClose leaves the window to CEF.
  closeBrowser(id);
  EXPECT_EQ(callsSince(), (QStringList{"DoClose(b1, *false, *false)", "OnBeforeClose(b1)"}));
  IJSApiCefBrowser* gone = nullptr;
  EXPECT_EQ(service_->GetBrowser(id, &gone), S_OK);
  EXPECT_EQ(gone, nullptr) << "a closed browser leaves the registry";
  host_.releaseKept();
  EXPECT_EQ(host_.refs(), 1u) << "the library holds no reference to the host client of a closed browser";
  EXPECT_EQ(driver::LiveBrowserCount(), 0);
  const driver::ObjectCounts live = driver::LiveObjects();
  for (const char* kind : {"browser", "browser proxy", "frame", "frame proxy", "request", "response"})
    EXPECT_EQ(live.count(kind), 0u) << kind << " left after the close";

  // CEF's own globals (the request context the browser used) go at shutdown.
  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
}

// Popups opened by the page: one with a client of the host's own, one for which the host gives none,
// whose events then reach the opener's host client. Popups outlive their opener; shutdown ends them.
TEST_F(BrowserE2E, PopupsWithAndWithoutTheirOwnHostClient) {
  driver::DefinePage("http://opener.test/", driver::Page());
  driver::DefinePage("http://own.test/", driver::Page());
  driver::DefinePage("http://shared.test/", driver::Page());
  const int id = open("http://opener.test/");
  ASSERT_EQ(id, 1);
  callsSince();
  constexpr int kNewPopup = 5;  // WOD_NEW_POPUP

  E2EHostClient popupHost;
  host_.answers.client = &popupHost;
  EXPECT_TRUE(driver::OpenPopup(id, mainFrameId(id), "http://own.test/", "own", kNewPopup, true));
  EXPECT_TRUE(driver::RunUntilIdle());
  EXPECT_EQ(callsSince(), (QStringList{"OnBeforePopup(b1, main, 'http://own.test/', 'own', 5, true, "
                                      "{0,0,0,0,0,0,0,0}, ptr, *null, ptr, *null, *false, *false)"}));
  EXPECT_EQ(popupHost.calls(), (firstLoad("b2", "http://own.test/")));

  host_.answers.client = nullptr;
  EXPECT_TRUE(driver::OpenPopup(id, mainFrameId(id), "http://shared.test/", "", kNewPopup, false));
  EXPECT_TRUE(driver::RunUntilIdle());
  EXPECT_EQ(callsSince(), (QStringList{"OnBeforePopup(b1, main, 'http://shared.test/', '', 5, false, "
                                      "{0,0,0,0,0,0,0,0}, ptr, *null, ptr, *null, *false, *false)"} +
                              firstLoad("b3", "http://shared.test/")));
  for (int popup : {2, 3}) {
    IJSApiCefBrowser* browser = registered(popup);
    ASSERT_NE(browser, nullptr) << popup;
    EXPECT_TRUE(browser->IsPopup());
    browser->Release();
  }

  closeBrowser(id);
  EXPECT_EQ(callsSince(), (QStringList{"DoClose(b1, *false, *false)", "OnBeforeClose(b1)"}));
  EXPECT_EQ(driver::LiveBrowserCount(), 2) << "the popups stay open";
  popupHost.clearCalls();
  popupHost.releaseKept();
  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(callsSince(), (QStringList{"OnBeforeClose(b3)"}));
  EXPECT_EQ(popupHost.calls(), (QStringList{"OnBeforeClose(b2)"}));
  host_.releaseKept();
  popupHost.releaseKept();
  EXPECT_EQ(popupHost.refs(), 1u);
  EXPECT_EQ(host_.refs(), 1u);
  EXPECT_EQ(driver::LiveObjects(), liveAtStart_);
}

}  // namespace
