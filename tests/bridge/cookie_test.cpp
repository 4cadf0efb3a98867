// Cookies: the cookie manager wrapper against the stand-in's cookie store and a manager that writes
// down what it heard, its build method on and off CEF's UI thread, and the host's visitor and access
// filter as CEF calls them.
#include <future>
#include <thread>
#include <vector>

#include "browser_process.h"
#include "bridge/cookie.h"
#include "core/record_converters.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"
#include "network_test_support.h"
#include "test_cef_objects.h"

namespace {

using nettest::hostWrapper;
using nettest::text;

class CookieTest : public BrowserProcess {};

CefCookie cefCookie(const std::string& name, const std::string& value) {
  CefCookie cookie;
  CefString(&cookie.name) = name;
  CefString(&cookie.value) = value;
  return cookie;
}

// A host visitor that writes down each cookie as "name=value same_site priority (count/total)".
class HostVisitor : public TestHostCookieVisitor {
 public:
  bool Visit(const JSApiCefCookie& cookie, int32_t count, int32_t total, bool* deleteCookie) override {
    seen.push_back(QString("%1=%2 %3 %4 (%5/%6)")
                       .arg(cookie.name, cookie.value)
                       .arg(cookie.same_site)
                       .arg(cookie.priority)
                       .arg(count)
                       .arg(total));
    *deleteCookie = deleteThem;
    return size_t(seen.size()) < stopAfter;
  }
  QStringList seen;
  bool deleteThem = false;
  size_t stopAfter = 100;
};

// CEF's own visit of what the store holds, by name.
QStringList storedNames(CefRefPtr<CefCookieManager> manager) {
  class Collect : public CefCookieVisitor {
   public:
    bool Visit(const CefCookie& cookie, int, int, bool&) override {
      names << text(CefString(&cookie.name));
      return true;
    }
    QStringList names;
    IMPLEMENT_REFCOUNTING(Collect);
  };
  CefRefPtr<Collect> collect = new Collect;
  manager->VisitAllCookies(collect);
  EXPECT_TRUE(cef_test_driver::RunUntilIdle());
  return collect->names;
}

TEST_F(CookieTest, AVisitorSeesEveryFieldOfCefsCookieSameSiteAndPriorityIncluded) {
  CefRefPtr<CefCookieManager> manager = CefRequestContext::GetGlobalContext()->GetCookieManager(nullptr);
  CefCookie strict = cefCookie("strict", "1");
  strict.same_site = CEF_COOKIE_SAME_SITE_STRICT_MODE;
  strict.priority = CEF_COOKIE_PRIORITY_HIGH;
  CefCookie none = cefCookie("none", "2");
  none.same_site = CEF_COOKIE_SAME_SITE_NO_RESTRICTION;
  none.priority = CEF_COOKIE_PRIORITY_LOW;
  ASSERT_TRUE(manager->SetCookie("http://c.test/", strict, nullptr));
  ASSERT_TRUE(manager->SetCookie("http://c.test/", none, nullptr));
  pump();

  XJSComPtr<IJSApiCefCookieManager> wrapper = hostWrapper(wrapCefCookieManager, manager);
  HostVisitor visitor;
  EXPECT_TRUE(wrapper->VisitAllCookies(&visitor));
  pump();
  EXPECT_EQ(visitor.seen, (QStringList{QString("strict=1 %1 %2 (0/2)").arg(CEF_COOKIE_SAME_SITE_STRICT_MODE).arg(CEF_COOKIE_PRIORITY_HIGH),
                                       QString("none=2 %1 %2 (1/2)").arg(CEF_COOKIE_SAME_SITE_NO_RESTRICTION).arg(CEF_COOKIE_PRIORITY_LOW)}));
  EXPECT_EQ(visitor.refs(), 1u) << "the visit is over: its adapter gave the visitor back";
}

TEST_F(CookieTest, AVisitorDeletesThroughCefsFlagAndEndsTheVisitWithFalse) {
  CefRefPtr<CefCookieManager> manager = CefRequestContext::GetGlobalContext()->GetCookieManager(nullptr);
  for (const char* name : {"a", "b"}) ASSERT_TRUE(manager->SetCookie("http://d.test/", cefCookie(name, "v"), nullptr));
  CefCookie httpOnly = cefCookie("c", "v");
  httpOnly.httponly = 1;
  ASSERT_TRUE(manager->SetCookie("http://d.test/", httpOnly, nullptr));
  pump();
  XJSComPtr<IJSApiCefCookieManager> wrapper = hostWrapper(wrapCefCookieManager, manager);

  for (bool includeHttpOnly : {false, true}) {
    HostVisitor looking;
    EXPECT_TRUE(wrapper->VisitUrlCookies("http://d.test/", includeHttpOnly, &looking));
    pump();
    EXPECT_EQ(looking.seen.size(), includeHttpOnly ? 3 : 2) << "CEF's choice of HTTP-only cookies is the host's";
  }

  HostVisitor deleting;
  deleting.deleteThem = true;
  deleting.stopAfter = 2;
  EXPECT_TRUE(wrapper->VisitUrlCookies("http://d.test/", true, &deleting));
  pump();
  EXPECT_EQ(deleting.seen.size(), 2) << "false after the second cookie ends the visit";
  EXPECT_EQ(storedNames(manager), QStringList{"c"});

  EXPECT_FALSE(wrapper->VisitAllCookies(nullptr)) << "no visitor: CEF visits nothing";
  EXPECT_FALSE(wrapper->VisitUrlCookies("http://d.test/", true, nullptr));
}

TEST_F(CookieTest, DeleteAndFlushReportToTheHostsCallbacks) {
  CefRefPtr<CefCookieManager> manager = CefRequestContext::GetGlobalContext()->GetCookieManager(nullptr);
  for (const char* name : {"a", "b"}) ASSERT_TRUE(manager->SetCookie("http://e.test/", cefCookie(name, "v"), nullptr));
  pump();
  XJSComPtr<IJSApiCefCookieManager> wrapper = hostWrapper(wrapCefCookieManager, manager);

  struct Deleted : TestHostDeleteCookiesCallback {
    HRESULT OnComplete(int32_t n) override {
      counts.push_back(n);
      return S_OK;
    }
    std::vector<int32_t> counts;
  } deleted;
  struct Flushed : TestHostCompletionCallback {
    HRESULT OnComplete() override {
      ++calls;
      return S_OK;
    }
    int calls = 0;
  } flushed;
  EXPECT_TRUE(wrapper->DeleteCookies("http://e.test/", "a", &deleted));
  EXPECT_TRUE(wrapper->DeleteCookies("http://e.test/", "", &deleted));
  EXPECT_TRUE(wrapper->FlushStore(&flushed));
  EXPECT_TRUE(wrapper->FlushStore(nullptr));
  pump();
  EXPECT_EQ(deleted.counts, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(flushed.calls, 1);
  EXPECT_EQ(deleted.refs(), 1u);
  EXPECT_EQ(flushed.refs(), 1u);
}

// A manager that writes down what SetCookie and the build method were given, and where.
class HeardManager : public TestCefCookieManager {
 public:
  bool SetCookie(const CefString& url, const CefCookie& cookie, CefRefPtr<CefSetCookieCallback> callback) override {
    this->url = text(url);
    fromCefCookie(cookie, &this->cookie);
    this->callback = callback;
    return setAnswer;
  }
  bool CookieManagerExtension1(bool flag) override {
    flags.push_back(flag);
    onUi.push_back(CefCurrentlyOn(TID_UI));
    return extensionAnswer;
  }
  QString url;
  JSApiCefCookie cookie;
  CefRefPtr<CefSetCookieCallback> callback;
  bool setAnswer = true;
  bool extensionAnswer = false;
  std::vector<bool> flags, onUi;
};

TEST_F(CookieTest, SetCookieHandsCefEveryFieldOfTheHostsRecord) {
  CefRefPtr<HeardManager> manager = new HeardManager;
  XJSComPtr<IJSApiCefCookieManager> wrapper = hostWrapper(wrapCefCookieManager, CefRefPtr<CefCookieManager>(manager));
  JSApiCefCookie cookie;
  cookie.name = QString::fromUtf8("n\u00e4me");
  cookie.value = "v";
  cookie.domain = ".f.test";
  cookie.path = "/p";
  cookie.secure = 1;
  cookie.httponly = 1;
  cookie.creation = {2020, 1, 3, 1, 2, 3, 4, 5};
  cookie.last_access = {2021, 2, 4, 6, 7, 8, 9, 10};
  cookie.has_expires = 0;
  cookie.expires = {2030, 3, 5, 11, 12, 13, 14, 15};
  cookie.same_site = CEF_COOKIE_SAME_SITE_LAX_MODE;
  cookie.priority = CEF_COOKIE_PRIORITY_HIGH;
  TestHostSetCookieCallback callback;
  for (bool answer : {true, false}) {
    manager->setAnswer = answer;
    EXPECT_EQ(wrapper->SetCookie("http://f.test/", cookie, &callback), answer);
  }
  EXPECT_EQ(manager->url, "http://f.test/");
  const JSApiCefCookie& heard = manager->cookie;
  EXPECT_EQ(heard.name, cookie.name);
  EXPECT_EQ(heard.domain, ".f.test");
  EXPECT_EQ(heard.path, "/p");
  EXPECT_EQ(heard.secure + heard.httponly, 2);
  EXPECT_EQ(heard.creation.millisecond, 5);
  EXPECT_EQ(heard.last_access.year, 2021);
  EXPECT_EQ(heard.has_expires, 0);
  EXPECT_EQ(heard.expires.year, 2030) << "the expiry goes as it stands, valid or not";
  EXPECT_EQ(heard.same_site, CEF_COOKIE_SAME_SITE_LAX_MODE);
  EXPECT_EQ(heard.priority, CEF_COOKIE_PRIORITY_HIGH);
  EXPECT_TRUE(manager->callback);
  EXPECT_EQ(callback.refs(), 2u) << "CEF holds the callback's adapter";
  manager->callback = nullptr;
  EXPECT_EQ(callback.refs(), 1u);
}

TEST_F(CookieTest, TheBuildMethodRunsOnTheUiThreadOnly) {
  CefRefPtr<HeardManager> manager = new HeardManager;
  XJSComPtr<IJSApiCefCookieManager> wrapper = hostWrapper(wrapCefCookieManager, CefRefPtr<CefCookieManager>(manager));
  manager->extensionAnswer = false;
  EXPECT_FALSE(wrapper->CookieManagerExtension1(true)) << "on the UI thread: CEF's answer";
  EXPECT_EQ(manager->flags, std::vector<bool>{true});

  // Elsewhere: true at once, and CEF's method runs later on the UI thread, whatever it answers.
  const bool answered = std::async(std::launch::async, [&] { return wrapper->CookieManagerExtension1(false); }).get();
  EXPECT_TRUE(answered);
  EXPECT_EQ(manager->flags.size(), 1u) << "not run yet";
  pump();
  EXPECT_EQ(manager->flags, (std::vector<bool>{true, false}));
  EXPECT_EQ(manager->onUi, (std::vector<bool>{true, true}));
  wrapper.reset();
  EXPECT_TRUE(manager->HasOneRef()) << "the task gave its manager back";
}

TEST_F(CookieTest, OnceCefIsGoneItsRefusalsReachTheHost) {
  XJSComPtr<IJSApiCefCookieManager> wrapper =
      hostWrapper(wrapCefCookieManager, CefRequestContext::GetGlobalContext()->GetCookieManager(nullptr));
  shutDown();
  HostVisitor visitor;
  TestHostSetCookieCallback set;
  TestHostDeleteCookiesCallback deleted;
  TestHostCompletionCallback flushed;
  JSApiCefCookie cookie;
  cookie.name = "n";
  EXPECT_FALSE(wrapper->VisitAllCookies(&visitor));
  EXPECT_FALSE(wrapper->VisitUrlCookies("http://h.test/", true, &visitor));
  EXPECT_FALSE(wrapper->SetCookie("http://h.test/", cookie, &set));
  EXPECT_FALSE(wrapper->DeleteCookies("http://h.test/", "n", &deleted));
  EXPECT_FALSE(wrapper->FlushStore(&flushed));
  EXPECT_TRUE(visitor.seen.isEmpty());
  for (ULONG refs : {visitor.refs(), set.refs(), deleted.refs(), flushed.refs()})
    EXPECT_EQ(refs, 1u) << "the refused calls' adapters gave the host's objects back";
}

TEST_F(CookieTest, TheBuildMethodAnswersFalseWhenNoUiThreadTakesIt) {
  CefRefPtr<HeardManager> manager = new HeardManager;
  XJSComPtr<IJSApiCefCookieManager> wrapper = hostWrapper(wrapCefCookieManager, CefRefPtr<CefCookieManager>(manager));
  shutDown();
  // CEF is gone: its post is refused and nothing will ever run the method.
  EXPECT_FALSE(wrapper->CookieManagerExtension1(true));
  EXPECT_TRUE(manager->flags.empty());
  wrapper.reset();
  EXPECT_TRUE(manager->HasOneRef()) << "the refused task gave its manager back";
}

// A host access filter that writes down what it was asked and answers by the cookie's name.
class HostAccessFilter : public TestHostCookieAccessFilter {
 public:
  bool CanSendCookie(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                     const JSApiCefCookie& cookie) override {
    return note("send", browser, frame, request, nullptr, cookie);
  }
  bool CanSaveCookie(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                     IJSApiCefResponse* response, const JSApiCefCookie& cookie) override {
    return note("save", browser, frame, request, response, cookie);
  }
  QStringList asked;

 private:
  bool note(const char* what, IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
            IJSApiCefResponse* response, const JSApiCefCookie& cookie) {
    asked << QString("%1 %2 %3 %4 %5 %6=%7 %8 %9")
                 .arg(what, browser ? "browser" : "no browser", frame ? "frame" : "no frame",
                      request ? request->GetURL() : "no request", response ? QString::number(response->GetStatus()) : "-",
                      cookie.name, cookie.value)
                 .arg(cookie.same_site)
                 .arg(cookie.priority);
    return cookie.name == "allowed";
  }
};

TEST(CookieAccessFilter, TheHostDecidesOnEveryFieldOfTheCookieAndRequestsWithoutABrowserComeWithNone) {
  HostAccessFilter host;
  CefRefPtr<CefCookieAccessFilter> filter = wrapHostCookieAccessFilter(&host);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://g.test/");
  CefRefPtr<CefResponse> response = CefResponse::Create();
  response->SetStatus(201);
  CefCookie allowed = cefCookie("allowed", "1");
  allowed.same_site = CEF_COOKIE_SAME_SITE_STRICT_MODE;
  allowed.priority = CEF_COOKIE_PRIORITY_LOW;
  const CefCookie refused = cefCookie("refused", "2");

  EXPECT_TRUE(filter->CanSendCookie(nullptr, nullptr, request, allowed));
  EXPECT_FALSE(filter->CanSaveCookie(nullptr, nullptr, request, response, refused));
  EXPECT_FALSE(filter->CanSendCookie(new TestCefBrowser, new TestCefFrame, request, refused));
  EXPECT_EQ(host.asked, (QStringList{QString("send no browser no frame http://g.test/ - allowed=1 %1 %2")
                                         .arg(CEF_COOKIE_SAME_SITE_STRICT_MODE)
                                         .arg(CEF_COOKIE_PRIORITY_LOW),
                                     "save no browser no frame http://g.test/ 201 refused=2 0 0",
                                     "send browser frame http://g.test/ - refused=2 0 0"}));
  EXPECT_TRUE(request->HasOneRef()) << "the wrappers of the call were released";
  EXPECT_TRUE(response->HasOneRef());
}

}  // namespace
