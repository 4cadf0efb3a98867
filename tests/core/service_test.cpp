// The service, its companion and render message service, and the entry point, against the internal
// library.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <optional>

#include <QDir>

#include <fpwin_testing.h>

#include "core/XFrameport.h"
#include "core/XFrameportEx.h"
#include "core/frameport_entry.h"
#include "host_application.h"
#include "ref_counts.h"
#include "suite_install.h"
#include "tests/urlblock/urlblock_test_support.h"
#include "urlblock/XJSCefUrlBlockManager.h"

namespace {

// An IPC manager that counts its references and answers with failures.
class FakeManager : public IJSApiIpcBrowserServiceMgr {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(--refs); }
  HRESULT Call(int32_t a) override { return HRESULT(a + 100); }
  HRESULT Notify(int32_t a) override {
    last = a;
    return E_FAIL;
  }
  HRESULT NotifyEx(int32_t a, int32_t b, int32_t c) override {
    last = a + b + c;
    return E_FAIL;
  }
  HRESULT OnBrowserDestroyed(int) override { return S_OK; }
  int32_t Query(int32_t a) override { return a * 2; }
  HRESULT CallEx(int32_t a) override { return HRESULT(a + 200); }
  int32_t Get() override { return 77; }
  HRESULT SetStartupFlag(bool) override { return S_OK; }
  int refs = 1;
  int last = 0;
};

class Service : public ::testing::Test {
 protected:
  void SetUp() override {
    service_ = new XJCXS_RefCountWarp<XFrameport>;
    xframeport_detail::setServiceInstance(service_);
  }
  void TearDown() override {
    if (service_) service_->Release();
  }
  XJCXS_RefCountWarp<XFrameport>* service_ = nullptr;
};

TEST_F(Service, AnswersItsIdentifierAndIUnknownOnly) {
  void* out = nullptr;
  ASSERT_EQ(service_->QueryInterface(IID_IJSApiCefService, &out), S_OK);
  EXPECT_EQ(out, static_cast<IJSApiCefService*>(service_));
  ASSERT_EQ(service_->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(service_->QueryInterface(IID_IJSApiCefServiceEx, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(service_->Release(), 2u);
  EXPECT_EQ(service_->Release(), 1u);
}

TEST_F(Service, GettersWorkBeforeReadyAndHandOutBorrowedPointers) {
  EXPECT_EQ(service_->IsInitialized(), E_FAIL);
  EXPECT_EQ(service_->IsReady(), E_FAIL);
  int64_t before = -1, after = -1;
  EXPECT_EQ(service_->GetInitTimes(&before, &after), S_OK);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(service_->Reserved1(123), S_OK);
  EXPECT_EQ(service_->Reserved2(), S_OK);
  EXPECT_FALSE(service_->GetStartupFlag());
  service_->SetStartupFlag(true);
  EXPECT_TRUE(service_->GetStartupFlag());

  IJSApiCefServiceEx* companion = service_->GetServiceEx();
  ASSERT_NE(companion, nullptr);
  const ULONG companionCount = countOf(companion);
  IJSApiBrowserSideCefService* side = service_->GetBrowserSideService();
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(service_->GetBrowserSideService(), side) << "the same pointer on every call";
  EXPECT_EQ(countOf(companion), companionCount) << "borrowed";
  EXPECT_EQ(companionCount, 1u) << "only the service holds the companion";
  IJSApiRenderMessageService* render = service_->GetRenderMessageService();
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(countOf(render), 1u);

  EXPECT_NE(service_->GetUrlBlockManager(), nullptr);
  CefRefPtr<XJSBroserManager> registry = service_->GetBrowserManager();
  ASSERT_TRUE(registry);
  EXPECT_FALSE(registry->HasOneRef()) << "the service keeps its own reference";
  EXPECT_EQ(service_->GetIpcBrowserServiceMgr(), nullptr);
}

TEST_F(Service, AddsWebExtensionUrlsToTheProcesssUrlBlockManager) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  // A web-extension host that no rule names goes on to the online check, which answers at once.
  hostApplication();
  urlblock_test::installNetworkModule(install);
  // A web-shape container shows only web-extension hosts (reason 5 for any other).
  const auto reasonInContainer = [this](const QString& url) {
    return service_->GetUrlBlockManager()->CheckUrl(1, url, 1, nullptr, true, "xwebshapecefhandler");
  };
  ASSERT_EQ(reasonInContainer("https://extension.example/page"), 5);
  EXPECT_EQ(service_->AddWebExtensionUrl("https://Extension.example/start"), S_OK);
  EXPECT_NE(reasonInContainer("https://extension.example/page"), 5);
  EXPECT_EQ(reasonInContainer("https://other.example/page"), 5);
}

TEST_F(Service, EveryServiceOfTheProcessSharesOneUrlBlockManager) {
  XJSCefUrlBlockManager* const manager = service_->GetUrlBlockManager();
  ASSERT_NE(manager, nullptr);
  service_->Release();
  service_ = new XJCXS_RefCountWarp<XFrameport>;
  EXPECT_EQ(service_->GetUrlBlockManager(), manager) << "a later service";
  auto* second = new XJCXS_RefCountWarp<XFrameport>;
  EXPECT_EQ(second->GetUrlBlockManager(), manager) << "a service made beside it";
  second->Release();
}

TEST_F(Service, GatedMethodsAnswerTheirNotReadyValueAndWriteNothing) {
  IJSApiCefV8Value* value = reinterpret_cast<IJSApiCefV8Value*>(uintptr_t(1));
  EXPECT_EQ(service_->CreateV8Int(5, &value), E_FAIL);
  EXPECT_EQ(value, reinterpret_cast<IJSApiCefV8Value*>(uintptr_t(1)));
  EXPECT_FALSE(service_->InV8Context());
  EXPECT_EQ(service_->WriteJSON(nullptr, 0), QString());
  EXPECT_EQ(service_->GetMimeType("html"), QString());
  EXPECT_EQ(service_->GetUserAgent(), QString());
  EXPECT_EQ(service_->TimeNow(nullptr), E_FAIL);
  EXPECT_FALSE(service_->CreateBrowser(nullptr, nullptr, "about:blank", nullptr, nullptr, nullptr));
  EXPECT_FALSE(service_->PostTask(0, nullptr));
  EXPECT_EQ(service_->Shutdown(), E_FAIL);
  IJSApiCefBrowser* browser = nullptr;
  EXPECT_EQ(service_->GetBrowser(1, &browser), E_FAIL);
  EXPECT_EQ(browser, nullptr);
  EXPECT_EQ(service_->GetRenderMessageService()->SendProcessMessage(1, 1, nullptr), E_FAIL)
      << "no browser under that identifier";
}

TEST_F(Service, HiddenWindowIsASmallUnshownStaticWindow) {
  HWND window = service_->CreateHiddenWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(DWORD(GetWindowLongW(window, GWL_EXSTYLE)), DWORD(WS_EX_NOACTIVATE));
  EXPECT_EQ(DWORD(GetWindowLongW(window, GWL_STYLE)), DWORD(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
  // Every argument of its creation.
  const std::optional<fpwin::WindowCreation> made = fpwin::windowCreation(window);
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->exStyle, DWORD(WS_EX_NOACTIVATE));
  EXPECT_EQ(made->className, L"STATIC");
  EXPECT_EQ(made->windowName, L"") << "no title";
  EXPECT_EQ(made->style, DWORD(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN));
  EXPECT_EQ(made->x, 0);
  EXPECT_EQ(made->y, 0);
  EXPECT_EQ(made->width, 1);
  EXPECT_EQ(made->height, 1);
  EXPECT_EQ(made->parent, nullptr);
  EXPECT_EQ(made->menu, nullptr);
  EXPECT_EQ(made->instance, GetModuleHandleW(nullptr)) << "the host executable's instance";
  EXPECT_EQ(made->param, nullptr);
  HWND second = service_->CreateHiddenWindow();
  EXPECT_NE(second, window) << "a new window each call";
  EXPECT_TRUE(DestroyWindow(second));
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Service, DestructionClearsTheInstanceAndReleasesItsMembers) {
  FakeManager mgr;
  EXPECT_EQ(service_->SetIpcBrowserServiceMgr(&mgr), S_OK);
  EXPECT_EQ(mgr.refs, 2);
  EXPECT_EQ(service_->GetIpcBrowserServiceMgr(), &mgr);
  IJSApiCefServiceEx* companion = service_->GetServiceEx();
  companion->AddRef();
  CefRefPtr<XJSBroserManager> registry = service_->GetBrowserManager();
  EXPECT_EQ(serviceInstance(), service_);
  EXPECT_EQ(service_->Release(), 0u);
  service_ = nullptr;
  EXPECT_EQ(serviceInstance(), nullptr);
  EXPECT_TRUE(registry->HasOneRef()) << "the service gave its registry reference back";
  EXPECT_EQ(mgr.refs, 2) << "the companion is still alive through our reference";
  EXPECT_EQ(companion->Release(), 0u);
  EXPECT_EQ(mgr.refs, 1) << "the companion's destructor released the manager";
}

TEST(Companion, ForwardsToTheManagerOrAnswersWithoutOne) {
  auto* companion = new XJCXS_RefCountWarp<XFrameportEx>;
  IJSApiCefServiceEx* ex = companion;
  IJSApiBrowserSideCefService* side = companion;
  EXPECT_EQ(ex->ForwardCall(1), E_FAIL);
  EXPECT_EQ(ex->ForwardNotify(1), E_FAIL);
  EXPECT_EQ(ex->ForwardNotifyEx(1, 2, 3), E_FAIL);
  EXPECT_EQ(ex->ForwardQuery(1), 0);
  EXPECT_EQ(ex->ForwardCallEx(1), E_FAIL);
  EXPECT_EQ(side->ForwardGet(), 0);
  EXPECT_EQ(ex->SetSecureLoginFlag(true), S_OK);
  EXPECT_TRUE(ex->GetSecureLoginFlag());

  FakeManager first, second;
  EXPECT_EQ(ex->SetIpcBrowserServiceMgr(&first), S_OK);
  EXPECT_EQ(first.refs, 2);
  EXPECT_EQ(ex->SetIpcBrowserServiceMgr(&first), S_OK);
  EXPECT_EQ(first.refs, 2) << "the same manager again changes no count";
  EXPECT_EQ(ex->ForwardCall(1), HRESULT(101));
  EXPECT_EQ(ex->ForwardNotify(5), S_OK) << "the manager's failure is dropped";
  EXPECT_EQ(first.last, 5);
  EXPECT_EQ(ex->ForwardNotifyEx(1, 2, 3), S_OK);
  EXPECT_EQ(first.last, 6);
  EXPECT_EQ(ex->ForwardQuery(21), 42);
  EXPECT_EQ(ex->ForwardCallEx(1), HRESULT(201));
  EXPECT_EQ(side->ForwardGet(), 77);

  EXPECT_EQ(ex->SetIpcBrowserServiceMgr(&second), S_OK);
  EXPECT_EQ(first.refs, 1);
  EXPECT_EQ(second.refs, 2);
  EXPECT_EQ(ex->SetIpcBrowserServiceMgr(nullptr), S_OK);
  EXPECT_EQ(second.refs, 1);
  EXPECT_EQ(ex->ForwardQuery(1), 0);
  EXPECT_EQ(ex->Release(), 0u);
}

TEST(Entry, StoresTheCefPluginDirectoryOnEveryCallEvenWhenItFails) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  IJSApiCefService* out = nullptr;
  CreateJSApiCefService(0, L"/no/such/frameportipc.dll", true, false, &out);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(serviceInstance(), nullptr);
  EXPECT_EQ(cefPluginDir.get(), QDir::toNativeSeparators(install.cefPluginDir()));

  install.setConfig("plugins/cef", install.tempDir() + "/elsewhere");
  CreateJSApiCefService(0, install.ipcModulePath().toStdWString().c_str(), false, false, &out);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(serviceInstance(), out);
  EXPECT_EQ(cefPluginDir.get(), install.tempDir() + "/elsewhere");
  install.setConfig("plugins/cef", QVariant());
  IJSApiCefService* again = nullptr;
  CreateJSApiCefService(0, nullptr, false, false, &again);
  EXPECT_EQ(again, out);
  EXPECT_EQ(cefPluginDir.get(), QString()) << "set on the repeated call too";
  again->Release();
  EXPECT_EQ(out->Release(), 0u);
  EXPECT_EQ(serviceInstance(), nullptr);
}

// A repeated creation racing with another thread's last Release either gets a reference taken while
// the service was alive or makes a new one; it never hands out a service whose count reached 0. (The
// thread sanitizer build checks the pointer's guarding; the address sanitizer build would see a freed
// service being used.)
TEST(Entry, RepeatedCreationRacingTheLastReleaseHandsOutOnlyLiveServices) {
  fpsuite::SuiteInstall install;
  ASSERT_TRUE(install.isValid());
  const std::wstring ipcPath = install.ipcModulePath().toStdWString();
  constexpr int kThreads = 4;
  constexpr int kRounds = 100;
  std::atomic<int> handedOut{0};
  std::atomic<int> wrongCounts{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        IJSApiCefService* service = nullptr;
        CreateJSApiCefService(0, ipcPath.c_str(), true, false, &service);
        if (!service) continue;
        ++handedOut;
        // A live service, connected to its manager, with our reference counted.
        if (!service->GetStartupFlag() || service->GetServiceEx()->ForwardQuery(1) != 2) ++wrongCounts;
        service->AddRef();
        if (service->Release() < 1) ++wrongCounts;
        service->Release();
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(handedOut.load(), kThreads * kRounds) << "every call with a good module gets a service";
  EXPECT_EQ(wrongCounts.load(), 0);
  EXPECT_EQ(serviceInstance(), nullptr) << "the last Release cleared the pointer";
  const QStringList calls = install.ipcCalls();
  EXPECT_GT(calls.count("Create"), 0);
  EXPECT_EQ(calls.count("Create"), calls.count("Destroyed")) << "every service released its manager";
}

}  // namespace
