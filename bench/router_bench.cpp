// One cefQuery round trip, from page script in a real render process to the browser side's query
// handler and back to the page's onSuccess, through the library (BM_HostRouterQuery: the service's
// routers on both sides, the host's render handler and client handing them their events, the host's
// handler behind the adapter and the URL block policy's check of the querying frame) beside the same
// round trip on CEF's routers alone (BM_CefRouterQuery: a plain client, a plain handler, a plain render
// application), in one process with one CEF.
//
// The page chains its queries: each onSuccess sends the next, and the last one sends "done". A batch
// starts the chain with one script and pumps CEF's UI thread until the handler hears "done", so each
// iteration is one round trip, and the start and end of a batch are one message each way per batch.
// This executable is also its render sub-process; FRAMEPORT_BENCH_RENDER tells it which render side
// to run.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QString>

#include "core/XFrameport.h"
#include "core/frameport_entry.h"
#include "core/interfaces/XJSComPtr.h"
#include "core/interfaces/jsapi_host.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/wrapper/cef_message_router.h"
#include "suite_install.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_render_process_handler.h"
#include "tests/support/host_application.h"
#include "tests/support/recording_host_client.h"

namespace {

constexpr char kRenderVariable[] = "FRAMEPORT_BENCH_RENDER";
constexpr int kBatch = 100;
constexpr int kWaitMs = 30000;

constexpr char kPageScript[] =
    "var remaining = 0;\n"
    "function ask() {\n"
    "  cefQuery({request: remaining > 0 ? 'q' : 'done',\n"
    "            onSuccess: function () { if (remaining-- > 0) ask(); }});\n"
    "}\n"
    "function chain(n) { remaining = n; ask(); }\n";

// ---- The render sides.

// The host's render handler: the service's render-side router gets every context and message.
class HostRenderHandler : public QuietRenderProcessHandler {
 public:
  explicit HostRenderHandler(IJSApiCefService* service) : service_(service) {}
  HRESULT OnContextCreated(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override {
    if (!router_) {
      const JSApiCefMessageRouterConfig config{QStringLiteral("cefQuery"), QStringLiteral("cefQueryCancel")};
      service_->CreateMessageRouterRendererSide(&config, router_.put());
    }
    if (!router_ || !context->Enter()) return E_FAIL;
    router_->OnContextCreated(browser, frame, context);
    context->Exit();
    return S_OK;
  }
  HRESULT OnContextReleased(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefV8Context* context) override {
    return router_ ? router_->OnContextReleased(browser, frame, context) : S_OK;
  }
  HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, int source,
                                   IJSApiCefProcessMessage* message, bool* handled) override {
    *handled = router_ && router_->OnProcessMessageReceived(browser, frame, source, message);
    return S_OK;
  }
  void release() { router_.reset(); }

 private:
  IJSApiCefService* const service_;
  XJSComPtr<IJSApiCefMessageRouterRendererSide> router_;
};

// CEF's render application: its router gets every context and message.
class CefRenderApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRenderApp() : router_(CefMessageRouterRendererSide::Create(CefMessageRouterConfig())) {}
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override { return this; }
  void OnContextCreated(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context> c) override {
    router_->OnContextCreated(b, f, c);
  }
  void OnContextReleased(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefV8Context> c) override {
    router_->OnContextReleased(b, f, c);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefProcessId source,
                                CefRefPtr<CefProcessMessage> m) override {
    return router_->OnProcessMessageReceived(b, f, source, m);
  }

 private:
  CefRefPtr<CefMessageRouterRendererSide> router_;
  IMPLEMENT_REFCOUNTING(CefRenderApp);
};

// The service binds the CEF runtime from the install's plug-in folder in either kind of render process.
int runRenderProcess() {
  IJSApiCefService* service = nullptr;
  CreateJSApiCefService(0, QStringLiteral(FRAMEPORT_MODULE_DIR "/frameportipc.dll").toStdWString().c_str(), false,
                        false, &service);
  if (!service) return 1;
  int code = 1;
  const char* kind = std::getenv(kRenderVariable);
  if (kind && std::strcmp(kind, "cef") == 0) {
    code = CefExecuteProcess(CefMainArgs(), new CefRenderApp, nullptr);
  } else {
    HostRenderHandler handler(service);
    RenderHandlerHostApp app(&handler);
    JSApiCefMainArgs args;
    args.instance = GetModuleHandleW(nullptr);
    code = service->ExecuteProcess(&args, &app, nullptr);
    handler.release();
  }
  service->Release();
  return code < 0 ? 1 : code;
}

// ---- The browser side.

// Counts the queries until "done", answering each at once.
struct QueryCount {
  int queries = 0;
  bool done = false;
  void heard(const QString& request) {
    if (request == QLatin1String("done")) done = true;
    ++queries;
  }
};

class HostHandler : public TestHostObject<IJSApiCefMessageRouterBrowserSideHandler> {
 public:
  bool OnQuery(IJSApiCefBrowser*, IJSApiCefFrame*, int64_t, const QString& request, bool,
               IJSApiCefMessageRouterBrowserSideCallback* callback) override {
    count.heard(request);
    callback->Success(request);
    return true;
  }
  HRESULT OnQueryCanceled(IJSApiCefBrowser*, IJSApiCefFrame*, int64_t) override { return S_OK; }
  QueryCount count;
};

// The host's client: the router gets the events CEF's router asks for; nothing is recorded.
class HostClient : public RecordingHostClient {
 public:
  IJSApiCefMessageRouterBrowserSide* router = nullptr;
  HRESULT OnAfterCreated(IJSApiCefBrowser* browser) override {
    browserId = browser->GetIdentifier();
    return S_OK;
  }
  HRESULT OnProcessMessageReceived(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, const int* source,
                                   IJSApiCefProcessMessage* message, bool* handled) override {
    *handled = router && router->OnProcessMessageReceived(browser, frame, *source, message);
    return S_OK;
  }
  HRESULT OnBeforeBrowse(IJSApiCefBrowser* browser, IJSApiCefFrame* frame, IJSApiCefRequest*, bool, bool,
                         bool*) override {
    if (router) router->OnBeforeBrowse(browser, frame);
    return S_OK;
  }
  HRESULT OnBeforeClose(IJSApiCefBrowser* browser) override {
    if (router) router->OnBeforeClose(browser);
    return S_OK;
  }
  int browserId = 0;
};

class CefHandler : public CefMessageRouterBrowserSide::Handler {
 public:
  bool OnQuery(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int64, const CefString& request, bool,
               CefRefPtr<Callback> callback) override {
    count.heard(QString::fromStdU16String(request.ToString16()));
    callback->Success(request);
    return true;
  }
  QueryCount count;
};

class CefClientOfRouter : public CefClient, public CefLifeSpanHandler, public CefRequestHandler {
 public:
  explicit CefClientOfRouter(CefRefPtr<CefMessageRouterBrowserSide> router) : router_(router) {}
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  void OnBeforeClose(CefRefPtr<CefBrowser> b) override { router_->OnBeforeClose(b); }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefRefPtr<CefRequest>, bool, bool) override {
    router_->OnBeforeBrowse(b, f);
    return false;
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> b, CefRefPtr<CefFrame> f, CefProcessId source,
                                CefRefPtr<CefProcessMessage> m) override {
    return router_->OnProcessMessageReceived(b, f, source, m);
  }

 private:
  CefRefPtr<CefMessageRouterBrowserSide> router_;
  IMPLEMENT_REFCOUNTING(CefClientOfRouter);
};

// The process's browser side, made before the benchmarks run.
struct World {
  std::unique_ptr<fpsuite::SuiteInstall> install;
  IJSApiCefService* service = nullptr;
  HWND window = nullptr;
  HostClient hostClient;
  HostHandler hostHandler;
  XJSComPtr<IJSApiCefMessageRouterBrowserSide> hostRouter;
  CefRefPtr<CefMessageRouterBrowserSide> cefRouter;
  CefHandler cefHandler;
  CefRefPtr<CefBrowser> cefBrowser;
  std::string error;
};
World* g_world = nullptr;

// Runs one chain of n queries in the page of browserId and pumps CEF's UI thread until count hears
// its end; false when it did not come.
bool runChain(IJSApiCefService* service, CefRefPtr<CefFrame> cefFrame, IJSApiCefFrame* hostFrame, QueryCount* count,
              int n) {
  count->done = false;
  const std::string code = "chain(" + std::to_string(n) + ")";
  if (hostFrame)
    hostFrame->ExecuteJavaScript(QString::fromStdString(code), QStringLiteral("bench.js"), 1);
  else
    cefFrame->ExecuteJavaScript(code, "bench.js", 1);
  for (long spins = 0; !count->done; ++spins) {
    if (service)
      service->DoMessageLoopWork();
    else
      CefDoMessageLoopWork();
    if (spins > 100000000L) return false;
  }
  return true;
}

void BM_HostRouterQuery(benchmark::State& state) {
  if (!g_world || !g_world->error.empty()) return state.SkipWithError(g_world ? g_world->error.c_str() : "no world");
  XJSComPtr<IJSApiCefBrowser> browser;
  XJSComPtr<IJSApiCefFrame> frame;
  g_world->service->GetBrowser(g_world->hostClient.browserId, browser.put());
  if (browser) browser->GetMainFrame(frame.put());
  if (!frame) return state.SkipWithError("no page");
  while (state.KeepRunningBatch(kBatch))
    if (!runChain(g_world->service, nullptr, frame.get(), &g_world->hostHandler.count, kBatch))
      return state.SkipWithError("the chain did not end");
}
BENCHMARK(BM_HostRouterQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CefRouterQuery(benchmark::State& state) {
  if (!g_world || !g_world->error.empty()) return state.SkipWithError(g_world ? g_world->error.c_str() : "no world");
  CefRefPtr<CefFrame> frame = g_world->cefBrowser ? g_world->cefBrowser->GetMainFrame() : nullptr;
  if (!frame) return state.SkipWithError("no page");
  while (state.KeepRunningBatch(kBatch))
    if (!runChain(nullptr, frame, nullptr, &g_world->cefHandler.count, kBatch))
      return state.SkipWithError("the chain did not end");
}
BENCHMARK(BM_CefRouterQuery)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Makes the world: a suite install, the service with CEF initialised, and a browser of each kind with
// the page, each in a render process of its own kind. Its failure is the benchmarks' error.
void makeWorld(World* w) {
  w->install = std::make_unique<fpsuite::SuiteInstall>();
  if (!w->install->isValid()) return void(w->error = "no install");
  // The policy lets the page be: the suite trusts its host.
  w->install->setConfig(QStringLiteral("addins/bench.test"), QStringList{QStringLiteral("*")});
  hostApplication();
  CreateJSApiCefService(0, w->install->ipcModulePath().toStdWString().c_str(), false, false, &w->service);
  if (!w->service) return void(w->error = "no service");
  JSApiCefMainArgs args;
  args.instance = GetModuleHandleW(nullptr);
  JSApiCefSettings settings;
  if (!w->service->Initialize(&args, &settings, nullptr, nullptr)) return void(w->error = "CEF did not start");
  cef_test_driver::Page page;
  page.script = kPageScript;
  cef_test_driver::DefinePage("https://bench.test/", page);

  const JSApiCefMessageRouterConfig config{QStringLiteral("cefQuery"), QStringLiteral("cefQueryCancel")};
  w->service->CreateMessageRouterBrowserSide(&config, w->hostRouter.put());
  if (!w->hostRouter || !w->hostRouter->AddHandler(&w->hostHandler, false)) return void(w->error = "no host router");
  w->hostClient.router = w->hostRouter.get();
  qputenv(kRenderVariable, "library");
  w->window = w->service->CreateHiddenWindow();
  JSApiCefWindowInfo info;
  info.parent_window = w->window;
  info.style = WS_CHILD | WS_VISIBLE;
  JSApiCefBrowserSettings browserSettings;
  if (!w->service->CreateBrowser(&info, &w->hostClient, QStringLiteral("https://bench.test/"), &browserSettings,
                                 nullptr, nullptr))
    return void(w->error = "no host browser");
  if (!cef_test_driver::RunUntilIdle(kWaitMs) || !w->hostClient.browserId) return void(w->error = "no host page");

  w->cefRouter = CefMessageRouterBrowserSide::Create(CefMessageRouterConfig());
  if (!w->cefRouter || !w->cefRouter->AddHandler(&w->cefHandler, false)) return void(w->error = "no CEF router");
  qputenv(kRenderVariable, "cef");
  CefWindowInfo cefInfo;
  CefBrowserSettings cefSettings;
  w->cefBrowser = CefBrowserHost::CreateBrowserSync(cefInfo, new CefClientOfRouter(w->cefRouter),
                                                    "https://bench.test/", cefSettings, nullptr, nullptr);
  if (!w->cefBrowser || !cef_test_driver::RunUntilIdle(kWaitMs)) return void(w->error = "no CEF page");
  qunsetenv(kRenderVariable);
}

void endWorld(World* w) {
  if (w->cefBrowser) w->cefBrowser->GetHost()->CloseBrowser(true);
  w->cefBrowser = nullptr;
  if (w->window) DestroyWindow(w->window);
  if (w->service) {
    cef_test_driver::RunUntilIdle(kWaitMs);
    if (w->cefRouter) w->cefRouter->RemoveHandler(&w->cefHandler);
    w->cefRouter = nullptr;
    if (w->hostRouter) w->hostRouter->RemoveHandler(&w->hostHandler);
    w->hostClient.router = nullptr;
    w->hostRouter.reset();
    w->service->Shutdown();
    w->service->Release();
  }
  w->hostClient.releaseKept();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--type=", 7) == 0) return runRenderProcess();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  World world;
  makeWorld(&world);
  g_world = &world;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_world = nullptr;
  endWorld(&world);
  return 0;
}
