// The request context wrapper against the stand-in's contexts (and one that writes down its extension
// calls), and the host's request-context handler as CEF calls it.
#include <vector>

#include "browser_process.h"
#include "bridge/request_context.h"
#include "bridge/resource.h"
#include "include/cef_request_context.h"
#include "network_test_support.h"
#include "test_cef_objects.h"

namespace {

using nettest::hostWrapper;
using nettest::joined;
using nettest::text;

class RequestContextTest : public BrowserProcess {
 protected:
  static CefRefPtr<CefRequestContext> newContext(CefRefPtr<CefRequestContextHandler> handler = nullptr) {
    CefRequestContextSettings settings;
    CefString(&settings.cache_path) = "/cache/ctx";
    return CefRequestContext::CreateContext(settings, handler);
  }
  static XJSComPtr<IJSApiCefRequestContext> wrappedContext(CefRefPtr<CefRequestContext> context) {
    return hostWrapper(wrapCefRequestContext, context);
  }
};

// Writes down the contexts it is told of, keeping one of them.
class InitialisedHandler : public TestHostRequestContextHandler {
 public:
  HRESULT OnRequestContextInitialized(IJSApiCefRequestContext* context) override {
    kept = XJSComPtr<IJSApiCefRequestContext>::retain(context);
    ++calls;
    return S_OK;
  }
  XJSComPtr<IJSApiCefRequestContext> kept;
  int calls = 0;
};

TEST_F(RequestContextTest, GetHandlerHandsBackOnlyTheHostsOwnHandler) {
  InitialisedHandler host;
  CefRefPtr<CefRequestContext> withHost = newContext(wrapHostRequestContextHandler(&host));
  XJSComPtr<IJSApiCefRequestContext> wrapper = wrappedContext(withHost);
  IJSApiCefRequestContextHandler* out = nullptr;
  EXPECT_EQ(wrapper->GetHandler(&out), S_OK);
  EXPECT_EQ(out, &host);
  EXPECT_EQ(host.refs(), 3u) << "the caller's reference, the adapter's and the test's";
  out->Release();
  EXPECT_EQ(wrapper->GetHandler(nullptr), E_POINTER);
  EXPECT_EQ(host.refs(), 2u);

  class CefsOwn : public CefRequestContextHandler {
    IMPLEMENT_REFCOUNTING(CefsOwn);
  };
  for (CefRefPtr<CefRequestContext> context : {CefRequestContext::GetGlobalContext(), newContext(new CefsOwn)}) {
    IJSApiCefRequestContextHandler* none = untouched<IJSApiCefRequestContextHandler>();
    EXPECT_EQ(wrappedContext(context)->GetHandler(&none), S_OK);
    EXPECT_EQ(none, untouched<IJSApiCefRequestContextHandler>());
  }
  pump();
}

TEST_F(RequestContextTest, TheHostIsToldOfItsContextWithAWrapperItMayKeep) {
  InitialisedHandler host;
  CefRefPtr<CefRequestContext> context = newContext(wrapHostRequestContextHandler(&host));
  pump();
  ASSERT_EQ(host.calls, 1);
  ASSERT_TRUE(host.kept);
  EXPECT_EQ(countOf(host.kept.get()), 1u) << "the adapter's wrapper was released; the host's own stays";
  EXPECT_EQ(unwrapCefRequestContext(host.kept.get()), context);
  EXPECT_EQ(host.kept->GetCachePath(), "/cache/ctx");
}

// Answers with the handler it was given, writing CEF's flag, and writes down its arguments.
class RequestHandlerMaker : public TestHostRequestContextHandler {
 public:
  HRESULT GetResourceRequestHandler(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest* request,
                                    bool isNavigation, bool isDownload, const QString& initiator, bool* disable,
                                    IJSApiCefResourceRequestHandler** handler) override {
    asked << QString("%1 %2 %3 %4 %5 %6 %7 %8")
                 .arg(browser ? "browser" : "no browser", frame ? "frame" : "no frame", request->GetURL())
                 .arg(isNavigation)
                 .arg(isDownload)
                 .arg(initiator)
                 .arg(*disable)
                 .arg(*handler ? "preset" : "null");
    requestCount = countOf(request);
    *disable = disableDefault;
    if (give) {
      give->AddRef();
      *handler = give;
    }
    return E_FAIL;  // not used
  }
  QStringList asked;
  ULONG requestCount = 0;
  bool disableDefault = false;
  IJSApiCefResourceRequestHandler* give = nullptr;
};

TEST_F(RequestContextTest, TheHostsResourceRequestHandlerReachesCefAdaptedWithItsFlag) {
  RequestHandlerMaker maker;
  TestHostResourceRequestHandler handler;
  CefRefPtr<CefRequestContextHandler> adapter = wrapHostRequestContextHandler(&maker);
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL("http://worker.test/sw.js");

  bool disable = false;
  maker.disableDefault = true;
  maker.give = &handler;
  CefRefPtr<CefResourceRequestHandler> got =
      adapter->GetResourceRequestHandler(nullptr, nullptr, request, false, true, "http://origin.test", disable);
  EXPECT_TRUE(disable) << "the host wrote CEF's own flag";
  ASSERT_TRUE(got);
  EXPECT_TRUE(dynamic_cast<XJSCefResourceRequestHandler*>(got.get()));
  EXPECT_EQ(handler.refs(), 2u) << "the adapter holds the handler; the host's handed-over reference is gone";
  got = nullptr;
  EXPECT_EQ(handler.refs(), 1u);

  maker.give = nullptr;
  maker.disableDefault = false;
  disable = true;
  got = adapter->GetResourceRequestHandler(new TestCefBrowser, new TestCefFrame, request, true, false, "", disable);
  EXPECT_FALSE(got) << "no handler: CEF loads the request by default";
  EXPECT_FALSE(disable);
  EXPECT_EQ(maker.asked, (QStringList{"no browser no frame http://worker.test/sw.js 0 1 http://origin.test 0 null",
                                      "browser frame http://worker.test/sw.js 1 0  1 null"}));
  EXPECT_EQ(maker.requestCount, 1u);
  EXPECT_TRUE(request->HasOneRef()) << "the call's wrappers were released";
}

TEST_F(RequestContextTest, IdentityAndSharingAreCefs) {
  CefRefPtr<CefRequestContext> context = newContext();
  CefRefPtr<CefRequestContext> shared = CefRequestContext::CreateContext(context, nullptr);
  XJSComPtr<IJSApiCefRequestContext> one = wrappedContext(context), again = wrappedContext(context);
  XJSComPtr<IJSApiCefRequestContext> other = wrappedContext(shared);
  TestHostRequestContext foreign;
  EXPECT_TRUE(one->IsSame(again.get()));
  EXPECT_FALSE(one->IsSame(other.get()));
  EXPECT_TRUE(one->IsSharingWith(other.get()));
  EXPECT_FALSE(one->IsSharingWith(wrappedContext(newContext()).get()));
  for (IJSApiCefRequestContext* none : {static_cast<IJSApiCefRequestContext*>(nullptr),
                                        static_cast<IJSApiCefRequestContext*>(&foreign)}) {
    EXPECT_FALSE(one->IsSame(none));
    EXPECT_FALSE(one->IsSharingWith(none));
  }
  EXPECT_FALSE(one->IsGlobal());
  EXPECT_TRUE(wrappedContext(CefRequestContext::GetGlobalContext())->IsGlobal());
  EXPECT_EQ(one->GetCachePath(), "/cache/ctx");
}

TEST_F(RequestContextTest, PreferencesAreCefsAndEveryErrorTextReplacesTheHostsOwn) {
  XJSComPtr<IJSApiCefRequestContext> context = wrappedContext(newContext());
  EXPECT_TRUE(context->HasPreference("intl.accept_languages"));
  EXPECT_TRUE(context->CanSetPreference("intl.accept_languages"));
  EXPECT_FALSE(context->HasPreference("no.such.preference"));

  XJSComPtr<IJSApiCefValue> languages;
  EXPECT_EQ(context->GetPreference("intl.accept_languages", languages.put()), S_OK);
  ASSERT_TRUE(languages);
  EXPECT_EQ(languages->GetString(), "en-US,en");
  IJSApiCefValue* none = untouched<IJSApiCefValue>();
  EXPECT_EQ(context->GetPreference("no.such.preference", &none), S_OK);
  EXPECT_EQ(none, untouched<IJSApiCefValue>());

  CefRefPtr<CefValue> german = CefValue::Create();
  german->SetString("de");
  CefRefPtr<CefValue> wrongType = CefValue::Create();
  wrongType->SetInt(1);
  TestHostValue foreign;
  struct Case {
    const char* set;
    CefRefPtr<CefValue> value;
    IJSApiCefValue* hostValue;
    bool answer;
    bool errorEmpty;
    QString after;
  };
  const Case cases[] = {
      {"a value", german, nullptr, true, true, "de"},
      {"a value of another type", wrongType, nullptr, false, false, "de"},
      {"no value resets", nullptr, nullptr, true, true, "en-US,en"},
      {"the host's own value resets too", nullptr, &foreign, true, true, "en-US,en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    XJSComPtr<IJSApiCefValue> value = c.value ? hostWrapper(wrapCefValue, c.value) : XJSComPtr<IJSApiCefValue>();
    QString error = "earlier text";
    EXPECT_EQ(context->SetPreference("intl.accept_languages", c.hostValue ? c.hostValue : value.get(), error),
              c.answer);
    EXPECT_EQ(error.isEmpty(), c.errorEmpty) << error.toStdString();
    XJSComPtr<IJSApiCefValue> now;
    context->GetPreference("intl.accept_languages", now.put());
    EXPECT_EQ(now->GetString(), c.after);
  }

  XJSComPtr<IJSApiCefDictionaryValue> all, changed;
  EXPECT_EQ(context->GetAllPreferences(true, all.put()), S_OK);
  EXPECT_EQ(context->GetAllPreferences(false, changed.put()), S_OK);
  ASSERT_TRUE(all && changed);
  EXPECT_TRUE(all->HasKey("intl"));
  EXPECT_EQ(changed->GetSize(), 0u) << "nothing is set away from its default";
}

// Writes down what the extension calls were given.
class ExtensionContext : public TestCefRequestContext {
 public:
  void LoadExtension(const CefString& root, CefRefPtr<CefDictionaryValue> manifest,
                     CefRefPtr<CefExtensionHandler> handler) override {
    heard << QString("load %1 %2 %3")
                 .arg(text(root), manifest ? text(manifest->GetString("name")) : "no manifest", handler ? "handler" : "no handler");
  }
  bool DidLoadExtension(const CefString& id) override { return id == "loaded"; }
  bool HasExtension(const CefString& id) override { return id == "there"; }
  bool GetExtensions(std::vector<CefString>& ids) override {
    ids = {"first", "second"};
    return extensionsAnswer;
  }
  CefRefPtr<CefExtension> GetExtension(const CefString& id) override {
    heard << "get " + text(id);
    return nullptr;
  }
  QStringList heard;
  bool extensionsAnswer = true;
};

TEST_F(RequestContextTest, ExtensionsAndTheFixedAnswersGiveTheHostNothingOfCefsOwn) {
  CefRefPtr<ExtensionContext> cef = new ExtensionContext;
  XJSComPtr<IJSApiCefRequestContext> context = wrappedContext(cef);
  CefRefPtr<CefDictionaryValue> manifest = CefDictionaryValue::Create();
  manifest->SetString("name", "ext");
  TestHostUnknown handler;
  EXPECT_EQ(context->LoadExtension("/ext", hostWrapper(wrapCefDictionaryValue, manifest).get(), &handler), S_OK);
  EXPECT_EQ(context->LoadExtension("/ext2", nullptr, nullptr), S_OK);
  EXPECT_EQ(handler.refs(), 1u) << "the host's handler is not read";
  EXPECT_TRUE(context->DidLoadExtension("loaded"));
  EXPECT_FALSE(context->DidLoadExtension("other"));
  EXPECT_TRUE(context->HasExtension("there"));
  EXPECT_FALSE(context->HasExtension(""));
  std::vector<QString> ids = {"kept"};
  EXPECT_TRUE(context->GetExtensions(ids));
  EXPECT_EQ(joined(ids), "kept,first,second");
  cef->extensionsAnswer = false;
  EXPECT_FALSE(context->GetExtensions(ids)) << "CEF's answer";
  IUnknown* extension = untouched<IUnknown>();
  EXPECT_EQ(context->GetExtension("id", &extension), S_OK);
  EXPECT_EQ(extension, untouched<IUnknown>());
  EXPECT_EQ(cef->heard, (QStringList{"load /ext ext no handler", "load /ext2 no manifest no handler", "get id"}));

  EXPECT_EQ(context->PurgePluginListCache(true), S_OK);
  std::vector<QString> ips = {"10.0.0.1"};
  EXPECT_EQ(context->ResolveHostCached("http://h.test", ips), ERR_FAILED);
  EXPECT_EQ(joined(ips), "10.0.0.1");
}

// Counts the completions and resolutions CEF reports.
struct Completed : TestHostCompletionCallback {
  HRESULT OnComplete() override {
    ++calls;
    return S_OK;
  }
  int calls = 0;
};
struct Resolved : TestHostResolveCallback {
  HRESULT OnResolveCompleted(int32_t result, const std::vector<QString>& ips) override {
    results << QString("%1 [%2]").arg(result).arg(joined(ips));
    return S_OK;
  }
  QStringList results;
};

// Writes down which of its connection methods it was asked, and whether with a callback.
class ConnectionsContext : public TestCefRequestContext {
 public:
  void ClearCertificateExceptions(CefRefPtr<CefCompletionCallback> callback) override { note("certificates", callback); }
  void CloseAllConnections(CefRefPtr<CefCompletionCallback> callback) override { note("connections", callback); }
  QStringList heard;

 private:
  void note(const char* what, CefRefPtr<CefCompletionCallback> callback) {
    heard << QString("%1 %2").arg(what, callback ? "callback" : "none");
  }
};

TEST_F(RequestContextTest, CookieManagerConnectionsAndResolutionReportThroughTheHostsCallbacks) {
  CefRefPtr<CefRequestContext> cef = newContext();
  XJSComPtr<IJSApiCefRequestContext> context = wrappedContext(cef);
  Completed cookies, certificates, connections;
  Resolved resolved;
  cef_test_driver::DefineHost("known.test", {"10.1.2.3", "::2"});
  XJSComPtr<IJSApiCefCookieManager> manager;
  EXPECT_EQ(context->GetCookieManager(&cookies, manager.put()), S_OK);
  ASSERT_TRUE(manager);
  EXPECT_EQ(context->ClearCertificateExceptions(&certificates), S_OK);
  EXPECT_EQ(context->CloseAllConnections(&connections), S_OK);
  EXPECT_EQ(context->ResolveHost("http://h.test", &resolved), S_OK);
  EXPECT_EQ(context->ResolveHost("http://known.test", &resolved), S_OK);
  EXPECT_EQ(context->ClearCertificateExceptions(nullptr), S_OK);
  pump();
  for (const Completed* c : {&cookies, &certificates, &connections}) {
    EXPECT_EQ(c->calls, 1);
    EXPECT_EQ(c->refs(), 1u);
  }
  EXPECT_EQ(resolved.results, (QStringList{QString("%1 []").arg(ERR_NAME_NOT_RESOLVED), "0 [10.1.2.3,::2]"}))
      << "each origin resolved as the host named it";
  // Each to CEF's method of its name.
  Completed unused;
  CefRefPtr<ConnectionsContext> asked = new ConnectionsContext;
  XJSComPtr<IJSApiCefRequestContext> askedWrapper = wrappedContext(asked);
  EXPECT_EQ(askedWrapper->ClearCertificateExceptions(&unused), S_OK);
  EXPECT_EQ(askedWrapper->CloseAllConnections(nullptr), S_OK);
  EXPECT_EQ(asked->heard, (QStringList{"certificates callback", "connections none"}));

  // The context's own store, not the global one.
  JSApiCefCookie cookie;
  cookie.name = "ctx";
  cookie.value = "1";
  EXPECT_TRUE(manager->SetCookie("http://h.test/", cookie, nullptr));
  pump();
  struct Names : TestHostCookieVisitor {
    bool Visit(const JSApiCefCookie& c, int32_t, int32_t, bool*) override {
      names << c.name;
      return true;
    }
    QStringList names;
  } here, global;
  manager->VisitAllCookies(&here);
  XJSComPtr<IJSApiCefCookieManager> globalManager =
      hostWrapper(wrapCefCookieManager, CefRequestContext::GetGlobalContext()->GetCookieManager(nullptr));
  globalManager->VisitAllCookies(&global);
  pump();
  EXPECT_EQ(here.names, QStringList{"ctx"});
  EXPECT_TRUE(global.names.isEmpty());
}

TEST_F(RequestContextTest, ASchemeHandlerFactoryIsHeldUntilItsRegistrationGoes) {
  XJSComPtr<IJSApiCefRequestContext> context = wrappedContext(newContext());
  TestHostSchemeHandlerFactory factory;
  // A standard scheme: CEF keeps one registration per domain (it ignores the domain of other schemes).
  EXPECT_TRUE(context->RegisterSchemeHandlerFactory("https", "one.test", &factory));
  EXPECT_TRUE(context->RegisterSchemeHandlerFactory("https", "two.test", &factory));
  EXPECT_EQ(factory.refs(), 3u) << "one adapter per registration";
  EXPECT_TRUE(context->RegisterSchemeHandlerFactory("https", "one.test", nullptr));
  EXPECT_EQ(factory.refs(), 2u) << "no factory replaces the registration";
  EXPECT_TRUE(context->ClearSchemeHandlerFactories());
  EXPECT_EQ(factory.refs(), 1u);

  // CEF's refusals: a scheme without a name, and anything once CEF is gone.
  EXPECT_FALSE(context->RegisterSchemeHandlerFactory("", "one.test", &factory));
  shutDown();
  EXPECT_FALSE(context->RegisterSchemeHandlerFactory("https", "one.test", &factory));
  EXPECT_FALSE(context->ClearSchemeHandlerFactories());
  EXPECT_EQ(factory.refs(), 1u);
}

}  // namespace
