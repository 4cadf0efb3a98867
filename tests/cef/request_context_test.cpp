// Request contexts: their lifetime, sharing and handlers, the in-memory cookie store (setting, URL
// matching, ordering, visiting with deletion, deleting, Set-Cookie headers), preferences, host
// resolution, and the calls of the build's additions the runtime records.
#include <string>
#include <thread>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "include/cef_scheme.h"

namespace {

class Collect : public CefCookieVisitor {
 public:
  explicit Collect(std::vector<std::string>* out, const std::string& remove = "") : out_(out), remove_(remove) {}
  bool Visit(const CefCookie& c, int, int total, bool& deleteCookie) override {
    const std::string name = CefString(&c.name).ToString();
    out_->push_back(name + "=" + CefString(&c.value).ToString() + "@" + CefString(&c.domain).ToString() +
                    CefString(&c.path).ToString() + "/" + std::to_string(total));
    deleteCookie = name == remove_;
    return true;
  }

 private:
  std::vector<std::string>* out_;
  std::string remove_;
  IMPLEMENT_REFCOUNTING(Collect);
};

class SetDone : public CefSetCookieCallback {
 public:
  explicit SetDone(std::vector<bool>* out) : out_(out) {}
  void OnComplete(bool success) override { out_->push_back(success && CefCurrentlyOn(TID_UI)); }

 private:
  std::vector<bool>* out_;
  IMPLEMENT_REFCOUNTING(SetDone);
};

CefCookie cookie(const std::string& name, const std::string& value, const std::string& domain = "",
                 const std::string& path = "", bool secure = false) {
  CefCookie c;
  CefString(&c.name) = name;
  CefString(&c.value) = value;
  CefString(&c.domain) = domain;
  CefString(&c.path) = path;
  c.secure = secure;
  return c;
}

using RequestContextTest = CefProcessTest;

TEST_F(RequestContextTest, SetVisitAndDelete) {
  CefRefPtr<CefCookieManager> m = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(m);
  std::vector<bool> done;
  EXPECT_TRUE(m->SetCookie("http://a.example/x", cookie("host", "1"), new SetDone(&done)));
  EXPECT_TRUE(m->SetCookie("http://a.example/", cookie("dom", "2", "example", "/app"), new SetDone(&done)));
  EXPECT_TRUE(m->SetCookie("http://a.example/", cookie("sec", "3", "", "", true), new SetDone(&done)));
  EXPECT_TRUE(m->SetCookie("https://a.example/", cookie("host", "4"), new SetDone(&done)));  // replaces
  EXPECT_FALSE(m->SetCookie("not a url", cookie("x", "y"), nullptr));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(done, (std::vector<bool>{true, true, false, true}));  // secure cookie over http refused

  std::vector<std::string> seen;
  EXPECT_TRUE(m->VisitUrlCookies("http://b.a.example/app/page", true, new Collect(&seen)));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"dom=2@.example/app/1"}));  // host-only cookie not for b.

  seen.clear();
  EXPECT_TRUE(m->VisitUrlCookies("http://a.example/app", true, new Collect(&seen, "dom")));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"dom=2@.example/app/2", "host=4@a.example//2"}));  // longest path first

  seen.clear();
  EXPECT_TRUE(m->VisitAllCookies(new Collect(&seen)));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"host=4@a.example//1"}));  // the visitor deleted "dom"

  // Contexts with their own storage do not see the global cookies.
  CefRequestContextSettings settings;
  CefRefPtr<CefRequestContext> own = CefRequestContext::CreateContext(settings, nullptr);
  seen.clear();
  own->GetCookieManager(nullptr)->VisitAllCookies(new Collect(&seen));
  CefRefPtr<CefRequestContext> shared = CefRequestContext::CreateContext(CefRequestContext::GetGlobalContext(), nullptr);
  shared->GetCookieManager(nullptr)->VisitAllCookies(new Collect(&seen));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"host=4@a.example//1"}));
  EXPECT_TRUE(shared->IsSharingWith(CefRequestContext::GetGlobalContext()));
  EXPECT_FALSE(own->IsSharingWith(CefRequestContext::GetGlobalContext()));

  class Deleted : public CefDeleteCookiesCallback {
   public:
    explicit Deleted(int* n) : n_(n) {}
    void OnComplete(int n) override { *n_ = n; }
    int* n_;
    IMPLEMENT_REFCOUNTING(Deleted);
  };
  int deleted = -1;
  EXPECT_TRUE(m->DeleteCookies("", "", new Deleted(&deleted)));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(deleted, 1);
}

TEST_F(RequestContextTest, PreferencesKeepTheirTypeAndDefaults) {
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  ASSERT_TRUE(global->HasPreference("proxy"));
  EXPECT_EQ(global->GetPreference("proxy")->GetDictionary()->GetString("mode").ToString(), "system");
  CefRefPtr<CefValue> fixed = CefValue::Create();
  CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
  d->SetString("mode", "fixed_servers");
  d->SetString("server", "127.0.0.1:8080");
  fixed->SetDictionary(d);
  CefString error;
  EXPECT_TRUE(global->SetPreference("proxy", fixed, error)) << error.ToString();
  EXPECT_TRUE(error.empty());
  // A context sharing the storage sees it; one with storage of its own does not.
  CefRefPtr<CefRequestContext> shared = CefRequestContext::CreateContext(global, nullptr);
  EXPECT_EQ(shared->GetPreference("proxy")->GetDictionary()->GetString("mode").ToString(), "fixed_servers");
  CefRequestContextSettings settings;
  CefRefPtr<CefRequestContext> own = CefRequestContext::CreateContext(settings, nullptr);
  EXPECT_EQ(own->GetPreference("proxy")->GetDictionary()->GetString("mode").ToString(), "system");

  CefRefPtr<CefValue> wrongType = CefValue::Create();
  wrongType->SetInt(1);
  EXPECT_FALSE(global->SetPreference("proxy", wrongType, error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(global->SetPreference("no.such.pref", wrongType, error));
  EXPECT_FALSE(global->CanSetPreference("no.such.pref"));
  EXPECT_EQ(global->GetAllPreferences(false)->GetSize(), 1u);  // only what was set
  EXPECT_TRUE(global->GetAllPreferences(true)->GetDictionary("intl")->HasKey("accept_languages"));
  EXPECT_TRUE(global->SetPreference("proxy", nullptr, error));  // back to the default
  EXPECT_EQ(global->GetPreference("proxy")->GetDictionary()->GetString("mode").ToString(), "system");
}


// CEF: there is no global context, cookie manager or context to make before CefInitialize and after
// CefShutdown.
TEST(RequestContextLifetime, NothingToHaveWhileCefIsNotRunning) {
  auto none = [] {
    EXPECT_FALSE(CefRequestContext::GetGlobalContext());
    EXPECT_FALSE(CefRequestContext::CreateContext(CefRequestContextSettings(), nullptr));
    EXPECT_FALSE(CefCookieManager::GetGlobalManager(nullptr));
    EXPECT_FALSE(CefRegisterSchemeHandlerFactory("http", "", nullptr));
    EXPECT_FALSE(CefClearSchemeHandlerFactories());
  };
  none();
  CefMainArgs args;
  CefSettings settings;
  ASSERT_TRUE(CefInitialize(args, settings, nullptr, nullptr));
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  EXPECT_TRUE(global && global->IsGlobal());
  EXPECT_TRUE(global->IsSame(CefRequestContext::GetGlobalContext())) << "one global context";
  EXPECT_TRUE(CefCookieManager::GetGlobalManager(nullptr));
  global = nullptr;
  CefShutdown();
  none();
}

class ContextHandler : public CefRequestContextHandler {
 public:
  explicit ContextHandler(std::vector<std::string>* seen) : seen_(seen) {}
  void OnRequestContextInitialized(CefRefPtr<CefRequestContext> context) override {
    seen_->push_back(std::string(CefCurrentlyOn(TID_UI) ? "ui " : "off ui ") + (context->IsGlobal() ? "global" : "own"));
  }

 private:
  std::vector<std::string>* seen_;
  IMPLEMENT_REFCOUNTING(ContextHandler);
};

// CEF: a context sharing the global context's storage without a handler is the global context; one
// with a handler is a context of its own that shares the storage. Every context made with a handler
// hears OnRequestContextInitialized on TID_UI.
TEST_F(RequestContextTest, SharingAndInitialisation) {
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  CefRefPtr<CefRequestContext> same = CefRequestContext::CreateContext(global, nullptr);
  EXPECT_TRUE(same->IsSame(global));
  EXPECT_TRUE(same->IsGlobal());
  std::vector<std::string> seen;
  CefRefPtr<CefRequestContext> shared = CefRequestContext::CreateContext(global, new ContextHandler(&seen));
  EXPECT_FALSE(shared->IsSame(global));
  EXPECT_FALSE(shared->IsGlobal());
  EXPECT_TRUE(shared->IsSharingWith(global));
  CefRefPtr<CefRequestContext> own = CefRequestContext::CreateContext(CefRequestContextSettings(), new ContextHandler(&seen));
  CefRefPtr<CefRequestContext> sharesOwn = CefRequestContext::CreateContext(own, new ContextHandler(&seen));
  EXPECT_TRUE(sharesOwn->IsSharingWith(own));
  EXPECT_FALSE(sharesOwn->IsSharingWith(global));
  EXPECT_TRUE(seen.empty()) << "the notices come later, on TID_UI";
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"ui own", "ui own", "ui own"}));
}

// CEF: preferences are for TID_UI; elsewhere nothing is there and nothing can be set, and the error
// text stays as it was.
TEST_F(RequestContextTest, PreferencesOnlyOnUi) {
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  bool has = true, can = true, set = true;
  bool value = true, all = true;
  std::string error = "before";
  CefPostTask(TID_IO, new LambdaTask([&] {
    has = global->HasPreference("proxy");
    can = global->CanSetPreference("proxy");
    value = global->GetPreference("proxy") != nullptr;
    all = global->GetAllPreferences(true) != nullptr;
    CefRefPtr<CefValue> v = CefValue::Create();
    v->SetString("x");
    CefString text = error;
    set = global->SetPreference("intl.accept_languages", v, text);
    error = text.ToString();
    CefPostTask(TID_UI, new LambdaTask([] { CefQuitMessageLoop(); }));
  }));
  CefRunMessageLoop();
  EXPECT_FALSE(has);
  EXPECT_FALSE(can);
  EXPECT_FALSE(value);
  EXPECT_FALSE(all);
  EXPECT_FALSE(set);
  EXPECT_EQ(error, "before");
  EXPECT_TRUE(global->HasPreference("proxy"));
  EXPECT_EQ(global->GetPreference("intl.accept_languages")->GetString().ToString(), "en-US,en");
}

class Resolved : public CefResolveCallback {
 public:
  explicit Resolved(std::vector<std::string>* out) : out_(out) {}
  void OnResolveCompleted(cef_errorcode_t result, const std::vector<CefString>& ips) override {
    std::string text = std::to_string(result);
    for (const auto& ip : ips) text += " " + ip.ToString();
    out_->push_back(text + (CefCurrentlyOn(TID_UI) ? " ui" : " off ui"));
  }

 private:
  std::vector<std::string>* out_;
  IMPLEMENT_REFCOUNTING(Resolved);
};

// CEF: ResolveHost answers on TID_UI, here from the driver's host table.
TEST_F(RequestContextTest, ResolveHostAnswersFromTheHostTable) {
  cef_test_driver::DefineHost("a.test", {"10.0.0.1", "fe80::1"});
  CefRefPtr<CefRequestContext> global = CefRequestContext::GetGlobalContext();
  std::vector<std::string> seen;
  global->ResolveHost("https://A.test:8443/page", new Resolved(&seen));
  global->ResolveHost("http://unknown.test", new Resolved(&seen));
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"0 10.0.0.1 fe80::1 ui", "-105 ui"}));
  cef_test_driver::ClearPages();  // the table goes with the pages
  seen.clear();
  global->ResolveHost("http://a.test", new Resolved(&seen));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, std::vector<std::string>{"-105 ui"});
}

class Count : public CefDeleteCookiesCallback {
 public:
  explicit Count(int* n) : n_(n) {}
  void OnComplete(int n) override { *n_ = n; }

 private:
  int* n_;
  IMPLEMENT_REFCOUNTING(Count);
};

struct DeleteCase {
  const char* name;
  std::string url;
  std::string cookie_name;
  std::vector<std::string> left;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteCookiesTest : public CefProcessTest, public ::testing::WithParamInterface<DeleteCase> {};

// CEF: with a URL and a name, the host and domain cookies matching both go; with a URL alone, the
// host's host-only cookies (not domain cookies) whatever their path; with neither, every cookie.
TEST_P(DeleteCookiesTest, DeletesWhatCefDeletes) {
  const DeleteCase& c = GetParam();
  CefRefPtr<CefCookieManager> m = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(m->SetCookie("http://a.example/", cookie("host", "1"), nullptr));
  ASSERT_TRUE(m->SetCookie("http://a.example/", cookie("deep", "2", "", "/x/y"), nullptr));
  ASSERT_TRUE(m->SetCookie("http://a.example/", cookie("dom", "3", "a.example"), nullptr));
  ASSERT_TRUE(m->SetCookie("http://b.example/", cookie("host", "4"), nullptr));
  int deleted = -1;
  ASSERT_TRUE(m->DeleteCookies(c.url, c.cookie_name, new Count(&deleted)));
  std::vector<std::string> seen;
  ASSERT_TRUE(m->VisitAllCookies(new Collect(&seen)));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  std::vector<std::string> names;
  for (const auto& s : seen) names.push_back(s.substr(0, s.find('=')) + "@" + s.substr(s.find('@') + 1, s.find('/', s.find('@')) - s.find('@') - 1));
  EXPECT_EQ(names, c.left);
  EXPECT_EQ(deleted, static_cast<int>(4 - c.left.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteCookiesTest,
    ::testing::Values(
        DeleteCase{"UrlAndName", "http://a.example/", "host", {"deep@a.example", "dom@.a.example", "host@b.example"}},
        DeleteCase{"UrlAndNameOfADomainCookie", "http://a.example/", "dom", {"deep@a.example", "host@a.example", "host@b.example"}},
        DeleteCase{"UrlAlone", "http://a.example/", "", {"dom@.a.example", "host@b.example"}},
        DeleteCase{"Neither", "", "", {}}),
    [](const ::testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// CEF: cookies come by the longest path, then the earliest created; one that replaces another keeps
// its creation time (and place); an empty path is the URL's directory.
TEST_F(RequestContextTest, VisitsComeByPathThenCreation) {
  CefRefPtr<CefCookieManager> m = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(m->SetCookie("http://a.example/", cookie("first", "1"), nullptr));
  ASSERT_TRUE(m->SetCookie("http://a.example/docs/page", cookie("dir", "2"), nullptr));  // path /docs
  ASSERT_TRUE(m->SetCookie("http://a.example/", cookie("second", "3"), nullptr));
  ASSERT_TRUE(m->SetCookie("http://a.example/", cookie("first", "4"), nullptr));  // replaces, keeps its place
  std::vector<std::string> seen;
  ASSERT_TRUE(m->VisitAllCookies(new Collect(&seen)));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, (std::vector<std::string>{"dir=2@a.example/docs/3", "first=4@a.example//3", "second=3@a.example//3"}));
}

// A Set-Cookie header as the response's page sends it, and what the store then has (equal paths: the
// earlier cookie first).
struct SetCookieCase {
  const char* name;
  std::string url;
  std::string line;
  std::vector<std::string> stored;  // name=value@domain+path/total, as VisitAllCookies shows them
};

void PrintTo(const SetCookieCase& c, std::ostream* os) { *os << c.name; }

class SetCookieHeaderTest : public CefProcessTest, public ::testing::WithParamInterface<SetCookieCase> {};

// CEF (the network stack's cookie rules): Domain makes a domain cookie that must cover the host,
// Path must start with "/" (else the URL's directory), Secure needs a secure URL, Max-Age wins over
// Expires and a non-positive one or a past Expires deletes.
TEST_P(SetCookieHeaderTest, StoresWhatTheHeaderSays) {
  const SetCookieCase& c = GetParam();
  CefRefPtr<CefCookieManager> m = CefCookieManager::GetGlobalManager(nullptr);
  ASSERT_TRUE(m->SetCookie("http://a.example/", cookie("old", "1"), nullptr));
  cef_test_driver::Page page;
  page.set_cookies = {c.line};
  cef_test_driver::DefinePage(c.url, page);
  CefWindowInfo info;
  CefBrowserSettings settings;
  class Client : public CefClient, public CefLifeSpanHandler {
   public:
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    void OnAfterCreated(CefRefPtr<CefBrowser> b) override { browser = b; }
    void OnBeforeClose(CefRefPtr<CefBrowser>) override { browser = nullptr; }
    CefRefPtr<CefBrowser> browser;
    IMPLEMENT_REFCOUNTING(Client);
  };
  CefRefPtr<Client> client = new Client();
  ASSERT_TRUE(CefBrowserHost::CreateBrowser(info, client.get(), c.url, settings, nullptr, nullptr));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  std::vector<std::string> seen;
  ASSERT_TRUE(m->VisitAllCookies(new Collect(&seen)));
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
  EXPECT_EQ(seen, c.stored);
  client->browser->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(cef_test_driver::RunUntilIdle());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetCookieHeaderTest,
    ::testing::Values(
        SetCookieCase{"HostOnlyWithDefaultPath", "http://a.example/app/page", "n=v", {"n=v@a.example/app/2", "old=1@a.example//2"}},
        SetCookieCase{"DomainCookie", "http://www.a.example/", "n=v; Domain=A.example; Path=/", {"old=1@a.example//2", "n=v@.a.example//2"}},
        SetCookieCase{"ForeignDomainRefused", "http://a.example/", "n=v; Domain=b.example", {"old=1@a.example//1"}},
        SetCookieCase{"RelativePathIsTheDirectory", "http://a.example/x/y", "n=v; Path=rel", {"n=v@a.example/x/2", "old=1@a.example//2"}},
        SetCookieCase{"SecureFromHttpRefused", "http://a.example/", "n=v; Secure", {"old=1@a.example//1"}},
        SetCookieCase{"SecureFromHttps", "https://a.example/", "n=v; Secure", {"old=1@a.example//2", "n=v@a.example//2"}},
        SetCookieCase{"MaxAgeZeroDeletes", "http://a.example/", "old=gone; Max-Age=0", {}},
        SetCookieCase{"PastExpiresDeletes", "http://a.example/", "old=gone; Expires=Wed, 21 Oct 2015 07:28:00 GMT", {}},
        SetCookieCase{"MaxAgeWinsOverExpires", "http://a.example/",
                      "old=kept; Max-Age=3600; Expires=Wed, 21 Oct 2015 07:28:00 GMT", {"old=kept@a.example//1"}},
        SetCookieCase{"ControlCharactersRefused", "http://a.example/", std::string("n=a\x01b"), {"old=1@a.example//1"}},
        SetCookieCase{"NoNameIsAValue", "http://a.example/", "justvalue", {"old=1@a.example//2", "=justvalue@a.example//2"}}),
    [](const ::testing::TestParamInfo<SetCookieCase>& info) { return std::string(info.param.name); });

// The build's cookie manager addition: the runtime records each call with its thread (its work is
// done on TID_UI alone, where it answers true).
TEST_F(RequestContextTest, TheCookieManagerAdditionRecordsItsCalls) {
  CefRefPtr<CefCookieManager> m = CefCookieManager::GetGlobalManager(nullptr);
  EXPECT_TRUE(m->CookieManagerExtension1(true));
  bool off_ui = true;
  std::thread([&] { off_ui = m->CookieManagerExtension1(false); }).join();
  EXPECT_FALSE(off_ui);
  const auto calls = cef_test_driver::CookieExtensionCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].flag);
  EXPECT_TRUE(calls[0].on_ui_thread);
  EXPECT_FALSE(calls[1].flag);
  EXPECT_FALSE(calls[1].on_ui_thread);
}

// The build's script-injection list: every call is recorded as it came; an entry needs all five
// texts, a removal its key; the synced list is the one the last sync left.
TEST_F(RequestContextTest, TheScriptInjectionListRecordsWhatItWasGiven) {
  auto add = [](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                const std::string& e) {
    CefString sa(a), sb(b), sc(c), sd(d), se(e);
    cef_add_js_inject_info(sa.GetStruct(), sb.GetStruct(), sc.GetStruct(), sd.GetStruct(), se.GetStruct());
  };
  add("k1", "main", "https://a.test/*", "run()", "start");
  add("k2", "all", "*", "", "end");  // an empty text: no entry
  cef_sync_js_inject_info();
  add("k3", "main", "*", "later()", "end");
  CefString key("k1");
  cef_remove_js_inject_info(key.GetStruct());
  const auto calls = cef_test_driver::ScriptInjectionCalls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].function, "add");
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"k1", "main", "https://a.test/*", "run()", "start"}));
  EXPECT_EQ(calls[1].arguments[3], "");
  EXPECT_EQ(calls[2].function, "sync");
  EXPECT_EQ(calls[4].function, "remove");
  EXPECT_EQ(calls[4].arguments, std::vector<std::string>{"k1"});
  EXPECT_EQ(cef_test_driver::ScriptInjections(true),
            (std::vector<std::vector<std::string>>{{"k1", "main", "https://a.test/*", "run()", "start"}}));
  EXPECT_EQ(cef_test_driver::ScriptInjections(false),
            (std::vector<std::vector<std::string>>{{"k3", "main", "*", "later()", "end"}}));
  cef_clear_all_js_inject_info();
  EXPECT_TRUE(cef_test_driver::ScriptInjections(false).empty());
  cef_test_driver::ClearRecords();
  EXPECT_TRUE(cef_test_driver::ScriptInjectionCalls().empty());
}

}  // namespace
