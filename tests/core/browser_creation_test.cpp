// Browsers made through the service on the CEF stand-in: the local-URL fix-up and the creation log
// line, the first events of the new client's page record (seen in the report its record prints when
// the browser's client goes), asynchronous and synchronous creation, CEF's refusals, and the registry
// read back through GetBrowser.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QMap>
#include <QStringList>

#include <thread>

#include "bridge/wrapper_factories.h"
#include "core/XCefClient.h"
#include "core/XFrameport.h"
#include "core/frameport_entry.h"
#include "core/interfaces/jsapi_browser.h"
#include "core/interfaces/jsapi_entry.h"
#include "core/interfaces/jsapi_records.h"
#include "core/interfaces/jsapi_request.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_request_context.h"
#include "host_client_service.h"
#include "recording_host_client.h"
#include "suite_install.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_host_objects.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A host client whose base time is a 64-bit value of the test's choice.
class BaseTimeHostClient : public RecordingHostClient {
 public:
  int64_t baseTime = 0;
  HRESULT GetPerfBaseTime(int64_t* milliseconds) override {
    RecordingHostClient::GetPerfBaseTime(milliseconds);
    *milliseconds = baseTime;
    return S_OK;
  }
};

class BrowserCreation : public HostClientServiceTest<BaseTimeHostClient> {
 protected:
  void configure(fpsuite::SuiteInstall& install) override {
    install.setConfig("xcmc/switches/SupportCefPerfReport", true);
  }
  XFrameport& serviceObject() const { return *static_cast<XFrameport*>(service_); }

  // The browser the host heard of in OnAfterCreated, with one reference for the caller.
  IJSApiCefBrowser* createdBrowser() {
    IJSApiCefBrowser* found = nullptr;
    for (IUnknown* object : host_.takeKept()) {
      IJSApiCefBrowser* browser = nullptr;
      if (!found && SUCCEEDED(object->QueryInterface(IID_IJSApiCefBrowser, reinterpret_cast<void**>(&browser))) &&
          browser)
        found = browser;
      object->Release();
    }
    return found;
  }
  // Closes every browser the registry knows and lets CEF finish; the host's kept wrappers go first so
  // that the clients can go with their browsers.
  void closeBrowser(int browserId) {
    host_.releaseKept();
    CefRefPtr<CefBrowser> browser = serviceObject().GetBrowserManager()->Get(browserId);
    ASSERT_TRUE(browser);
    browser->GetHost()->CloseBrowser(true);
    browser = nullptr;
    EXPECT_TRUE(cef_test_driver::RunUntilIdle());
    host_.releaseKept();
  }
  // The log lines written at where, without their prefix.
  QStringList logOf(const QString& where) const {
    QStringList lines;
    const QString prefix = QLatin1Char('[') + where + QLatin1Char(']');
    for (const fpsuite::LogLine& line : install_.logLines())
      if (line.message.startsWith(prefix)) lines << line.message.mid(prefix.size());
    return lines;
  }
  // The fields of each report the page records printed, in order.
  QList<QMap<QString, QString>> reports() const {
    QList<QMap<QString, QString>> found;
    const QString lead = QStringLiteral("PrintReport finalLog: ");
    for (const QString& line : logOf(QStringLiteral("XJSCefPerfManager::PrintReport"))) {
      if (!line.startsWith(lead)) continue;
      QMap<QString, QString> fields;
      for (const QString& entry : line.mid(lead.size()).split(QLatin1Char(','))) {
        const int at = entry.indexOf(QLatin1Char('='));
        if (at > 0) fields.insert(entry.left(at), entry.mid(at + 1));
      }
      found << fields;
    }
    return found;
  }

};

TEST_F(BrowserCreation, BeforeCefIsReadyNothingIsConvertedAskedOrLogged) {
  IJSApiCefBrowser* untouched = reinterpret_cast<IJSApiCefBrowser*>(0x1);
  EXPECT_FALSE(service_->CreateBrowser(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, nullptr));
  EXPECT_EQ(service_->CreateBrowserSync(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, nullptr,
                                        &untouched),
            E_FAIL);
  EXPECT_EQ(service_->GetBrowser(1, &untouched), E_FAIL);
  EXPECT_EQ(untouched, reinterpret_cast<IJSApiCefBrowser*>(0x1));
  EXPECT_TRUE(host_.calls().isEmpty()) << host_.calls().join(' ').toStdString();
  EXPECT_EQ(host_.refs(), 1u);
  EXPECT_TRUE(logOf("XFrameport::CreateBrowser").isEmpty());
}

struct FixUpCase {
  const char* given;
  const char* loaded;  // what CEF is given, and what the log shows
};

void PrintTo(const FixUpCase& c, std::ostream* os) { *os << c.given; }

class BrowserCreationFixUp : public BrowserCreation, public ::testing::WithParamInterface<FixUpCase> {};

TEST_P(BrowserCreationFixUp, CefGetsAndTheLogShowsTheFixedUpAddress) {
  initialize();
  const FixUpCase& c = GetParam();
  cef_test_driver::DefinePage(c.loaded, cef_test_driver::Page());
  ASSERT_TRUE(service_->CreateBrowser(&window_, &host_, c.given, &browserSettings_, nullptr, nullptr));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(cef_test_driver::LoadedUrls(), std::vector<std::string>{c.loaded});
  EXPECT_EQ(logOf("XFrameport::CreateBrowser"), QStringList{QStringLiteral("url: %1, cachePath: ").arg(c.loaded)});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserCreationFixUp,
    ::testing::Values(FixUpCase{"file:///d/a#b/index.html", "file:///d/a%23b/index.html"},
                      FixUpCase{"file:///d/a#b/c#d/page.html#part", "file:///d/a%23b/c%23d/page.html#part"},
                      FixUpCase{"file:///d/plain/index.html", "file:///d/plain/index.html"},
                      FixUpCase{"http://a.test/x#y/index.html", "http://a.test/x#y/index.html"},
                      FixUpCase{"https://a.test/x#y/index.html", "https://a.test/x#y/index.html"}),
    [](const ::testing::TestParamInfo<FixUpCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(BrowserCreation, SyncCreationPassesTheAddressUnchangedAndWritesNoLogLine) {
  initialize();
  const std::string url = "file:///d/a#b/index.html";
  cef_test_driver::DefinePage(url, cef_test_driver::Page());
  IJSApiCefBrowser* browser = nullptr;
  ASSERT_EQ(service_->CreateBrowserSync(&window_, &host_, QString::fromStdString(url), &browserSettings_, nullptr,
                                        nullptr, &browser),
            S_OK);
  ASSERT_NE(browser, nullptr);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(cef_test_driver::LoadedUrls(), std::vector<std::string>{url});
  EXPECT_TRUE(logOf("XFrameport::CreateBrowser").isEmpty());
  const int id = browser->GetIdentifier();
  browser->Release();
  closeBrowser(id);
}

// The record that creation starts: event 1 always (a "normal" load), event 0 (the host's IPC time) only
// for a positive base time and only in asynchronous creation, which alone asks for it.
struct RecordCase {
  const char* what;
  bool sync;
  int64_t baseAgoMs;  // > 0: the base time is this long before the call; otherwise the base time itself
  bool asksBaseTime;
  bool ipcDuration;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.what; }

class BrowserCreationRecord : public BrowserCreation, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(BrowserCreationRecord, StartsTheNewClientsPageRecord) {
  initialize();
  const RecordCase& c = GetParam();
  const int64_t before = QDateTime::currentMSecsSinceEpoch();
  host_.baseTime = c.baseAgoMs > 0 ? before - c.baseAgoMs : c.baseAgoMs;
  cef_test_driver::DefinePage("http://record.test/", cef_test_driver::Page());
  int id = 0;
  if (c.sync) {
    IJSApiCefBrowser* browser = nullptr;
    ASSERT_EQ(service_->CreateBrowserSync(&window_, &host_, "http://record.test/", &browserSettings_, nullptr,
                                          nullptr, &browser),
              S_OK);
    ASSERT_NE(browser, nullptr);
    id = browser->GetIdentifier();
    browser->Release();
  } else {
    ASSERT_TRUE(service_->CreateBrowser(&window_, &host_, "http://record.test/", &browserSettings_, nullptr, nullptr));
  }
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(host_.callsOf("GetPerfBaseTime").size(), c.asksBaseTime ? 1 : 0);
  if (!c.sync) {
    IJSApiCefBrowser* browser = createdBrowser();
    ASSERT_NE(browser, nullptr);
    id = browser->GetIdentifier();
    browser->Release();
  }
  closeBrowser(id);
  const int64_t after = QDateTime::currentMSecsSinceEpoch();

  const auto printed = reports();
  ASSERT_FALSE(printed.isEmpty()) << "the client's record printed its load when the client went";
  const QMap<QString, QString>& first = printed.first();
  EXPECT_EQ(first.value("load_type"), "normal") << "the load started at the browser's creation";
  EXPECT_EQ(first.contains("ipc_duration"), c.ipcDuration);
  if (c.ipcDuration) {
    const qint64 ipc = first.value("ipc_duration").toLongLong();
    EXPECT_GE(ipc, c.baseAgoMs);
    EXPECT_LE(ipc, after - host_.baseTime);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrowserCreationRecord,
                         ::testing::Values(RecordCase{"async, base time 5 s ago", false, 5000, true, true},
                                           RecordCase{"async, base time 0", false, 0, true, false},
                                           RecordCase{"async, negative base time", false, -7, true, false},
                                           RecordCase{"sync, base time 5 s ago", true, 5000, false, false}),
                         [](const ::testing::TestParamInfo<RecordCase>& info) {
                           return "case" + std::to_string(info.index);
                         });

TEST_F(BrowserCreation, AsynchronousCreationRegistersTheBrowserForGetBrowserUntilItCloses) {
  initialize();
  cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
  ASSERT_TRUE(service_->CreateBrowser(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, nullptr));
  EXPECT_TRUE(host_.callsOf("OnAfterCreated").isEmpty()) << "CEF reports the browser later, on TID_UI";
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  ASSERT_EQ(host_.callsOf("OnAfterCreated").size(), 1);
  IJSApiCefBrowser* created = createdBrowser();
  ASSERT_NE(created, nullptr);
  const int id = created->GetIdentifier();

  IJSApiCefBrowser* found = nullptr;
  ASSERT_EQ(service_->GetBrowser(id, &found), S_OK);
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, created) << "a new wrapper for each crossing";
  EXPECT_TRUE(found->IsSame(created));
  EXPECT_EQ(found->GetIdentifier(), id);
  found->Release();
  created->Release();

  // The browser belongs to a client of the library around the host's.
  CefRefPtr<CefBrowser> browser = serviceObject().GetBrowserManager()->Get(id);
  ASSERT_TRUE(browser);
  auto* client = dynamic_cast<XCefClient*>(browser->GetHost()->GetClient().get());
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->hostClient(), &host_);
  EXPECT_TRUE(browser->GetHost()->GetRequestContext()->IsGlobal()) << "no context given: CEF's global one";
  browser = nullptr;

  closeBrowser(id);
  IJSApiCefBrowser* gone = reinterpret_cast<IJSApiCefBrowser*>(0x1);
  EXPECT_EQ(service_->GetBrowser(id, &gone), S_OK);
  EXPECT_EQ(gone, reinterpret_cast<IJSApiCefBrowser*>(0x1)) << "a closed browser is no longer registered";
  EXPECT_EQ(service_->GetBrowser(id + 1000, &gone), S_OK);
  EXPECT_EQ(gone, reinterpret_cast<IJSApiCefBrowser*>(0x1)) << "nor is an identifier never used";
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
}

TEST_F(BrowserCreation, SyncCreationHandsOutTheBrowserAtOnce) {
  initialize();
  cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
  IJSApiCefBrowser* browser = nullptr;
  ASSERT_EQ(service_->CreateBrowserSync(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, nullptr,
                                        &browser),
            S_OK);
  ASSERT_NE(browser, nullptr);
  EXPECT_EQ(host_.callsOf("OnAfterCreated").size(), 1) << "CEF reported the browser before answering";
  IJSApiCefBrowser* registered = nullptr;
  ASSERT_EQ(service_->GetBrowser(browser->GetIdentifier(), &registered), S_OK);
  ASSERT_NE(registered, nullptr);
  EXPECT_TRUE(registered->IsSame(browser));
  registered->Release();
  const int id = browser->GetIdentifier();
  EXPECT_EQ(service_->CreateBrowserSync(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, nullptr,
                                        nullptr),
            E_POINTER)
      << "no browser that its caller could not reach";
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 1);
  browser->Release();
  closeBrowser(id);
}

TEST_F(BrowserCreation, ALibraryRequestContextReachesCefAndAForeignOneDoesNot) {
  initialize();
  cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
  CefRequestContextSettings contextSettings;
  CefRefPtr<CefRequestContext> context = CefRequestContext::CreateContext(contextSettings, nullptr);
  IJSApiCefRequestContext* hostContext = nullptr;
  ASSERT_EQ(wrapCefRequestContext(context, &hostContext), S_OK);
  ASSERT_NE(hostContext, nullptr);
  IJSApiCefBrowser* browser = nullptr;
  ASSERT_EQ(service_->CreateBrowserSync(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, hostContext,
                                        &browser),
            S_OK);
  ASSERT_NE(browser, nullptr);
  const int id = browser->GetIdentifier();
  browser->Release();
  hostContext->Release();
  CefRefPtr<CefBrowser> cefBrowser = serviceObject().GetBrowserManager()->Get(id);
  ASSERT_TRUE(cefBrowser);
  EXPECT_TRUE(cefBrowser->GetHost()->GetRequestContext()->IsSame(context));
  cefBrowser = nullptr;
  closeBrowser(id);
}

// A request context of the host's own: only its cache path says anything.
class HostRequestContext : public TestHostRequestContext {
 public:
  QString GetCachePath() override { return QStringLiteral("/host/cache"); }
};

TEST_F(BrowserCreation, AForeignRequestContextNamesItsCacheInTheLogAndReachesCefAsNone) {
  initialize();
  cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
  HostRequestContext context;
  ASSERT_TRUE(service_->CreateBrowser(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, &context));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(logOf("XFrameport::CreateBrowser"), QStringList{"url: http://a.test/, cachePath: /host/cache"});
  EXPECT_EQ(context.refs(), 1u) << "the host's context is borrowed";
  IJSApiCefBrowser* browser = createdBrowser();
  ASSERT_NE(browser, nullptr);
  const int id = browser->GetIdentifier();
  browser->Release();
  CefRefPtr<CefBrowser> cefBrowser = serviceObject().GetBrowserManager()->Get(id);
  ASSERT_TRUE(cefBrowser);
  EXPECT_TRUE(cefBrowser->GetHost()->GetRequestContext()->IsGlobal()) << "CEF was given no context";
  cefBrowser = nullptr;
  closeBrowser(id);
}

TEST_F(BrowserCreation, WithoutAHostClientCefMakesABrowserWithNoClientAndNoRecord) {
  initialize();
  cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
  ASSERT_TRUE(service_->CreateBrowser(&window_, nullptr, "http://a.test/", &browserSettings_, nullptr, nullptr));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 1) << "CEF made the browser";
  EXPECT_EQ(cef_test_driver::LoadedUrls(), std::vector<std::string>{"http://a.test/"});
  EXPECT_EQ(logOf("XFrameport::CreateBrowser"), QStringList{"url: http://a.test/, cachePath: "});
  EXPECT_TRUE(reports().isEmpty());
  // Without a client no one registers it; shutdown ends it.
  EXPECT_EQ(service_->Shutdown(), S_OK);
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
  EXPECT_TRUE(reports().isEmpty()) << "no record was started";
}

// CEF gone behind the service's back (its ready flag still set): CEF refuses the browser, and the
// record that the creation started is dropped with its client rather than printed.
TEST_F(BrowserCreation, ABrowserCefRefusesLeavesNoRecordAndNoReference) {
  initialize();
  CefShutdown();
  ASSERT_EQ(service_->IsReady(), S_OK);
  host_.baseTime = QDateTime::currentMSecsSinceEpoch() - 1000;
  EXPECT_FALSE(service_->CreateBrowser(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, nullptr));
  EXPECT_EQ(host_.callsOf("GetPerfBaseTime").size(), 1);
  EXPECT_EQ(logOf("XFrameport::CreateBrowser"), QStringList{"url: http://a.test/, cachePath: "});
  EXPECT_EQ(host_.refs(), 1u) << "the refused client went at once";
  EXPECT_TRUE(reports().isEmpty()) << "the refused creation's record was reset, not reported";
}

TEST_F(BrowserCreation, SyncCreationOffCefsUiThreadGivesNoBrowser) {
  initialize();
  cef_test_driver::DefinePage("http://a.test/", cef_test_driver::Page());
  IJSApiCefBrowser* browser = nullptr;
  HRESULT result = E_UNEXPECTED;
  std::thread other([&] {
    result = service_->CreateBrowserSync(&window_, &host_, "http://a.test/", &browserSettings_, nullptr, nullptr,
                                         &browser);
  });
  other.join();
  EXPECT_EQ(result, S_OK);
  EXPECT_EQ(browser, nullptr);
  EXPECT_EQ(cef_test_driver::LiveBrowserCount(), 0);
  EXPECT_EQ(host_.refs(), 1u);
}

TEST_F(BrowserCreation, AnAddressWithoutAPageIsCreatedAndFailsToLoad) {
  initialize();
  ASSERT_TRUE(service_->CreateBrowser(&window_, &host_, "http://nowhere.test/", &browserSettings_, nullptr, nullptr));
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(host_.callsOf("OnLoadError"),
            QStringList{QString("OnLoadError(@, @, %1, 'net::ERR_NAME_NOT_RESOLVED', 'http://nowhere.test/')")
                            .arg(int(ERR_NAME_NOT_RESOLVED))});
  IJSApiCefBrowser* browser = createdBrowser();
  ASSERT_NE(browser, nullptr);
  const int id = browser->GetIdentifier();
  browser->Release();
  closeBrowser(id);
}

}  // namespace
