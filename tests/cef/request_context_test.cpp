// Request contexts: the in-memory cookie store (setting, URL matching, visiting with deletion,
// deleting) and preferences.
#include <string>
#include <vector>

#include "cef_fixture.h"
#include "include/cef_cookie.h"
#include "include/cef_request_context.h"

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

}  // namespace
