// The library's render side in real render processes: this binary's render processes run the
// application adapter around a host application whose render-process handler is the library's adapter.
// The globals come after the host's OnContextCreated in the context of every frame and popup, and
// "cefPagePerf" sends its text from the calling frame to the browser process, also when the browser
// side runs the page-timing script.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/v8_api.h"
#include "bridge/wrapper_factories.h"
#include "core/XJSApiCefApp.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "reports/page_timing_script.h"
#include "testing/cef_test_driver.h"
#include "tests/bridge/test_host_object.h"
#include "tests/bridge/test_render_process_handler.h"
#include "tests/cef/cef_fixture.h"
#include "tests/cef/render_main.h"

namespace {

// Render side: a host that notes on each new context's global which of the library's globals it
// could see during its OnContextCreated.
class RenderSideHost : public QuietRenderProcessHandler {
 public:
  HRESULT OnContextCreated(IJSApiCefBrowser*, IJSApiCefFrame*, IJSApiCefV8Context* context) override {
    CefRefPtr<CefV8Context> cef = unwrapCefV8Context(context);
    if (!cef || !cef->Enter()) return E_FAIL;
    CefRefPtr<CefV8Value> global = cef->GetGlobal();
    std::string seen;
    for (const char* name : {"processId", "map2ArrayBuffer", "commitArrayBuffer", "cefPagePerf"})
      if (global->HasValue(name)) seen += std::string(seen.empty() ? "" : ",") + name;
    global->SetValue("hostSaw", CefV8Value::CreateString(seen.empty() ? "none" : seen), V8_PROPERTY_ATTRIBUTE_NONE);
    cef->Exit();
    return S_OK;
  }
};

using RenderSideApp = RenderSideHostApp<RenderSideHost>;

// The render process lives as long as the host's objects: they are never freed.
const cef_test_render::RenderApp kRenderApp([] { return wrapHostApp(new RenderSideApp); });

// Browser side, TID_UI: the browsers and the messages their render processes send.
class Client : public CefClient, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override { browsers.push_back(browser); }
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override {
    for (auto it = browsers.begin(); it != browsers.end(); ++it)
      if ((*it)->IsSame(browser)) {
        browsers.erase(it);
        break;
      }
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId source,
                                CefRefPtr<CefProcessMessage> message) override {
    std::string line = message->GetName().ToString() + " from " + (frame->IsMain() ? "main" : frame->GetName().ToString()) +
                       (source == PID_RENDERER ? "" : " (not the renderer)");
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    for (size_t i = 0; args && i < args->GetSize(); ++i)
      line += args->GetType(i) == VTYPE_STRING ? " '" + args->GetString(i).ToString() + "'" : " (not a string)";
    received.push_back(line);
    return true;
  }
  std::vector<CefRefPtr<CefBrowser>> browsers;
  std::vector<std::string> received;
  IMPLEMENT_REFCOUNTING(Client);
};

constexpr int kWaitMs = 30000;  // generous: the machine may be loaded

class RenderProcessGlobals : public CefProcessTest {
 protected:
  void SetUp() override {
    CefProcessTest::SetUp();
    client_ = new Client;
    cef_test_driver::Page main;
    main.sub_frames = {{"child", "http://perf.test/child"}};
    main.script = "cefPagePerf('from the main page');";
    cef_test_driver::DefinePage("http://perf.test/", main);
    cef_test_driver::Page child;
    child.script = "cefPagePerf('from the child');";
    cef_test_driver::DefinePage("http://perf.test/child", child);
    cef_test_driver::Page plain;
    cef_test_driver::DefinePage("http://perf.test/plain", plain);
  }
  void TearDown() override {
    for (CefRefPtr<CefBrowser> browser : client_->browsers) {
      expectNoInvalidV8CallsInRenderProcess(browser->GetIdentifier());
      browser->GetHost()->CloseBrowser(true);
    }
    EXPECT_TRUE(runUntil([&] { return client_->browsers.empty(); }));
    client_ = nullptr;
    CefProcessTest::TearDown();
  }
  CefRefPtr<CefBrowser> open(const std::string& url) { return OpenBrowser(client_.get(), url, kWaitMs); }
  bool runUntil(const std::function<bool()>& done) { return RunUntil(done, kWaitMs); }
  std::string evaluate(CefRefPtr<CefBrowser> browser, int64 frame, const std::string& code) {
    std::string result;
    if (!cef_test_driver::EvaluateInFrame(browser->GetIdentifier(), frame, code, &result, kWaitMs)) return "threw " + result;
    return result;
  }
  // What the host saw, then the attributes of each global, in the frame's context.
  std::string globalsOf(CefRefPtr<CefBrowser> browser, int64 frame) {
    return evaluate(browser, frame,
                    "hostSaw + ['processId', 'map2ArrayBuffer', 'commitArrayBuffer', 'cefPagePerf'].map(function (n) {"
                    "  var d = Object.getOwnPropertyDescriptor(this, n);"
                    "  return d ? ' ' + n + ':' + typeof d.value + (d.writable || d.enumerable || d.configurable ? "
                    "'+open' : '') : ' ' + n + ' missing';"
                    "}, this).join('')");
  }

  CefRefPtr<Client> client_;
};

const char kInstalled[] =
    "\"none processId:number map2ArrayBuffer:function commitArrayBuffer:function cefPagePerf:function\"";

TEST_F(RenderProcessGlobals, GlobalsFollowTheHostInEveryFrameAndPopup) {
  CefRefPtr<CefBrowser> browser = open("http://perf.test/");
  ASSERT_TRUE(browser);
  CefRefPtr<CefFrame> child = browser->GetFrame("child");
  ASSERT_TRUE(child);
  EXPECT_EQ(globalsOf(browser, 0), kInstalled);
  EXPECT_EQ(globalsOf(browser, child->GetIdentifier()), kInstalled);

  const size_t before = client_->browsers.size();
  ASSERT_TRUE(cef_test_driver::OpenPopup(browser->GetIdentifier(), browser->GetMainFrame()->GetIdentifier(),
                                         "http://perf.test/plain", "popup", WOD_NEW_POPUP, true));
  ASSERT_TRUE(runUntil([&] { return client_->browsers.size() > before; }));
  CefRefPtr<CefBrowser> popup = client_->browsers.back();
  EXPECT_TRUE(runUntil([&] { return globalsOf(popup, 0) == kInstalled; })) << globalsOf(popup, 0);
}

TEST_F(RenderProcessGlobals, PagePerfReachesTheBrowserFromTheCallingFrame) {
  CefRefPtr<CefBrowser> browser = open("http://perf.test/");
  ASSERT_TRUE(browser);
  ASSERT_TRUE(runUntil([&] { return client_->received.size() >= 2; }));
  std::vector<std::string> received = client_->received;
  std::sort(received.begin(), received.end());
  EXPECT_EQ(received, (std::vector<std::string>{"CefProcessMessage_CefPagePerf from child 'from the child'",
                                                "CefProcessMessage_CefPagePerf from main 'from the main page'"}));
  client_->received.clear();

  // The browser side's timing script, with a page that has timings and one that has none.
  // The stand-in's documents have no window or console of their own.
  EXPECT_EQ(evaluate(browser, 0,
                     "var window = this; var warned = []; var console = {warn: function (e) { warned.push(e.message); }};"
                     "window.performance = {timing: {navigationStart: 5}}; 'set'"),
            "\"set\"");
  browser->GetMainFrame()->ExecuteJavaScript(kCefPagePerfScript, "http://perf.test/", 0);
  ASSERT_TRUE(runUntil([&] { return !client_->received.empty(); }));
  EXPECT_EQ(client_->received,
            std::vector<std::string>{"CefProcessMessage_CefPagePerf from main '{\"timing\":{\"navigationStart\":5}}'"});
  client_->received.clear();
  EXPECT_EQ(evaluate(browser, 0, "delete window.performance; 'gone'"), "\"gone\"");
  browser->GetMainFrame()->ExecuteJavaScript(kCefPagePerfScript, "http://perf.test/", 0);
  EXPECT_EQ(evaluate(browser, 0, "warned.join('|')"), "\"window.performance is undefined\"");
  EXPECT_TRUE(cef_test_driver::RunUntilIdle(kWaitMs));
  EXPECT_TRUE(client_->received.empty()) << "no timings: no call, no message";
}

}  // namespace
